#include "export/ImageLoader.h"
#include "export/HeifDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// An upright 40 × 24 picture: red top-left quadrant, green top-right, white bottom half.
QImage uprightPicture()
{
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        }
    }
    return picture;
}

QColor colourAt(const QImage &picture, double fx, double fy)
{
    return picture.pixelColor(int(fx * picture.width()), int(fy * picture.height()));
}

bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// True when picture shows uprightPicture() the right way up (within lossy-codec tolerance).
::testing::AssertionResult isUpright(const QImage &picture)
{
    if (picture.size() != QSize(40, 24)) {
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height();
    }
    const struct
    {
        double x, y;
        QColor colour;
    } probes[] = {{0.25, 0.25, Qt::red},
                  {0.75, 0.25, Qt::green},
                  {0.25, 0.75, Qt::white},
                  {0.75, 0.75, Qt::white}};
    for (const auto &probe : probes) {
        const QColor found = colourAt(picture, probe.x, probe.y);
        if (!near(found, probe.colour)) {
            return ::testing::AssertionFailure()
                   << "at " << probe.x << "," << probe.y << " found " << found.name().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

QImage rotatedBy(const QImage &picture, int degrees)
{
    return picture.transformed(QTransform().rotate(degrees));
}

QImage transposed(const QImage &picture)
{
    return rotatedBy(picture, 90).mirrored(true, false);
}

// For each EXIF orientation: the stored pixels that display as uprightPicture(), and Qt's name
// for the orientation.
struct Orientation
{
    int exif;
    QImageIOHandler::Transformation transformation;
    std::function<QImage(const QImage &)> stored;
};

const std::vector<Orientation> &orientations()
{
    static const std::vector<Orientation> all = {
        {1, QImageIOHandler::TransformationNone, [](const QImage &p) { return p; }},
        {2, QImageIOHandler::TransformationMirror,
         [](const QImage &p) { return p.mirrored(true, false); }},
        {3, QImageIOHandler::TransformationRotate180,
         [](const QImage &p) { return rotatedBy(p, 180); }},
        {4, QImageIOHandler::TransformationFlip,
         [](const QImage &p) { return p.mirrored(false, true); }},
        {5, QImageIOHandler::TransformationFlipAndRotate90,
         [](const QImage &p) { return transposed(p); }},
        {6, QImageIOHandler::TransformationRotate90,
         [](const QImage &p) { return rotatedBy(p, 270); }},
        {7, QImageIOHandler::TransformationMirrorAndRotate90,
         [](const QImage &p) { return rotatedBy(transposed(p), 180); }},
        {8, QImageIOHandler::TransformationRotate270,
         [](const QImage &p) { return rotatedBy(p, 90); }},
    };
    return all;
}

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// A small PNG file whose header claims width × height RGBA pixels; its image data is a few
// bytes only, so reading the header gives the claimed size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) +
           pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) +
                                QByteArray("\x08\x06\x00\x00\x00", 5)) +
           pngChunk("IDAT", qCompress(QByteArray(100, '\0')).mid(4)) + pngChunk("IEND", {});
}

QByteArray bigEndian16(quint16 v)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

// A JPEG APP1 segment holding only the Exif orientation tag (0x0112, one SHORT).
QByteArray exifOrientationSegment(int orientation)
{
    const QByteArray tiff = QByteArray("MM\0*", 4) + bigEndian32(8) + bigEndian16(1) +
                            bigEndian16(0x0112) + bigEndian16(3) + bigEndian32(1) +
                            bigEndian16(quint16(orientation)) + bigEndian16(0) + bigEndian32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    return QByteArray("\xff\xe1", 2) + bigEndian16(quint16(payload.size() + 2)) + payload;
}

// A 1 × 1 GIF of two frames: red, then blue.
QByteArray twoFrameGif()
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif += QByteArray("\xff\x00\x00\x00\x00\xff", 6); // colour table: red, blue
    const QByteArray control("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);
    const QByteArray descriptor("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif += control + descriptor + QByteArray("\x02\x02\x44\x01\x00", 5); // index 0
    gif += control + descriptor + QByteArray("\x02\x02\x4c\x01\x00", 5); // index 1
    gif += ';';
    return gif;
}

class ImageLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ImageLoaderTest, EveryOrientationArrivesUpright)
{
    for (const Orientation &o : orientations()) {
        const QImage stored = o.stored(uprightPicture());
        // Qt writes the orientation tag into a TIFF; into a JPEG it would rotate the pixels
        // instead, so the JPEG gets its Exif segment spliced in by hand.
        const QString tiff = m_dir.filePath(QStringLiteral("o%1.tiff").arg(o.exif));
        QImageWriter writer(tiff, "tiff");
        writer.setTransformation(o.transformation);
        ASSERT_TRUE(writer.write(stored));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(stored.save(&buffer, "JPEG", 95));
        const QString jpg = writeBytes(QStringLiteral("o%1.jpg").arg(o.exif),
                                       jpeg.insert(2, exifOrientationSegment(o.exif)));

        for (const QString &path : {tiff, jpg}) {
            ASSERT_EQ(QImageReader(path).transformation(), o.transformation) << path.toStdString();
            const QImage loaded = Exporter::loadCGImage(path);
            EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(isUpright(loaded)) << path.toStdString();
        }
    }
}

TEST_F(ImageLoaderTest, DecodesEachSupportedFormat)
{
    for (const char *format : {"png", "webp", "bmp"}) {
        const QString path = m_dir.filePath(QStringLiteral("picture.%1").arg(format));
        QImageWriter writer(path, format);
        writer.setQuality(100);
        ASSERT_TRUE(writer.write(uprightPicture())) << format;
        const QImage loaded = Exporter::loadCGImage(path);
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied) << format;
        EXPECT_TRUE(isUpright(loaded)) << format;
    }

    // Transparency survives as premultiplied alpha.
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(QColor(0, 0, 255, 128));
    const QString png = m_dir.filePath("translucent.png");
    ASSERT_TRUE(translucent.save(png));
    const QImage loaded = Exporter::loadCGImage(png);
    EXPECT_EQ(qAlpha(loaded.pixel(1, 1)), 128);
    EXPECT_NEAR(qBlue(loaded.pixel(1, 1)), 128, 1);

    // A GIF gives its first frame.
    const QImage gif = Exporter::loadCGImage(writeBytes("two.gif", twoFrameGif()));
    ASSERT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(gif.pixelColor(0, 0), QColor(Qt::red));

    // The content decides, not the name.
    const QString misnamed = m_dir.filePath("really-a-png.jpg");
    ASSERT_TRUE(uprightPicture().save(misnamed, "PNG"));
    EXPECT_TRUE(isUpright(Exporter::loadCGImage(misnamed)));
}

TEST_F(ImageLoaderTest, NothingForWhatCannotBeDecoded)
{
    EXPECT_TRUE(Exporter::loadCGImage(QString()).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(m_dir.filePath("missing.png")).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(writeBytes("text.png", "hello")).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(writeBytes("empty.jpg", QByteArray())).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(m_dir.path()).isNull());
}

TEST_F(ImageLoaderTest, RefusesAPictureTooLargeForMemoryBeforeDecoding)
{
    // 40000 × 40000 RGBA would need 6.4 GB.
    EXPECT_TRUE(Exporter::loadCGImage(writeBytes("huge.png", pngClaiming(40000, 40000))).isNull());
}

TEST_F(ImageLoaderTest, LoadsAFortyEightMegapixelPhoto)
{
    // Above Qt's default allocation limit of 128 MB, well within our own bound.
    QImage photo(8064, 6048, QImage::Format_RGB32);
    photo.fill(QColor(30, 60, 90));
    const QString path = m_dir.filePath("48mp.jpg");
    ASSERT_TRUE(photo.save(path, "JPEG", 50));
    photo = QImage();

    const QImage loaded = Exporter::loadCGImage(path);
    ASSERT_EQ(loaded.size(), QSize(8064, 6048));
    EXPECT_TRUE(near(loaded.pixelColor(4000, 3000), QColor(30, 60, 90)));
}

namespace {

// Encodes picture as HEIC with libheif, tagging it with the EXIF-style orientation so that the
// file's rotation and mirroring boxes say how to display it. False when there is no encoder.
bool writeHeic(const QImage &picture, int orientation, const QString &path)
{
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image *image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    const bool encoded =
        heif_context_encode_image(context, image, encoder, options, nullptr).code ==
            heif_error_Ok &&
        heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
            heif_error_Ok;
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return encoded;
}

} // namespace

TEST_F(ImageLoaderTest, HeicArrivesUprightInEveryOrientation)
{
    heif_init(nullptr);
    if (!heif_have_encoder_for_format(heif_compression_HEVC)) {
        GTEST_SKIP() << "libheif has no HEVC encoder here to make a fixture";
    }
    for (const Orientation &o : orientations()) {
        const QString path = m_dir.filePath(QStringLiteral("o%1.heic").arg(o.exif));
        ASSERT_TRUE(writeHeic(o.stored(uprightPicture()), o.exif, path));
        ASSERT_TRUE(HeifDecoder::isHeif(path));
        const QImage loaded = Exporter::loadCGImage(path);
        EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(isUpright(loaded)) << "orientation " << o.exif;
    }
    // Decoding as stored keeps the stored size of a rotated picture.
    const QImage stored =
        HeifDecoder::decode(m_dir.filePath("o6.heic"), false, Exporter::maxDecodedBytes);
    EXPECT_EQ(stored.size(), QSize(24, 40));
    // The memory bound is checked before decoding.
    EXPECT_TRUE(HeifDecoder::decode(m_dir.filePath("o1.heic"), true, 40 * 24 * 4 - 1).isNull());
}

TEST_F(ImageLoaderTest, HeifDecoderLeavesOtherFilesAlone)
{
    const QString png = m_dir.filePath("plain.png");
    ASSERT_TRUE(uprightPicture().save(png));
    EXPECT_FALSE(HeifDecoder::isHeif(png));
    EXPECT_TRUE(HeifDecoder::decode(png, true, Exporter::maxDecodedBytes).isNull());
    EXPECT_FALSE(HeifDecoder::isHeif(m_dir.filePath("missing.heic")));
}
