#include "export/ImageLoader.h"
#include "export/JpegDecoder.h"
#include "export/Raster.h"
#include "export/RegionArtwork.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Smooth gradients, texture and hard edges, so that any row taken from the wrong place shows.
QImage photoLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int texture = int(20 * std::sin(x * 0.41) * std::cos(y * 0.33));
            row[x] = qRgb((x + texture + 256) % 256, (2 * y + texture + 256) % 256,
                          (x * y / 7 + 256) % 256);
        }
    }
    QPainter painter(&picture);
    painter.setBrush(QColor(250, 240, 30));
    painter.drawRect(QRectF(width * 0.3, height * 0.4, width * 0.3, height * 0.1));
    return picture;
}

QByteArray jpeg(const QImage &picture, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(picture);
    return bytes;
}

// An EXIF orientation segment (big-endian TIFF) spliced in after the start-of-image marker.
QByteArray withOrientation(QByteArray bytes, int orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    tiff[19] = char(orientation);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff));
    return bytes.insert(2, segment + body);
}

QByteArray turned(const QByteArray &bytes)
{
    return withOrientation(bytes, 6);
}

bool sameRows(const QImage &a, const QImage &b, int first, int last)
{
    for (int y = first; y < last; ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

bool transparentRows(const QImage &picture, int first, int last)
{
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Rows skipped above the window and the rows never decoded below it leave the rows inside
// exactly those of a full decode, at every scale and for windows on and off iMCU boundaries.
TEST(WindowedDecodeTest, TheWindowsRowsAreThoseOfAFullDecode)
{
    const QByteArray bytes = jpeg(photoLike(640, 480));
    struct Case
    {
        int denominator;
        int first;
        int last;
    };
    const Case cases[] = {{1, 0, 480}, {1, 1, 17},  {1, 200, 269}, {1, 470, 480}, {2, 100, 140},
                          {2, 0, 7},   {4, 37, 45}, {4, 60, 120},  {8, 5, 55},    {1, 300, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "1/" << c.denominator << " rows " << c.first << "…" << c.last);
        const DirectDecode full =
            JpegDecoder::decode(bytes, QImageIOHandler::TransformationNone, 1 << 24, c.denominator);
        const JpegDecoder::Window window{c.first, c.last};
        bool windowed = false;
        const DirectDecode part = JpegDecoder::decode(bytes, QImageIOHandler::TransformationNone,
                                                      1 << 24, c.denominator, &window, &windowed);
        ASSERT_EQ(part.outcome, DirectDecode::Outcome::Decoded);
        EXPECT_TRUE(windowed);
        ASSERT_EQ(part.picture.size(), full.picture.size());
        const int height = full.picture.height();
        const int last = std::min(c.last, height);
        EXPECT_TRUE(sameRows(part.picture, full.picture, c.first, last));
        EXPECT_TRUE(transparentRows(part.picture, 0, c.first));
        EXPECT_TRUE(transparentRows(part.picture, last, height));
    }
}

// A window of rows and columns in the upright picture, whatever the orientation turns and
// mirrors: the stored rows are skipped and the stored columns cropped, widened to whole blocks,
// and the window holds exactly the pixels of a full decode at every scale. Far from the window
// nothing was decoded.
TEST(WindowedDecodeTest, TheWindowOfATurnedPictureIsThatOfAFullDecode)
{
    const QByteArray bytes = jpeg(photoLike(640, 480));
    const QImageIOHandler::Transformations transformations[] = {
        QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270,
    };
    struct Case
    {
        int denominator;
        QRect window; // as a fraction of the upright picture, in per mille
    };
    const Case cases[] = {
        {1, {0, 0, 1000, 1000}},  {1, {1, 1, 300, 250}},     {1, {400, 300, 333, 417}},
        {1, {700, 0, 300, 1000}}, {1, {0, 600, 1000, 400}},  {2, {250, 250, 500, 500}},
        {2, {0, 0, 125, 1000}},   {4, {510, 490, 100, 100}}, {8, {300, 200, 400, 600}},
    };
    for (const QImageIOHandler::Transformations transformation : transformations) {
        for (const Case &c : cases) {
            const DirectDecode full =
                JpegDecoder::decode(bytes, transformation, 1 << 24, c.denominator);
            ASSERT_EQ(full.outcome, DirectDecode::Outcome::Decoded);
            const QSize size = full.picture.size();
            const QRect inside(
                c.window.x() * size.width() / 1000, c.window.y() * size.height() / 1000,
                c.window.width() * size.width() / 1000, c.window.height() * size.height() / 1000);
            SCOPED_TRACE(testing::Message()
                         << "transformation " << int(transformation) << " 1/" << c.denominator
                         << " window " << inside.x() << "," << inside.y() << " " << inside.width()
                         << "x" << inside.height());
            const JpegDecoder::Window window{inside.top(), inside.bottom() + 1, inside.left(),
                                             inside.right() + 1};
            bool windowed = false;
            const DirectDecode part = JpegDecoder::decode(bytes, transformation, 1 << 24,
                                                          c.denominator, &window, &windowed);
            ASSERT_EQ(part.outcome, DirectDecode::Outcome::Decoded);
            EXPECT_TRUE(windowed);
            ASSERT_EQ(part.picture.size(), size);
            EXPECT_EQ(part.picture.copy(inside), full.picture.copy(inside));
            // A corner more than the crop's widening (blocks of 16 and a margin) away.
            for (const QPoint corner :
                 {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
                  QPoint(size.width() - 1, size.height() - 1)}) {
                const int dx = std::max(inside.left() - corner.x(), corner.x() - inside.right());
                const int dy = std::max(inside.top() - corner.y(), corner.y() - inside.bottom());
                if (dx > 48 || dy > 48) {
                    EXPECT_EQ(part.picture.pixel(corner), 0u) << corner.x() << "," << corner.y();
                }
            }
        }
    }
}

// The photo decoded only where the canvas shows it draws the canvas of the whole decode, pixel
// for pixel, in every orientation, for transforms that zoom, move and shrink it.
TEST(WindowedDecodeTest, ThePhotoDecodedWhereTheCanvasShowsItDrawsTheSameCanvas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray plain = jpeg(photoLike(1600, 1200));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } photos[] = {
        {"orientation 1", plain},
        {"orientation 3", withOrientation(plain, 3)},
        {"orientation 6", withOrientation(plain, 6)},
        {"orientation 8", withOrientation(plain, 8)},
    };
    const PhotoTransform transforms[] = {
        {1, 0, 0}, {1.7, 0.3, -0.2}, {3, -1, 1}, {0.5, 0.2, 0.1}, {1.3, -0.15, 0.25}, {3, 1, -1},
    };
    const int widths[] = {1512, 640};
    for (const auto &photo : photos) {
        const QString path = writeTestFile(dir.filePath(QStringLiteral("photo.jpg")), photo.bytes);
        for (const PhotoTransform &transform : transforms) {
            for (const int width : widths) {
                SCOPED_TRACE(testing::Message() << photo.name << " scale " << transform.scale
                                                << " offsets " << transform.offsetX << ","
                                                << transform.offsetY << " width " << width);
                // As many pixels as the canvas draws the photo with, so that every scale is met.
                const Exporter::CoversUse covers = [&](const QSize &size) {
                    const QRectF rect = transform.photoRect(
                        QSizeF(width, std::round(PhotoTransform::aspect * width)), size.width(),
                        size.height());
                    return rect.width() <= size.width() && rect.height() <= size.height();
                };
                const Exporter::ReducedPicture whole = Exporter::loadCGImageCovering(path, covers);
                const Exporter::ReducedPicture part = Exporter::loadCGImageCovering(
                    path, covers, Exporter::AreaUsed([&](const QSize &size) {
                        return Exporter::canvasPhotoArea(transform, size, width);
                    }));
                ASSERT_FALSE(part.picture.isNull());
                EXPECT_TRUE(part.windowed);
                EXPECT_FALSE(whole.windowed);
                EXPECT_EQ(part.denominator, whole.denominator);
                ASSERT_EQ(part.picture.size(), whole.picture.size());
                EXPECT_EQ(Exporter::renderCanvas(transform, part.picture, width),
                          Exporter::renderCanvas(transform, whole.picture, width));
            }
        }
    }
}

// A progressive picture and one whose data ends early are decoded as without a window: the
// last still fails, since no rows were left unread.
TEST(WindowedDecodeTest, OnlyPlainCompleteBaselineJpegsAreDecodedInPart)
{
    const QImage picture = photoLike(320, 240);
    const QByteArray plain = jpeg(picture);
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QImageIOHandler::Transformations transformation;
        DirectDecode::Outcome outcome;
    };
    const Case cases[] = {
        {"progressive", jpeg(picture, true), QImageIOHandler::TransformationNone,
         DirectDecode::Outcome::Decoded},
        {"progressive, turned", turned(jpeg(picture, true)),
         QImageIOHandler::TransformationRotate90, DirectDecode::Outcome::Decoded},
        {"cut short", plain.first(plain.size() * 3 / 4), QImageIOHandler::TransformationNone,
         DirectDecode::Outcome::Unreadable},
    };
    const JpegDecoder::Window window{10, 20};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool windowed = true;
        const DirectDecode part =
            JpegDecoder::decode(c.bytes, c.transformation, 1 << 24, 1, &window, &windowed);
        const DirectDecode full = JpegDecoder::decode(c.bytes, c.transformation, 1 << 24, 1);
        EXPECT_FALSE(windowed);
        EXPECT_EQ(part.outcome, c.outcome);
        EXPECT_EQ(part.picture, full.picture);
    }
}

// A layer drawn from a picture decoded only in the rows the layer uses is the layer drawn from
// the whole reduced picture, pixel for pixel, whatever its scale, offsets and shape.
TEST(WindowedDecodeTest, LayersFromAWindowAreTheLayersFromTheWholePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray wide = jpeg(photoLike(1200, 800));
    // As stored, and turned a quarter either way, which makes the stored columns the rows drawn.
    const struct
    {
        int orientation;
        QSize upright;
    } files[] = {{1, {1200, 800}}, {6, {800, 1200}}, {8, {800, 1200}}};
    struct Case
    {
        double scale;
        double offsetX;
        double offsetY;
        bool circle;
        QSize layer;
    };
    const Case cases[] = {
        {1, 0, 0, false, {733, 68}},        {1, 0, 0, true, {733, 68}},
        {1.5, 0.2, -0.3, false, {400, 50}}, {0.5, 0, 0.4, true, {300, 90}},
        {3, -1, 1, false, {120, 30}},       {1, 0, 0, false, {100, 300}},
    };
    for (const auto &file : files) {
        const QString path =
            writeTestFile(dir.filePath(QStringLiteral("wide%1.jpg").arg(file.orientation)),
                          withOrientation(wide, file.orientation));
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "orientation " << file.orientation << " " << c.scale << " " << c.offsetX
                         << " " << c.offsetY << " " << c.circle << " " << c.layer.width() << "x"
                         << c.layer.height());
            SkinRegion region;
            region.key = QStringLiteral("zone1");
            region.imagePath = path;
            region.imageScale = c.scale;
            region.imageOffsetX = c.offsetX;
            region.imageOffsetY = c.offsetY;
            region.isCircle = c.circle;
            const QRectF rect(QPointF(), QSizeF(c.layer));

            RegionArtwork::clearCachesForTesting();
            const QImage whole =
                RegionArtwork::imageLayer(region, rect, RegionArtwork::Decoding::Reduced);
            ASSERT_FALSE(whole.isNull());

            RegionArtwork::clearCachesForTesting();
            const Exporter::ReducedPicture part = Exporter::loadCGImageCovering(
                path,
                [&](const QSize &size) {
                    return RegionArtwork::coversLayer(region, c.layer, size);
                },
                [&](const QSize &size) {
                    return RegionArtwork::rowsUsedByLayer(region, c.layer, size);
                });
            ASSERT_FALSE(part.picture.isNull());
            EXPECT_EQ(part.fullSize, file.upright);
            RegionArtwork::cacheReducedLayer(region, rect, part.picture);
            const QImage fromWindow =
                RegionArtwork::imageLayer(region, rect, RegionArtwork::Decoding::Reduced);
            EXPECT_EQ(fromWindow, whole);
            // Nothing reduced or partial reached the picture cache.
            EXPECT_FALSE(RegionArtwork::isCached(path));
        }
    }
    RegionArtwork::clearCachesForTesting();
}
