#include "export/Raster.h"
#include "export/ExportError.h"
#include "export/PngWriter.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

QImage filled(int w, int h, QColor color)
{
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

} // namespace

TEST(RasterScaled, ShrinksToMaxSideAndNeverEnlarges)
{
    struct Case
    {
        QSize input;
        QSize expected;
    };
    const Case cases[] = {
        {{3000, 2000}, {1200, 800}},
        {{2000, 3000}, {800, 1200}},
        {{5000, 1}, {1200, 1}},      // a side never rounds down to 0
        {{2401, 1000}, {1200, 500}}, // 499.79 rounds up
    };
    for (const Case &c : cases) {
        const QImage result =
            Exporter::scaled(filled(c.input.width(), c.input.height(), Qt::red), 1200);
        EXPECT_EQ(result.size(), c.expected) << c.input.width() << "x" << c.input.height();
        EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(result.pixelColor(result.width() / 2, 0), QColor(Qt::red));
    }
}

TEST(RasterScaled, ReturnsThePictureItselfWhenSmallEnough)
{
    const QImage strip = filled(1200, 50, Qt::blue);
    EXPECT_EQ(Exporter::scaled(strip, 1200).cacheKey(), strip.cacheKey());
    const QImage small = filled(10, 10, Qt::blue);
    EXPECT_EQ(Exporter::scaled(small, 1200).cacheKey(), small.cacheKey());
    EXPECT_TRUE(Exporter::scaled(QImage(), 1200).isNull());
}

namespace {

// One-pixel black and white columns.
QImage stripes(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            line[x] = x % 2 ? 0xffffffff : 0xff000000;
        }
    }
    return picture;
}

// Averaging 8/3 stripes per pixel keeps every pixel within 3/8 and 5/8 grey; point or bilinear
// sampling lands on single stripes and swings towards black and white.
void expectAveraged(const QImage &picture, int y)
{
    for (int x = 1; x < picture.width() - 1; ++x) {
        ASSERT_NEAR(qRed(picture.pixel(x, y)), 128, 40) << x;
    }
}

} // namespace

TEST(RasterScaled, AveragesFineDetailInsteadOfSkippingIt)
{
    const QImage result = Exporter::scaled(stripes(3200, 40), 1200);
    ASSERT_EQ(result.size(), QSize(1200, 15));
    expectAveraged(result, 7);
}

TEST(RasterCircularMasked, ThinPicturesPassUnchanged)
{
    for (const QSize size : {QSize(1, 100), QSize(100, 1)}) {
        const QImage thin = filled(size.width(), size.height(), Qt::green);
        const std::optional<QImage> result = Exporter::circularMasked(thin);
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->cacheKey(), thin.cacheKey());
    }
}

TEST(RasterCircularMasked, CutsTheInscribedEllipse)
{
    const QColor colour(200, 40, 10);
    const std::optional<QImage> disc = Exporter::circularMasked(filled(100, 100, colour));
    ASSERT_TRUE(disc.has_value());
    EXPECT_EQ(disc->format(), QImage::Format_ARGB32_Premultiplied);
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 99), QPoint(99, 99)}) {
        EXPECT_EQ(qAlpha(disc->pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(disc->pixelColor(50, 50), colour);
    EXPECT_EQ(disc->pixelColor(50, 1), colour); // touches the top edge
    // The rim is anti-aliased: some pixel lies between transparent and opaque.
    bool partial = false;
    for (int x = 0; x < 100 && !partial; ++x) {
        const int alpha = qAlpha(disc->pixel(x, 3));
        partial = alpha > 0 && alpha < 255;
    }
    EXPECT_TRUE(partial);

    // A wide picture gives an ellipse touching all four sides.
    const std::optional<QImage> ellipse = Exporter::circularMasked(filled(200, 50, colour));
    ASSERT_TRUE(ellipse.has_value());
    EXPECT_EQ(qAlpha(ellipse->pixel(100, 1)), 255);
    EXPECT_EQ(qAlpha(ellipse->pixel(1, 25)), 255);
    EXPECT_EQ(qAlpha(ellipse->pixel(10, 2)), 0);
}

TEST(RasterRenderCanvas, SizeFollowsTheCanvasAspectWithMinimums)
{
    struct Case
    {
        int pixelWidth;
        QSize expected;
    };
    const Case cases[] = {{1512, {1512, 932}},
                          {10, {16, 10}},
                          {-5, {16, 10}},
                          {3024, {3024, 1864}},
                          {100, {100, 62}}};
    const QImage photo = filled(300, 200, Qt::white);
    for (const Case &c : cases) {
        EXPECT_EQ(Exporter::renderCanvas(PhotoTransform(), photo, c.pixelWidth).size(), c.expected)
            << c.pixelWidth;
    }
}

TEST(RasterRenderCanvas, BlackWhereNoPhotoReaches)
{
    for (const QImage &photo : {QImage(), filled(1, 1, Qt::white)}) {
        const QImage canvas = Exporter::renderCanvas(PhotoTransform(), photo, 64);
        ASSERT_FALSE(canvas.isNull());
        EXPECT_EQ(canvas.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(canvas.pixel(0, 0), 0xff000000u);
        EXPECT_EQ(canvas.pixel(32, 20), 0xff000000u);
    }
    // A photo with transparency still gives an opaque canvas.
    const QImage canvas =
        Exporter::renderCanvas(PhotoTransform(), filled(300, 200, QColor(255, 0, 0, 128)), 64);
    EXPECT_EQ(qAlpha(canvas.pixel(32, 20)), 255);
}

TEST(RasterRenderCanvas, PlacesThePhotoWithItsTransform)
{
    // A photo of the canvas aspect: white top half, blue bottom half.
    QImage photo(1512, 932, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::white);
    for (int y = 466; y < 932; ++y) {
        for (int x = 0; x < 1512; ++x) {
            photo.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    const QImage plain = Exporter::renderCanvas(PhotoTransform(), photo, 1512);
    EXPECT_EQ(plain.pixelColor(756, 200), QColor(Qt::white));
    EXPECT_EQ(plain.pixelColor(756, 700), QColor(Qt::blue));

    // offsetY 0.5 moves the photo down by half the height: black above, the photo's white top
    // half where its blue half used to be.
    const QImage down = Exporter::renderCanvas(PhotoTransform{1, 0, 0.5}, photo, 1512);
    EXPECT_EQ(down.pixelColor(756, 200), QColor(Qt::black));
    EXPECT_EQ(down.pixelColor(756, 700), QColor(Qt::white));

    // offsetX 0.5 moves it right; scale 0.5 shrinks it about the centre (378, 233, 756, 466).
    const QImage right = Exporter::renderCanvas(PhotoTransform{1, 0.5, 0}, photo, 1512);
    EXPECT_EQ(right.pixelColor(300, 200), QColor(Qt::black));
    EXPECT_EQ(right.pixelColor(1200, 200), QColor(Qt::white));
    const QImage half = Exporter::renderCanvas(PhotoTransform{0.5, 0, 0}, photo, 1512);
    EXPECT_EQ(half.pixelColor(756, 100), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(300, 466), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(756, 300), QColor(Qt::white));
    EXPECT_EQ(half.pixelColor(756, 600), QColor(Qt::blue));
}

TEST(RasterRenderCanvas, ReducesALargePhotoWithoutAliasing)
{
    // A 4032-wide photo reduced into a 1512-wide canvas.
    const QImage canvas = Exporter::renderCanvas(PhotoTransform(), stripes(4032, 2486), 1512);
    expectAveraged(canvas, 466);
}

// Whatever lies outside the area canvasPhotoArea names never reaches the canvas: a photo with
// every other pixel painted over draws the same canvas, enlarged, reduced a little or much,
// moved, zoomed and shrunk inside the canvas or off it.
TEST(RasterRenderCanvas, OnlyThePhotoAreaItNamesIsDrawn)
{
    const QSize photos[] = {{3024, 4032}, {1512, 2016}, {2016, 1512}, {900, 700}, {4032, 600}};
    const PhotoTransform transforms[] = {
        {1, 0, 0},          {1.7, 0.3, -0.2}, {3, -1, 1},    {0.5, 0.2, 0.1},
        {1.3, -0.15, 0.25}, {3, 1, -1},       {0.2, -1, -1}, {2.2, 0.013, -0.41},
    };
    for (const QSize &size : photos) {
        const QImage photo = stripes(size.width(), size.height());
        for (const PhotoTransform &transform : transforms) {
            SCOPED_TRACE(testing::Message()
                         << size.width() << "x" << size.height() << " scale " << transform.scale
                         << " offsets " << transform.offsetX << "," << transform.offsetY);
            const QRect area = Exporter::canvasPhotoArea(transform, size, 1512);
            // Empty only for a photo moved off the canvas, which nothing of it reaches.
            EXPECT_TRUE(area.isEmpty() || QRect(QPoint(), size).contains(area));
            QImage painted(size, QImage::Format_ARGB32_Premultiplied);
            painted.fill(QColor(255, 0, 0));
            for (int y = area.top(); y <= area.bottom(); ++y) {
                std::memcpy(painted.scanLine(y) + area.left() * 4,
                            photo.constScanLine(y) + area.left() * 4, size_t(area.width()) * 4);
            }
            EXPECT_EQ(Exporter::renderCanvas(transform, painted, 1512),
                      Exporter::renderCanvas(transform, photo, 1512));
        }
    }
}

// The canvas is drawn in bands of rows side by side; the bands meet without a seam or a shift:
// the same draw into one bitmap gives the same pixels, to within a level of rounding.
TEST(RasterRenderCanvas, BandsGiveTheSameCanvasAsOneDraw)
{
    const QSize photos[] = {{1512, 2016}, {4032, 3024}, {700, 500}};
    const PhotoTransform transforms[] = {{1, 0, 0}, {1.3, 0.0137, -0.2113}, {0.6, 0.2, 0.31}};
    for (const QSize &size : photos) {
        QImage photo(size, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < size.height(); ++y) {
            auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < size.width(); ++x) {
                row[x] = qRgb((x * 7 + y * 13) % 256, (y * 5) % 256, (x * 3 + y) % 256);
            }
        }
        for (const PhotoTransform &transform : transforms) {
            SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " scale "
                                            << transform.scale << " offsetY " << transform.offsetY);
            const QImage banded = Exporter::renderCanvas(transform, photo, 1512);
            QImage one = filled(banded.width(), banded.height(), Qt::black);
            Exporter::drawPictureInto(
                one, photo, transform.photoRect(QSizeF(one.size()), size.width(), size.height()));
            int largest = 0;
            for (int y = 0; y < one.height(); ++y) {
                const uchar *a = banded.constScanLine(y);
                const uchar *b = one.constScanLine(y);
                for (int i = 0; i < one.width() * 4; ++i) {
                    largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
                }
            }
            EXPECT_LE(largest, 1);
        }
    }
}

// A photo moved wholly off the canvas has no area to draw.
TEST(RasterRenderCanvas, APhotoOffTheCanvasHasNoArea)
{
    EXPECT_TRUE(Exporter::canvasPhotoArea({0.2, 1, 0}, QSize(1000, 800), 1512).isEmpty());
    EXPECT_TRUE(Exporter::canvasPhotoArea({1, 0, 0}, QSize(1, 800), 1512).isEmpty());
}

namespace {

// Black with `edge` white columns at the left and right (or rows at the top and bottom).
QImage whiteEdges(int w, int h, int edge, Qt::Orientation across)
{
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int at = across == Qt::Horizontal ? x : y;
            const int size = across == Qt::Horizontal ? w : h;
            if (at < edge || at >= size - edge) {
                picture.setPixel(x, y, 0xffffffff);
            }
        }
    }
    return picture;
}

} // namespace

TEST(RasterRenderCanvas, AnOddOverflowIsCutEquallyOnBothSides)
{
    // Each photo covers the 1512 × 932 canvas with one pixel to spare across, so it lands half
    // a pixel beyond both edges: the first and the last canvas column (or row) each show half of
    // the photo's white border and half of the black beside it.
    struct Case
    {
        const char *name;
        QSize photo;
        int edge; // white border of the photo, in its own pixels
        Qt::Orientation across;
    };
    const Case cases[] = {
        {"drawn as it is", {1513, 932}, 1, Qt::Horizontal},
        {"drawn as it is, upright", {1512, 933}, 1, Qt::Vertical},
        {"reduced by half", {3026, 1864}, 2, Qt::Horizontal},
        {"reduced by half, upright", {3024, 1866}, 2, Qt::Vertical},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage photo = whiteEdges(c.photo.width(), c.photo.height(), c.edge, c.across);
        const QImage canvas = Exporter::renderCanvas(PhotoTransform(), photo, 1512);
        ASSERT_EQ(canvas.size(), QSize(1512, 932));
        const bool horizontal = c.across == Qt::Horizontal;
        const auto level = [&](int at) {
            return qRed(horizontal ? canvas.pixel(at, 466) : canvas.pixel(756, at));
        };
        const int last = horizontal ? 1511 : 931;
        EXPECT_NEAR(level(0), 128, 4);
        EXPECT_NEAR(level(last), 128, 4);
        EXPECT_NEAR(level(0), level(last), 3);
        EXPECT_EQ(level(3), 0);
        EXPECT_EQ(level(last - 3), 0);
    }
}

TEST(RasterDrawPictureInto, KeepsAFractionalOriginOfAnUnscaledPicture)
{
    // A 4 × 4 white square drawn at (2.25, 3.5) on black: its columns 2 and 6 are partly covered
    // (three quarters and one quarter), its rows 3 and 7 half.
    QImage bitmap = filled(10, 10, Qt::black);
    Exporter::drawPictureInto(bitmap, filled(4, 4, Qt::white), QRectF(2.25, 3.5, 4, 4));
    EXPECT_NEAR(qRed(bitmap.pixel(2, 5)), 191, 3);
    EXPECT_NEAR(qRed(bitmap.pixel(6, 5)), 64, 3);
    EXPECT_NEAR(qRed(bitmap.pixel(4, 3)), 128, 3);
    EXPECT_NEAR(qRed(bitmap.pixel(4, 7)), 128, 3);
    EXPECT_EQ(qRed(bitmap.pixel(4, 5)), 255);
    EXPECT_EQ(qRed(bitmap.pixel(1, 5)), 0);

    // A whole-pixel origin is a plain copy.
    QImage copy = filled(10, 10, Qt::black);
    Exporter::drawPictureInto(copy, filled(4, 4, Qt::white), QRectF(2, 3, 4, 4));
    EXPECT_EQ(copy.pixel(2, 3), 0xffffffffu);
    EXPECT_EQ(copy.pixel(5, 6), 0xffffffffu);
    EXPECT_EQ(copy.pixel(6, 6), 0xff000000u);
    EXPECT_EQ(copy.pixel(1, 3), 0xff000000u);
}

TEST(RasterWritePng, WritesStraightAlphaRgbaThatReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Premultiplied in memory: (200, 100, 50) at alpha 128 is stored as about (100, 50, 25).
    QImage picture(7, 5, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(200, 100, 50, 128));
    picture.setPixelColor(0, 0, QColor(10, 20, 30));
    picture.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const QString path = dir.filePath("zone1.png");
    Exporter::writePNG(picture, path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(26);
    ASSERT_EQ(head.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(head.mid(12, 4), "IHDR");
    EXPECT_EQ(int(head[24]), 8); // bit depth
    EXPECT_EQ(int(head[25]), 6); // RGBA

    const QImage back(path);
    ASSERT_EQ(back.size(), QSize(7, 5));
    const QColor translucent = back.pixelColor(3, 3);
    EXPECT_EQ(translucent.alpha(), 128);
    EXPECT_NEAR(translucent.red(), 200, 2);
    EXPECT_NEAR(translucent.green(), 100, 2);
    EXPECT_NEAR(translucent.blue(), 50, 2);
    EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 20, 30));
    EXPECT_EQ(back.pixelColor(1, 0).alpha(), 0);
}

TEST(RasterWritePng, ReplacesAnExistingFileAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("background.png");
    QImage first(4, 4, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::red);
    Exporter::writePNG(first, path);
    QImage second(9, 3, QImage::Format_RGB32); // any format is accepted
    second.fill(Qt::blue);
    Exporter::writePNG(second, path);

    const QImage back(path);
    EXPECT_EQ(back.size(), QSize(9, 3));
    EXPECT_EQ(back.pixelColor(4, 1), QColor(Qt::blue));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"background.png"});
}

TEST(RasterWritePng, FailuresThrowWriteFailedWithTheFileName)
{
    QTemporaryDir dir;
    QImage picture(2, 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    const struct
    {
        QImage picture;
        QString path;
    } cases[] = {
        {picture, dir.filePath("no-such-folder/zone2.png")},
        {QImage(), dir.filePath("zone2.png")},
        {picture, dir.path() + "/"}, // a folder, not a file
    };
    for (const auto &c : cases) {
        try {
            Exporter::writePNG(c.picture, c.path);
            ADD_FAILURE() << "no error for " << c.path.toStdString();
        } catch (const ExportError &error) {
            EXPECT_EQ(error.kind(), ExportError::Kind::WriteFailed);
            const QString expected = QStringLiteral("写入失败：") + QFileInfo(c.path).fileName();
            EXPECT_EQ(error.message(), expected);
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("zone2.png")));
}
