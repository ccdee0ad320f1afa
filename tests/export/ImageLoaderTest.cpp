/*
 * Tests the picture loader from end to end: files or byte arrays go in, and upright, premultiplied
 * sRGB pictures or null images come out. Many inputs are put together by hand from small PNG,
 * JPEG, WebP, GIF and EXIF builders, so that one field can be damaged or made to lie while the
 * rest stays valid. Expected results come from the known source picture or from Qt's own reader.
 * Tests that must encode HEIC skip, or use fewer inputs, where libheif has no HEVC encoder. Peak
 * memory and standard error are measured for the whole process, so those figures only mean
 * something while nothing else runs in it.
 */
#include "export/ImageLoader.h"

#include "HeicFixture.h"
#include "TempHome.h"
#include "export/HeifDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTransform>
#include <QtEndian>

#include <libheif/heif.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>

namespace {

// An upright 40 × 24 picture: red top-left quadrant, green top-right, white bottom half.
QImage uprightPicture()
{
    // The sides differ and so do the two top colours, so each wrong orientation shows: the four
    // that swap the sides change the size, and the other three put another colour on at least one
    // probed quadrant.
    QImage picture(40, 24, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 40; ++x) {
            picture.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        }
    }
    return picture;
}

// fx and fy are fractions from 0 to just below 1. On a 40 × 24 picture, 0.25 and 0.75 give pixel
// (10, 18); a fraction of 1 would fall outside.
QColor colourAt(const QImage &picture, double fx, double fy)
{
    return picture.pixelColor(int(fx * picture.width()), int(fy * picture.height()));
}

// A tolerance below 40 per channel absorbs lossy coding, yet keeps red, green and white well
// apart, as they differ by 255 in at least one channel.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// True when picture shows uprightPicture() the right way up (within lossy-codec tolerance).
::testing::AssertionResult isUpright(const QImage &picture)
{
    // The size is checked first because the probes are relative positions and would also find
    // pixels in a picture of another size.
    if (picture.size() != QSize(40, 24)) {
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height();
    }
    // One probe in the middle of each quadrant, away from the borders where lossy coding blends
    // neighbouring colours.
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

// Turns clockwise for positive degrees, since Qt's y axis points down. Quarter turns only move
// pixels, so nothing is lost.
QImage rotatedBy(const QImage &picture, int degrees)
{
    return picture.transformed(QTransform().rotate(degrees));
}

// Swaps rows and columns. With h the height, the clockwise turn takes (x, y) to (h - 1 - y, x),
// and the mirroring then takes that to (y, x).
QImage transposed(const QImage &picture)
{
    return rotatedBy(picture, 90).mirrored(true, false);
}

// For each EXIF orientation: the stored pixels that display as uprightPicture(), and Qt's name
// for the orientation.
struct Orientation
{
    int exif;
    // Given to Qt's writer for the TIFF files, and compared with what Qt's reader reports for the
    // TIFF and JPEG ones.
    QImageIOHandler::Transformation transformation;
    // Undoes in advance the turn a viewer will make. For orientation 6 the viewer turns 90°
    // clockwise, so the pixels are stored turned by 270°, and the 40 × 24 picture is stored as 24
    // × 40.
    std::function<QImage(const QImage &)> stored;
};

// Orientations 2, 3, 4, 5 and 7 are their own inverse, so the stored form uses the same operation
// as the display. Only 6 and 8 need the opposite quarter turn.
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

QByteArray bigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

// The length counts the data alone, while the CRC covers the type and the data. Empty data is fine
// and gives a length of 0, as IEND needs.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray body = type + data;
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc);
}

// A small PNG file whose header claims width × height RGBA pixels; its image data is a few
// bytes only, so reading the header gives the claimed size.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // qCompress puts a four-byte length in front of the zlib stream. PNG wants the bare stream, so
    // mid(4) drops it.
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

QByteArray littleEndian16(quint16 v)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(v, bytes.data());
    return bytes;
}

// A TIFF-structured EXIF block holding only the orientation tag (0x0112, one SHORT).
QByteArray exifOrientation(int orientation, bool littleEndian = false)
{
    // Every number in the block goes through these two, so the whole block follows the byte order
    // its first two bytes announce.
    const auto u16 = [&](quint16 v) { return littleEndian ? littleEndian16(v) : bigEndian16(v); };
    const auto u32 = [&](quint32 v) { return littleEndian ? littleEndian32(v) : bigEndian32(v); };
    // The header points at a directory at offset 8, which has one entry. The entry is the tag,
    // type 3 for SHORT, a count of 1, and the value padded to four bytes; a zero offset then says
    // that no directory follows. That makes 26 bytes, with the tag at 10 and the type at 12,
    // positions that tests below overwrite to damage the block.
    return QByteArray(littleEndian ? "II*\0" : "MM\0*", 4) + u32(8) + u16(1) + u16(0x0112) +
           u16(3) + u32(1) + u16(quint16(orientation)) + u16(0) + u32(0);
}

// A JPEG APP1 segment holding the EXIF block.
QByteArray exifSegment(const QByteArray &tiff)
{
    // The segment's length includes its own two bytes but not the marker, so a 26-byte block gives
    // 6 + 26 + 2 = 34.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    return QByteArray("\xff\xe1", 2) + bigEndian16(quint16(payload.size() + 2)) + payload;
}

// The PNG file with an eXIf chunk holding tiff right after its header chunk.
QByteArray pngWithExif(QByteArray png, const QByteArray &tiff)
{
    return png.insert(8 + 25, pngChunk("eXIf", tiff)); // signature, then IHDR's 13 bytes + 12
}

QByteArray riffChunk(const QByteArray &fourCC, const QByteArray &data)
{
    QByteArray chunk = fourCC + littleEndian32(quint32(data.size())) + data;
    // RIFF chunks start at even offsets. The padding byte is not counted in the size written
    // above.
    if (data.size() % 2 != 0) {
        chunk += '\0';
    }
    return chunk;
}

// The WebP file in extended form (a VP8X chunk with the EXIF flag) with an EXIF chunk holding
// tiff after its image data.
QByteArray webpWithExif(const QByteArray &webp, const QByteArray &tiff, QSize size)
{
    constexpr char exifFlag = 0x08;
    // Drops the "RIFF" mark, the file size and "WEBP", four bytes each, which are written anew at
    // the end because the size changes.
    QByteArray chunks = webp.mid(12);
    if (chunks.startsWith("VP8X")) {
        // The chunk's name and size take eight bytes, so index 8 is the first byte of its data,
        // where the flags are. Flags already set stay set.
        chunks[8] = char(chunks[8] | exifFlag);
    } else {
        QByteArray header(10, '\0');
        header[0] = exifFlag;
        // Each of the two stores writes four bytes where the field has three. The height comes
        // second and replaces the width's spare top byte at index 7; in the other order the width
        // would destroy the height's lowest byte.
        qToLittleEndian(quint32(size.width() - 1), header.data() + 4); // 24 bits each
        qToLittleEndian(quint32(size.height() - 1), header.data() + 7);
        header.truncate(10);
        chunks = riffChunk("VP8X", header) + chunks;
    }
    chunks += riffChunk("EXIF", tiff);
    // The RIFF size counts everything after itself: the four bytes of "WEBP" and all the chunks.
    return "RIFF" + littleEndian32(quint32(4 + chunks.size())) + "WEBP" + chunks;
}

QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(100); // lossless WebP
    // EXPECT and not ASSERT, as gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(writer.write(picture)) << format;
    return bytes;
}

// A 1 × 1 GIF of two frames: red, then blue.
QByteArray twoFrameGif()
{
    // The two frames use the same control and descriptor blocks and differ only in the colour
    // index of their single pixel. A blue result would therefore mean that the wrong frame was
    // taken.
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
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString writeBytes(const QString &name, const QByteArray &bytes)
    {
        return writeTestFile(m_dir.filePath(name), bytes);
    }

    // gtest builds a new fixture for each test, so each has an empty folder that is deleted with
    // it.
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
        // Offset 2 is right behind the start-of-image marker, the first place where a segment may
        // stand.
        const QString jpg = writeBytes(QStringLiteral("o%1.jpg").arg(o.exif),
                                       jpeg.insert(2, exifSegment(exifOrientation(o.exif))));
        // PNG and WebP carry the block in a chunk of their own, here in both byte orders.
        const bool little = o.exif % 2 == 0;
        // Odd orientations use big-endian blocks and even ones little-endian, so each byte order
        // is tried with four of the eight.
        const QString png =
            writeBytes(QStringLiteral("o%1.png").arg(o.exif),
                       pngWithExif(encoded(stored, "png"), exifOrientation(o.exif, little)));
        const QString webp = writeBytes(
            QStringLiteral("o%1.webp").arg(o.exif),
            webpWithExif(encoded(stored, "webp"), exifOrientation(o.exif, little), stored.size()));
        ASSERT_FALSE(QImage(webp).isNull()) << "the WebP container stays valid";

        // Confirms that Qt reads the intended tag from these two fixtures. A failure here points
        // at the fixture, not at the loader.
        for (const QString &path : {tiff, jpg}) {
            ASSERT_EQ(QImageReader(path).transformation(), o.transformation) << path.toStdString();
        }
        for (const QString &path : {tiff, jpg, png, webp}) {
            const QImage loaded = Exporter::loadCGImage(path);
            EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_TRUE(isUpright(loaded)) << path.toStdString();
        }
    }
}

// The pixels are stored upright while the tag says 6. A loader that believed any of the damaged
// blocks would turn the picture to 24 × 40 and fail the check.
TEST_F(ImageLoaderTest, DamagedOrientationChunksLeaveThePictureAsStored)
{
    const QByteArray good = exifOrientation(6);
    QByteArray longTag = good;
    longTag[13] = 4; // a LONG instead of a SHORT
    // Only the TIFF header is in the chunk; its directory offset points at the data of the next
    // chunk (20 bytes on: the 8 header bytes, the CRC, the next chunk's length and type), where
    // a directory with orientation 6 waits.
    const QByteArray headerOnly = good.left(4) + bigEndian32(20);
    const QByteArray beyond = pngChunk("prVt", good.mid(8));
    // In order: a block that ends inside its directory offset, an entry of the wrong type, an
    // unknown byte-order mark, and an offset leading out of the chunk to a directory that would be
    // valid.
    const struct
    {
        QByteArray tiff;
        QByteArray following;
    } cases[] = {
        {good.left(6), {}},
        {longTag, {}},
        {QByteArray("XX") + good.mid(2), {}},
        {headerOnly, beyond},
    };
    int n = 0;
    for (const auto &c : cases) {
        QByteArray png = pngWithExif(encoded(uprightPicture(), "png"), c.tiff);
        // The place right after the eXIf chunk: signature, header chunk, then 12 bytes of framing
        // and the block itself. For the eight-byte block this is 8 + 25 + 12 + 8 = 53. The
        // position matters, as the stray offset of 20 must land exactly on the directory.
        png.insert(8 + 25 + 12 + c.tiff.size(), c.following);
        const QString path = writeBytes(QStringLiteral("bad%1.png").arg(++n), png);
        // Qt can still read the file, so a null image from the loader would be the loader's doing.
        ASSERT_FALSE(QImage(path).isNull()) << n;
        EXPECT_TRUE(isUpright(Exporter::loadCGImage(path))) << n;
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
    // pixel() returns the stored, premultiplied value: blue 255 at alpha 128 becomes 255 × 128 /
    // 255 = 128. Straight alpha would still show 255 here.
    EXPECT_EQ(qAlpha(loaded.pixel(1, 1)), 128);
    EXPECT_NEAR(qBlue(loaded.pixel(1, 1)), 128, 1);

    // A GIF gives its first frame.
    const QImage gif = Exporter::loadCGImage(writeBytes("two.gif", twoFrameGif()));
    ASSERT_EQ(gif.size(), QSize(1, 1));
    EXPECT_EQ(gif.pixelColor(0, 0), QColor(Qt::red));

    // The content decides, not the name.
    const QString misnamed = m_dir.filePath("really-a-png.jpg");
    // The explicit format wins over the suffix, so the file really holds PNG data.
    ASSERT_TRUE(uprightPicture().save(misnamed, "PNG"));
    EXPECT_TRUE(isUpright(Exporter::loadCGImage(misnamed)));
}

TEST_F(ImageLoaderTest, NothingForWhatCannotBeDecoded)
{
    EXPECT_TRUE(Exporter::loadCGImage(QString()).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(m_dir.filePath("missing.png")).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(writeBytes("text.png", "hello")).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(writeBytes("empty.jpg", QByteArray())).isNull());
    // A directory exists and has a valid path, yet there is nothing in it to read as a file.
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
    // Gives back the source's 8064 × 6048 × 4 bytes, about 195 MB, before the loader needs as much
    // for its own picture.
    photo = QImage();

    const QImage loaded = Exporter::loadCGImage(path);
    ASSERT_EQ(loaded.size(), QSize(8064, 6048));
    EXPECT_TRUE(near(loaded.pixelColor(4000, 3000), QColor(30, 60, 90)));
}

// Besides the turning, this checks the limit in bytes: the last call allows one byte less than the
// 40 × 24 × 4 = 3840 the picture needs, and must get nothing.
TEST_F(ImageLoaderTest, HeicArrivesUprightInEveryOrientation)
{
    // Loads libheif's plugins, so that an encoder supplied by one of them is found by the query
    // below.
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
    // Orientation 6 stores the 40 × 24 picture turned on its side, and without the transforms it
    // stays that way.
    EXPECT_EQ(stored.size(), QSize(24, 40));
    // The memory bound is checked before decoding.
    EXPECT_TRUE(HeifDecoder::decode(m_dir.filePath("o1.heic"), true, 40 * 24 * 4 - 1).isNull());
}

// isHeif has to answer false for a sound PNG and for a missing file alike, and decode must not
// fall back to another format.
TEST_F(ImageLoaderTest, HeifDecoderLeavesOtherFilesAlone)
{
    const QString png = m_dir.filePath("plain.png");
    ASSERT_TRUE(uprightPicture().save(png));
    EXPECT_FALSE(HeifDecoder::isHeif(png));
    EXPECT_TRUE(HeifDecoder::decode(png, true, Exporter::maxDecodedBytes).isNull());
    EXPECT_FALSE(HeifDecoder::isHeif(m_dir.filePath("missing.heic")));
}

namespace {

// An opaque or translucent picture of noise over gradients, by default of odd size and large
// enough (over 2 MB of pixels) to be decoded into memory of its own.
QImage noisyPicture(bool translucent, QSize size = QSize(803, 701))
{
    QImage picture(size, QImage::Format_ARGB32);
    // The fixed seed gives the same noise on every call, so a picture can be made again instead of
    // being kept.
    quint32 state = 12345;
    const auto next = [&state] {
        // Unsigned arithmetic wraps at 32 bits, which this kind of generator relies on. The top
        // eight bits are returned because its low bits repeat after short cycles.
        state = state * 1664525u + 1013904223u;
        return int(state >> 24);
    };
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Each alpha value from 0 to 255 can occur, fully transparent included. The generator
            // advances here only for translucent pictures, so the two kinds also differ in their
            // colour noise.
            const int alpha = translucent ? (x * 7 + y * 3 + next() % 16) % 256 : 255;
            line[x] = qRgba((x + next() % 24) % 256, (y + next() % 24) % 256,
                            ((x + y) / 2 + next() % 24) % 256, alpha);
        }
    }
    return picture;
}

// A PNG of the picture (8-bit RGB or RGBA) whose rows use the five filters in turn, the image
// data split over several IDAT chunks, with an eXIf chunk when tiff is given.
QByteArray pngWithEveryFilter(const QImage &picture, bool alpha, const QByteArray &tiff = {})
{
    const int channels = alpha ? 4 : 3;
    // PNG stores colours that are not premultiplied, so the rows are taken from a format with
    // straight alpha.
    const QImage straight =
        picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const qsizetype rowBytes = qsizetype(straight.width()) * channels;
    QByteArray raw;
    for (int y = 0; y < straight.height(); ++y) {
        const auto *row = straight.constScanLine(y);
        // The first row has no row above it, and PNG counts missing neighbours as 0.
        const auto *prior = y > 0 ? straight.constScanLine(y - 1) : nullptr;
        // Rows 0 to 4 use no filter, left, above, average and Paeth, and row 5 starts again. The
        // filter's number stands in front of each row.
        const int filter = y % 5;
        raw += char(filter);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            // a is the same channel of the pixel to the left, b the one above and c the one above
            // left, so left means 3 or 4 bytes back depending on the channels.
            const int a = i >= channels ? row[i - channels] : 0;
            const int b = prior ? prior[i] : 0;
            const int c = prior && i >= channels ? prior[i - channels] : 0;
            const int p = a + b - c;
            // Takes whichever of a, b and c is nearest to p, with ties going to a, then b. With a
            // = 10, b = 20 and c = 15, p is 15 and the distances are 5, 5 and 0, so c is chosen.
            // The order of the comparisons is part of the PNG format; a reader breaks ties the
            // same way.
            const int paeth =
                std::abs(p - a) <= std::abs(p - b) && std::abs(p - a) <= std::abs(p - c)
                    ? a
                    : (std::abs(p - b) <= std::abs(p - c) ? b : c);
            const int predictors[] = {0, a, b, (a + b) / 2, paeth};
            // The difference is kept modulo 256: a value of 5 with a predictor of 250 gives -245,
            // stored as 11, and the reader's 250 + 11 wraps back to 5.
            raw += char(row[i] - predictors[filter]);
        }
    }
    const QByteArray stream = qCompress(raw).mid(4); // Qt's length prefix, then a zlib stream
    QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n", 8) +
        pngChunk("IHDR",
                 bigEndian32(quint32(straight.width())) + bigEndian32(quint32(straight.height())) +
                     QByteArray(alpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5));
    if (!tiff.isEmpty()) {
        png += pngChunk("eXIf", tiff);
    }
    // The cuts fall wherever 65536 bytes end, with no regard to rows. A reader has to treat the
    // chunks as one continuous zlib stream.
    for (qsizetype at = 0; at < stream.size(); at += 65536) {
        png += pngChunk("IDAT", stream.mid(at, 65536));
    }
    return png + pngChunk("IEND", {});
}

} // namespace

// A JPEG's orientation is read without Qt's reader where the file is plain, and left to it
// otherwise: either way the picture arrives as Qt's reader turns it, for every layout of the
// segments before the scan.
TEST_F(ImageLoaderTest, JpegOrientationIsThatOfQtsReaderForEverySegmentLayout)
{
    // A small crop keeps the many cases quick, and its noise makes any wrong turn visible.
    const QByteArray plain = encoded(noisyPicture(false).copy(0, 0, 96, 64), "jpeg");
    // The same marker as an EXIF segment with another identifier and nothing behind it, so a
    // reader has to check the identifier and not the marker alone. The length is its own 2 bytes
    // plus 29.
    const QByteArray xmp = QByteArray("\xff\xe1", 2) + bigEndian16(2 + 29) +
                           QByteArray("http://ns.adobe.com/xap/1.0/\0", 29);
    QByteArray noTag = exifOrientation(6);
    noTag[11] = 0x01; // tag 0x0101 instead of 0x0112
    QByteArray longValue = exifOrientation(6);
    longValue[13] = 0x04; // a LONG, not a SHORT
    const struct
    {
        const char *name;
        QByteArray segments;
    } cases[] = {
        {"no EXIF", QByteArray()},
        {"big-endian 6", exifSegment(exifOrientation(6))},
        {"little-endian 8", exifSegment(exifOrientation(8, true))},
        {"3 after fill bytes", QByteArray("\xff\xff", 2) + exifSegment(exifOrientation(3))},
        {"5", exifSegment(exifOrientation(5))},
        {"XMP, then EXIF 6", xmp + exifSegment(exifOrientation(6))},
        {"EXIF 6, then XMP", exifSegment(exifOrientation(6)) + xmp},
        {"only XMP", xmp},
        {"no orientation tag", exifSegment(noTag)},
        {"orientation as a LONG", exifSegment(longValue)},
        {"orientation 9", exifSegment(exifOrientation(9))},
        {"EXIF cut short", exifSegment(exifOrientation(6)).first(20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            writeBytes(QStringLiteral("layout.jpg"), QByteArray(plain).insert(2, c.segments));
        // The reference is Qt's reader on the very same file, with the turning switched on, as it
        // is off by default.
        QImageReader qt(path);
        qt.setAutoTransform(true);
        const QImage expected = qt.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The segment cut to 20 bytes still claims its full 36, marker included, so a reader takes
        // the next 16 bytes of the file as part of it. Whatever Qt makes of such a file, the
        // loader must agree, including on giving up.
        if (expected.isNull()) {
            EXPECT_TRUE(Exporter::loadCGImage(path).isNull());
            continue;
        }
        EXPECT_EQ(Exporter::loadCGImage(path), expected);
        // The predicate turns down every size it is offered and the area used is the whole
        // picture, so nothing may be reduced or cropped and the result must equal the full
        // picture.
        const Exporter::ReducedPicture reduced = Exporter::loadCGImageCovering(
            path, [](const QSize &) { return false; },
            Exporter::AreaUsed([](const QSize &size) { return QRect(QPoint(), size); }));
        EXPECT_EQ(reduced.picture, expected);
    }
}

TEST_F(ImageLoaderTest, LargePicturesDecodeExactlyAsQtDecodesThemInEveryOrientation)
{
    // Noise gives neighbouring pixels different values, so a shifted row, a wrong filter or a
    // wrong turn cannot go unnoticed as it might on flat colour.
    const QImage opaque = noisyPicture(false);
    const QImage translucent = noisyPicture(true);
    for (const Orientation &o : orientations()) {
        // JPEG: the same pixels as Qt's own reader turning the picture upright.
        QByteArray jpeg = encoded(o.stored(opaque), "jpeg");
        const QString jpg = writeBytes(QStringLiteral("noise%1.jpg").arg(o.exif),
                                       jpeg.insert(2, exifSegment(exifOrientation(o.exif))));
        // JPEG is lossy, so the source picture cannot serve as the reference. Qt's decoding of the
        // same bytes does.
        QImageReader qt(jpg);
        qt.setAutoTransform(true);
        const QImage expected = qt.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Also fails when Qt could not read the file or did not turn it upright, before it is used
        // as the reference.
        ASSERT_EQ(expected.size(), opaque.size()) << o.exif;
        EXPECT_EQ(Exporter::loadCGImage(jpg), expected) << "jpeg, orientation " << o.exif;

        // PNG is lossless: exactly the upright picture, premultiplied.
        for (const bool alpha : {false, true}) {
            const QImage upright = alpha ? translucent : opaque;
            const QString png =
                writeBytes(QStringLiteral("noise%1%2.png").arg(o.exif).arg(alpha ? "a" : ""),
                           pngWithEveryFilter(o.stored(upright), alpha, exifOrientation(o.exif)));
            const QImage loaded = Exporter::loadCGImage(png);
            EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
            EXPECT_EQ(loaded, upright.convertToFormat(QImage::Format_ARGB32_Premultiplied))
                << "png, alpha " << alpha << ", orientation " << o.exif;
        }
    }

    // A PNG of several megapixels is unfiltered by several threads at once.
    for (const bool alpha : {false, true}) {
        // About 3.1 million pixels. Rows filtered by above, average or Paeth depend on the
        // finished row before them, so work divided at an unsuitable row would give wrong pixels
        // from there on.
        const QImage upright = noisyPicture(alpha, QSize(1931, 1627));
        const QString png = writeBytes(QStringLiteral("large%1.png").arg(alpha ? "a" : ""),
                                       pngWithEveryFilter(upright, alpha));
        EXPECT_EQ(Exporter::loadCGImage(png),
                  upright.convertToFormat(QImage::Format_ARGB32_Premultiplied))
            << "alpha " << alpha;
    }
}

namespace {

// A JPEG of the picture written by libjpeg itself: colour or grey, baseline or progressive.
QByteArray jpegOf(const QImage &picture, bool grey, bool progressive)
{
    const QImage pixels =
        picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler has to be set before jpeg_create_compress, which may already report
    // errors. This standard handler ends the process on a fatal error, so the calls below have no
    // result to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // A null buffer of size 0 makes libjpeg allocate the memory itself and grow it as needed. It
    // then belongs to the caller, hence the free at the end.
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(pixels.width());
    info.image_height = JDIMENSION(pixels.height());
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, which must be set by now. They would also
    // overwrite the quality and the progressive mode, so those come after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    // libjpeg advances next_scanline itself with each row it accepts.
    while (info.next_scanline < info.image_height) {
        // libjpeg's row type is not const, but a compressor only reads from it.
        JSAMPROW row = const_cast<uchar *>(pixels.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // out and outSize are final only after jpeg_finish_compress has written the last bytes, so the
    // copy cannot be made earlier.
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// Everything written to standard error (the file descriptor, so libraries' own prints count)
// while work runs, with Qt's messages swallowed by a handler of the test.
std::string standardErrorOf(const std::function<void()> &work)
{
    QTemporaryFile capture;
    EXPECT_TRUE(capture.open());
    // Sends out what was buffered before, so that it reaches the real standard error and is not
    // counted as output of work.
    std::fflush(stderr);
    // Keeps the original destination open under another number, so that it can be put back
    // afterwards.
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture.handle(), STDERR_FILENO);
    // Replaces Qt's handler for the whole process until it is restored below. Qt's messages are
    // therefore dropped and never show up in the result.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    work();
    qInstallMessageHandler(previous);
    // Pushes what work left in the buffer into the capture file. After the switch back it would go
    // to the real standard error and be missed.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    // The redirected descriptor shares its file position with the capture, which now stands behind
    // the last print.
    capture.seek(0);
    return capture.readAll().toStdString();
}

// The most memory the process has held since the last reset, in bytes; 0 where the kernel
// cannot tell or reset it.
qint64 peakMemorySinceReset(bool reset)
{
    // Two uses in one function: with reset, the result only says whether the reset worked, 1 or 0,
    // and is no amount of memory. Call it that way first, and read the peak only if it gave
    // something other than 0.
    if (reset) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
            return 0;
        }
        return 1;
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // A line such as "VmHWM: 5120 kB" loses its label, and the first word times 1024 gives
            // 5242880 bytes.
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// A small valid 8-bit RGBA PNG with `extra` spliced in right after its header chunk.
QByteArray pngWith(const QByteArray &extra)
{
    // The conversion to a format with alpha is what makes Qt write RGBA; the source picture has
    // none.
    QByteArray png = encoded(uprightPicture().convertToFormat(QImage::Format_ARGB32), "png");
    return png.insert(8 + 25, extra);
}

// A chunk whose length field claims `claimed` bytes but which holds only `data`.
QByteArray lyingChunk(const QByteArray &type, quint32 claimed, const QByteArray &data)
{
    // No CRC is added. What follows in the file falls inside the claimed length, and the claim
    // runs on past the end of the file.
    return bigEndian32(claimed) + type + data;
}

} // namespace

// Opening a FIFO for reading normally blocks until some process opens it for writing, and none
// does here. A loader that simply opened it would hang the test instead of failing it.
TEST_F(ImageLoaderTest, AFifoIsNoPicture)
{
    // Refused without waiting for a writer.
    const QString fifo = m_dir.filePath("fifo.jpg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(Exporter::loadCGImage(fifo).isNull());
}

TEST_F(ImageLoaderTest, AJpegCutShortIsUnreadableByEveryDecodePath)
{
    const QImage picture = noisyPicture(false, QSize(163, 121));
    const QByteArray orientation6 = exifSegment(exifOrientation(6));
    // Each kind is listed by coding, colour and orientation because these choose the decode path;
    // the names mark the ones that go to Qt's reader.
    const struct
    {
        const char *path;
        bool grey;
        bool progressive;
        bool oriented;
    } kinds[] = {
        {"colour, baseline", false, false, false},
        {"colour, progressive", false, true, false},
        {"colour, baseline, turned", false, false, true},
        {"colour, progressive, turned", false, true, true},
        {"grey, baseline (Qt's reader)", true, false, false},
        {"grey, progressive (Qt's reader)", true, true, false},
        {"grey, baseline, turned (Qt's reader)", true, false, true},
    };
    for (const auto &kind : kinds) {
        QByteArray jpeg = jpegOf(picture, kind.grey, kind.progressive);
        if (kind.oriented) {
            jpeg.insert(2, orientation6);
        }
        // Orientation 6 is a quarter turn, so 163 × 121 arrives as 121 × 163.
        const QSize expected = kind.oriented ? picture.size().transposed() : picture.size();
        // The whole file must decode first, which shows that the cut alone is to blame for the
        // null images below.
        EXPECT_EQ(Exporter::decodePicture(jpeg).size(), expected) << kind.path;
        EXPECT_EQ(Exporter::loadCGImage(writeBytes("whole.jpg", jpeg)).size(), expected)
            << kind.path;
        // libjpeg by itself only warns about a file that ends early and fills in the missing part,
        // so a half-grey picture would be the likely result if the loader did not check for this.
        for (const double kept : {0.3, 0.6, 0.9}) {
            const QByteArray cut = jpeg.left(qsizetype(jpeg.size() * kept));
            EXPECT_TRUE(Exporter::decodePicture(cut).isNull()) << kind.path << ", kept " << kept;
            EXPECT_TRUE(Exporter::loadCGImage(writeBytes("cut.jpg", cut)).isNull())
                << kind.path << ", kept " << kept;
        }
    }
}

TEST_F(ImageLoaderTest, AHeifGridClaimingGigabytesIsRefusedWithoutThem)
{
    // An 8 × 8 picture in a 517-byte file whose grid of tiles makes the decoder assemble a
    // picture of gigabytes; the declared size alone does not show it.
    const QByteArray heic = QByteArray::fromBase64(
        "AAAAHGZ0eXBoZWljAAAAAG1pZjFoZWljbWlhZgAAAaptZXRhAAAAAAAAACFoZGxyAAAAAAAAAABwaWN0AAAAAAAA"
        "AAAAAAAAAAAAAA5waXRtAAAAAAACAAAAEGlkYXQAAAC/AAgACAAAADhpbG9jAQAAAERAAAIAAQAAAAAAAAHOAAEA"
        "AAAAAAAANwACAAEAAAAAAAcAAQAAAAAAAAAIAAAAOGlpbmYAAAAAAAIAAAAVaW5mZQIAAAEAAQAAaHZjMQAAAAAV"
        "aW5mZQIAAAAAAgAAZ3JpZAAAAADVaXBycAAAALNpcGNvAAAAc2h2Y0MBA3AAAAAAAAAAAAAe8AD8/fj4AAAPAyAA"
        "AQAYQAEMAf//A3AAAAMAkAAAAwAAAwAeugJAIQABACdCAQEDcAAAAwCQAAADAAADAB6gIIEFluqumubAgAAAAwCA"
        "AAADAIQiAAEABkQBwXPBiQAAABRpc3BlAAAAAAAAAEAAAABAAAAAFGlzcGUAAAAAAAAACAAAAAgAAAAQcGl4aQAA"
        "AAADCAgIAAAAGmlwbWEAAAAAAAAAAgABAoECAAICA4QAAAAaaXJlZgAAAAAAAAAOZGltZwACAAEAAQAAAD9tZGF0"
        "AAAAMygBr1IWyiTylCcyo9qvjRrOs/aYE9jGqU19dUSlIO2POPrDdJMbI4xolTUTYYiJklB1QA==");
    // If the file were not taken for HEIF at all, the null images below would prove nothing about
    // the grid.
    ASSERT_TRUE(HeifDecoder::isHeif(QByteArrayView(heic)));
    // The reset comes right before the decoding, so that earlier tests do not count towards the
    // peak. Where the kernel does not offer it, only the refusal is checked.
    const bool measured = peakMemorySinceReset(true) != 0;
    EXPECT_TRUE(
        HeifDecoder::decode(QByteArrayView(heic), true, Exporter::maxDecodedBytes).isNull());
    EXPECT_TRUE(Exporter::decodePicture(heic).isNull());
    if (measured) {
        // The limit of 256 MiB is for the whole process, including what it already held at the
        // reset. It is generous, yet far below the gigabytes of the assembled picture.
        EXPECT_LT(peakMemorySinceReset(false), qint64(256) << 20);
    }
}

TEST_F(ImageLoaderTest, SizeClaimsAreCheckedBeforeTheyAreTrusted)
{
    // A keyword closed by a zero byte and then some text, so that the chunk begins as a proper
    // text chunk does.
    const QByteArray text = QByteArray("Comment\0", 8) + QByteArray(100, 'x');
    // 0x7ff00000 is just below 2^31 and thus still a legal PNG length, while 0xfffffff0 is above
    // the limit. The last header is 16384 wide and one row higher than the bound allows at that
    // width.
    const struct
    {
        const char *what;
        QByteArray png;
    } claims[] = {
        {"tEXt claiming 2 GB", pngWith(lyingChunk("tEXt", 0x7ff00000, text))},
        {"zTXt claiming 2 GB", pngWith(lyingChunk("zTXt", 0x7ff00000, text))},
        {"iTXt claiming 2 GB", pngWith(lyingChunk("iTXt", 0x7ff00000, text))},
        {"a chunk longer than any PNG chunk", pngWith(lyingChunk("tEXt", 0xfffffff0, text))},
        {"a header of 2^31 - 1 squared", pngClaiming(0x7fffffff, 0x7fffffff)},
        {"a header just past the pixel bound",
         pngClaiming(1 << 14, quint32(Exporter::maxDecodedPixels >> 14) + 1)},
    };
    for (const auto &claim : claims) {
        // Reset for each claim, so that one claim's peak cannot be blamed on the next.
        const bool measured = peakMemorySinceReset(true) != 0;
        EXPECT_TRUE(Exporter::decodePicture(claim.png).isNull()) << claim.what;
        EXPECT_TRUE(Exporter::loadCGImage(writeBytes("claim.png", claim.png)).isNull())
            << claim.what;
        if (measured) {
            EXPECT_LT(peakMemorySinceReset(false), qint64(256) << 20) << claim.what;
        }
    }

    // The bound itself, for sizes whose product overflows 64 bits.
    EXPECT_FALSE(Exporter::fitsPixelBound(0x7fffffff, 0x7fffffff));
    // 2^62 × 4 is 2^64, which wraps to 0 in 64 bits, so a check on the plain product would let it
    // through.
    EXPECT_FALSE(Exporter::fitsPixelBound(qint64(1) << 62, 4));
    // Two negative sides have a positive product, 16 here, so the signs must be looked at
    // separately.
    EXPECT_FALSE(Exporter::fitsPixelBound(-4, -4));
    EXPECT_FALSE(Exporter::fitsPixelBound(100, 0));
    EXPECT_TRUE(Exporter::fitsPixelBound(8064, 6048));
    // The bound is inclusive: exactly maxDecodedPixels is still allowed.
    EXPECT_TRUE(Exporter::fitsPixelBound(1, Exporter::maxDecodedPixels));
    // Halving and adding 1 puts the product just past the bound, whether the bound is even or odd.
    EXPECT_FALSE(Exporter::fitsPixelBound(2, Exporter::maxDecodedPixels / 2 + 1));

    // A JPEG whose frame header claims 65535 × 65535.
    QByteArray jpeg = jpegOf(uprightPicture(), false, false);
    // Finds the frame header of a baseline JPEG, which is why the fixture above is not
    // progressive: that kind has another marker.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    ASSERT_GT(frame, 0);
    // The marker and the length take two bytes each and the sample precision one, so the height
    // and the width start at offset 5, with two bytes each.
    jpeg.replace(frame + 5, 4, QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_TRUE(Exporter::decodePicture(jpeg).isNull());
}

TEST_F(ImageLoaderTest, DamagedPicturesPrintNothing)
{
    const QByteArray jpeg = jpegOf(noisyPicture(false, QSize(163, 121)), false, false);
    // Grey as well as progressive, one of the kinds named above as going to Qt's reader, whereas
    // the first JPEG is colour and baseline.
    const QByteArray progressive = jpegOf(noisyPicture(false, QSize(163, 121)), true, true);
    const QByteArray png = encoded(uprightPicture(), "png");
    QByteArray badCrc = png;
    // The chunk's data begins right after the four letters of its type.
    const qsizetype data = png.indexOf("IDAT") + 4;
    // Flips one bit behind the two-byte zlib header. The header stays valid and the length is
    // unchanged, but the chunk's CRC no longer matches.
    badCrc[data + 2] = char(badCrc[data + 2] ^ 0x40);
    // A plain RGBA header, then image data that is no zlib stream.
    const QByteArray badStream = pngClaiming(4, 4).left(8 + 25) +
                                 pngChunk("IDAT", "\x78\x9c\xff\xff\xff\xff") +
                                 pngChunk("IEND", {});
    const QByteArray damaged[] = {
        jpeg.left(jpeg.size() / 2),
        progressive.left(progressive.size() / 2),
        png.left(png.size() / 2),
        png.left(png.size() - 12), // no IEND
        badCrc,
        pngWith(lyingChunk("tEXt", 0x7ff00000, "Comment")),
        pngClaiming(0x7fffffff, 0x7fffffff),
        badStream,
    };
    int n = 0;
    for (const QByteArray &bytes : damaged) {
        const QString path = writeBytes(QStringLiteral("damaged%1").arg(++n), bytes);
        // Both ways of loading run inside the capture, so a message from either one fails the
        // check below.
        const std::string printed = standardErrorOf([&] {
            EXPECT_TRUE(Exporter::loadCGImage(path).isNull()) << n;
            EXPECT_TRUE(Exporter::decodePicture(bytes).isNull()) << n;
        });
        EXPECT_EQ(printed, "") << "damaged picture " << n;
    }
}

TEST_F(ImageLoaderTest, HeifDecoderGivesNothingForAnyDamage)
{
    // An "ftyp" box naming HEIC, then garbage or nothing.
    const QByteArray ftyp = QByteArray("\0\0\0\x18"
                                       "ftypheic\0\0\0\0mif1heic",
                                       24);
    // Stays empty where libheif cannot encode HEVC. The cut files are then left out, and the
    // handmade inputs are still tested.
    QByteArray realHeic;
    heif_init(nullptr);
    if (heif_have_encoder_for_format(heif_compression_HEVC)) {
        const QString path = m_dir.filePath("real.heic");
        ASSERT_TRUE(writeHeic(uprightPicture(), 1, path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        realHeic = file.readAll();
    }
    // The second box claims 0xfffffff0 bytes, nearly 4 GB, while only its eight-byte header is
    // there.
    QByteArray boxClaimingTooMuch = ftyp + QByteArray("\xff\xff\xff\xf0meta", 8);
    QList<QByteArray> inputs = {ftyp, ftyp + QByteArray(500, '\xff'), boxClaimingTooMuch};
    for (const double kept : {0.2, 0.5, 0.8, 0.97}) {
        if (!realHeic.isEmpty()) {
            inputs.append(realHeic.left(qsizetype(realHeic.size() * kept)));
        }
    }
    for (const QByteArray &bytes : inputs) {
        // All inputs keep their opening "ftyp" box and so still count as HEIF. The damage must be
        // noticed by the decoding, not by the brand check.
        ASSERT_TRUE(HeifDecoder::isHeif(QByteArrayView(bytes)));
        for (const bool applyTransforms : {true, false}) {
            EXPECT_TRUE(HeifDecoder::decode(QByteArrayView(bytes), applyTransforms,
                                            Exporter::maxDecodedBytes)
                            .isNull())
                << bytes.size();
        }
        EXPECT_TRUE(Exporter::decodePicture(bytes).isNull()) << bytes.size();
    }
    // The uncut file decodes, so the failures above come from the cutting and not from the
    // fixture.
    if (!realHeic.isEmpty()) {
        EXPECT_TRUE(isUpright(Exporter::decodePicture(realHeic)));
    }
}

TEST_F(ImageLoaderTest, PicturesInMemoryDecodeAsTheirFilesDo)
{
    QByteArray jpeg = encoded(noisyPicture(false), "jpeg");
    jpeg.insert(2, exifSegment(exifOrientation(6)));
    const QByteArray png = pngWithEveryFilter(noisyPicture(true), true, exifOrientation(3));
    const QByteArray webp = encoded(uprightPicture(), "webp");
    int n = 0;
    // The files are named 1 to 4 without a suffix, so both ways have to find the format from the
    // content. The JPEG and the PNG also carry an orientation, which both must apply.
    for (const QByteArray &bytes : {jpeg, png, webp, twoFrameGif()}) {
        const QImage fromFile = Exporter::loadCGImage(writeBytes(QString::number(++n), bytes));
        ASSERT_FALSE(fromFile.isNull()) << n;
        EXPECT_EQ(Exporter::decodePicture(bytes), fromFile) << n;
    }
    EXPECT_TRUE(Exporter::decodePicture(QByteArray()).isNull());
}

namespace {

// Saturated colours, where a wide-gamut profile moves them furthest, and greys between.
QImage colourfulPicture(QImage::Format format)
{
    QImage picture(48, 32, format);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Alpha falls by 4 per row, from 255 to 255 - 31 × 4 = 131. It stays high enough for
            // premultiplying to keep most of the colour precision.
            const int alpha = format == QImage::Format_ARGB32 ? 255 - y * 4 : 255;
            // The upper half runs from blue to red while green rises row by row, up to 15 × 16 =
            // 240. The lower half has equal channels, from 0 to 47 × 5 = 235.
            picture.setPixelColor(x, y,
                                  y < 16 ? QColor(x * 5, y * 16, 255 - x * 5, alpha)
                                         : QColor(x * 5, x * 5, x * 5, alpha));
        }
    }
    return picture;
}

// The largest difference in any channel, or -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size()) {
        return -1;
    }
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // pixel() returns values as they are stored, premultiplied or not, so callers convert
            // both pictures to the same format first.
            largest =
                std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// Qt's own reading of the bytes, profile included.
QImage readByQt(const QByteArray &bytes)
{
    // Stays null when Qt cannot read the bytes; callers check for this through the colour space or
    // isNull.
    QImage picture;
    picture.loadFromData(bytes);
    return picture;
}

} // namespace

TEST_F(ImageLoaderTest, PicturesWithAColourProfileArriveInSrgb)
{
    struct Encoding
    {
        const char *name;
        const char *format;
        QImage::Format pixels;
    };
    // Qt writes the profile into JPEG and PNG files; 16-bit and translucent PNGs take other
    // decoding paths than 8-bit opaque ones.
    const Encoding encodings[] = {
        {"JPEG", "jpeg", QImage::Format_RGB32},
        {"PNG", "png", QImage::Format_RGB32},
        {"translucent PNG", "png", QImage::Format_ARGB32},
        {"16-bit PNG", "png", QImage::Format_RGBX64},
    };
    const QColorSpace::NamedColorSpace spaces[] = {QColorSpace::AdobeRgb, QColorSpace::DisplayP3,
                                                   QColorSpace::ProPhotoRgb};
    for (const Encoding &encoding : encodings) {
        for (const QColorSpace::NamedColorSpace space : spaces) {
            SCOPED_TRACE(std::string(encoding.name) + " in colour space " +
                         std::to_string(int(space)));
            QImage tagged =
                colourfulPicture(QImage::Format_ARGB32).convertToFormat(encoding.pixels);
            // Only labels the pixels; their values stay the same. The same numbers therefore mean
            // different colours in each space.
            tagged.setColorSpace(QColorSpace(space));
            const QByteArray bytes = encoded(tagged, encoding.format);
            const QImage asStored = readByQt(bytes);
            // Proves that the profile survived writing and reading. If it were lost, the reference
            // would equal the stored values and the test would show nothing.
            ASSERT_EQ(asStored.colorSpace(), QColorSpace(space));
            // The colours are converted before they are premultiplied, since a profile describes
            // the straight values.
            const QImage reference = asStored.convertedToColorSpace(QColorSpace::SRgb)
                                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // A loader that ignored the profile would be off by more than 20 somewhere, far
            // outside the tolerance of 1 below.
            ASSERT_GT(largestDifference(
                          reference, asStored.convertToFormat(QImage::Format_ARGB32_Premultiplied)),
                      20);

            const QImage loaded = Exporter::decodePicture(bytes);
            EXPECT_EQ(loaded.format(), QImage::Format_ARGB32_Premultiplied);
            const int difference = largestDifference(loaded, reference);
            // Rules out the -1 for differing sizes, which the upper limit alone would accept.
            EXPECT_GE(difference, 0);
            EXPECT_LE(difference, 1);
        }
    }
}

TEST_F(ImageLoaderTest, PicturesInSrgbOrWithAnUnusableProfileKeepTheirValues)
{
    const QImage picture = colourfulPicture(QImage::Format_RGB32);
    QImage srgb = picture;
    srgb.setColorSpace(QColorSpace(QColorSpace::SRgb));
    // A profile Qt cannot read: a compressed block of bytes that are no ICC profile.
    QByteArray garbage = qCompress(QByteArray(300, 'x')).mid(4);
    // The chunk goes right behind the header, as a profile must come before the image data. It
    // holds a name closed by a zero byte, another zero for the compression method, and then the
    // zlib stream.
    const QByteArray unusable =
        encoded(picture, "png")
            .insert(8 + 25, pngChunk("iCCP", QByteArray("odd\0\0", 5) + garbage));
    for (const QByteArray &bytes :
         {encoded(srgb, "jpeg"), encoded(srgb, "png"), encoded(picture, "png"), unusable}) {
        // Only the format is converted here and not the colour space, so these are the values as
        // stored in the file.
        const QImage asStored =
            readByQt(bytes).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(asStored.isNull());
        const QImage loaded = Exporter::decodePicture(bytes);
        // No tolerance: even a conversion from sRGB to sRGB that rounds a single value would fail.
        EXPECT_EQ(largestDifference(loaded, asStored), 0);
    }
}
