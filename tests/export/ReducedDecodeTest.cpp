/*
 * Checks that a picture is decoded at a coarser scale only where the layer to be drawn permits it.
 * The helpers draw a picture in memory, encode it, optionally with an orientation tag, and the
 * fixture writes it to a temporary directory. RegionArtwork::coversLayer links the parts: the
 * loader is given it to choose a scale, and the cache lookup is given it to judge whether a cached
 * picture has enough pixels. The caches outlive a single test, so the fixture empties them before
 * and after each one, and the last test depends on the exact order of its calls.
 */
#include "export/ImageLoader.h"

#include "TempHome.h"
#include "export/RegionArtwork.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A photo-like picture: smooth gradients with a few soft-edged shapes and fine texture.
QImage photoLike(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double fx = double(x) / width;
            const double fy = double(y) / height;
            const int texture = int(8 * std::sin(x * 0.37) * std::cos(y * 0.29));
            // qRgb keeps only the low eight bits of each value, so an unclamped texture would wrap
            // at the edges: red 0 with a texture of -5 would become 251. Blue stays between 28 and
            // 228 by itself.
            row[x] = qRgb(std::clamp(int(255 * fx) + texture, 0, 255),
                          std::clamp(int(200 * fy) + texture, 0, 255),
                          std::clamp(int(128 + 100 * std::sin(6 * fx + 4 * fy)), 0, 255));
        }
    }
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 240, 30));
    painter.drawEllipse(QRectF(width * 0.2, height * 0.3, width * 0.25, height * 0.3));
    painter.setBrush(QColor(20, 30, 90));
    painter.drawRect(QRectF(width * 0.6, height * 0.1, width * 0.2, height * 0.7));
    return picture;
}

// An APP1 segment holding a little-endian EXIF block with one orientation tag.
QByteArray exifSegment(int orientation)
{
    // The length is passed explicitly because the literal contains zero bytes, at which a plain
    // string would end. The final four bytes are the offset of the first directory, 8, which is
    // right behind this header.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    // Low byte first, as the II mark in the header promises; put32 builds on it and so writes its
    // low half first.
    const auto put16 = [&tiff](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto put32 = [&](quint32 v) {
        put16(quint16(v & 0xffff));
        put16(quint16(v >> 16));
    };
    // One directory with one entry: tag 0x0112, type 3 (a 16-bit number), count 1. The value field
    // is four bytes wide, so the orientation takes the first two and a zero fills the rest. The
    // closing 32-bit zero says that no further directory follows.
    put16(1);
    put16(0x0112);
    put16(3);
    put32(1);
    put16(quint16(orientation));
    put16(0);
    put32(0);
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // JPEG segment lengths are big-endian, unlike the block inside, and count their own two bytes
    // but not the marker. The body is 6 + 26 = 32 bytes, so the length is 34, written as 00 22.
    segment.append(char((body.size() + 2) >> 8)).append(char((body.size() + 2) & 0xff));
    return segment + body;
}

QByteArray encoded(const QImage &picture, const char *format, int orientation = 1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, 92);
    if (orientation != 1) {
        // Offset 2 is just behind the two-byte marker that starts every JPEG. This position makes
        // sense for JPEG only, so other formats must keep orientation 1.
        bytes.insert(2, exifSegment(orientation));
    }
    return bytes;
}

// The mean difference of all channels, in levels.
double meanError(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.isNull()) {
        // A missing picture or a wrong size gives a value far above any tolerance, so the caller's
        // comparison fails and rows of different lengths are never read side by side.
        return 1e9;
    }
    // One common format makes the bytes comparable and gives four per pixel, which the loop bound
    // and the divisor below rely on.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar *p = x.constScanLine(row);
        const uchar *q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 4; ++i) {
            sum += std::abs(int(p[i]) - int(q[i]));
        }
    }
    // Alpha counts as a channel: two opaque pictures whose colours all differ by one level give
    // 0.75, not 1.
    return sum / (double(x.width()) * x.height() * 4);
}

SkinRegion regionAt(const QString &path, double scale)
{
    SkinRegion region;
    region.key = QStringLiteral("zone1");
    region.x = 0;
    region.y = 0;
    region.w = 0.5;
    region.h = 0.1;
    region.imagePath = path;
    region.imageScale = scale;
    return region;
}

class ReducedDecodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test writes into a
        // directory that was not created.
        ASSERT_TRUE(m_dir.isValid());
        RegionArtwork::clearCachesForTesting();
    }
    void TearDown() override { RegionArtwork::clearCachesForTesting(); }

    QString write(const QString &name, const QByteArray &bytes)
    {
        return writeTestFile(m_dir.filePath(name), bytes);
    }

    // GoogleTest builds a new fixture for each test, so each has its own directory, removed with
    // its files when the fixture is destroyed.
    QTemporaryDir m_dir;
};

} // namespace

// The scale chosen is the smallest that still covers the layer, in the picture's upright
// orientation, and the layer drawn from it stays within a level of the one drawn from the full
// decode.
TEST_F(ReducedDecodeTest, DecodesTheSmallestCoveringScaleAndDrawsTheSameLayer)
{
    struct Case
    {
        const char *name;
        QSize stored;
        const char *format;
        int orientation;
        QSize layer;
        double scale;
        int denominator;
    };
    // For 733 × 70 the half, 800 × 600, is wide enough and the quarter, 400 wide, is not. At scale
    // 2 a 300 × 300 layer needs 600 × 600, which the half just reaches in height. An eighth of the
    // PNG would cover its cell as well, yet 1 is expected: the reduced scales here are for JPEG.
    const Case cases[] = {
        {"wide cell", {1600, 1200}, "jpeg", 1, {733, 70}, 1, 2},
        {"small cell", {1600, 1200}, "jpeg", 1, {180, 100}, 1, 8},
        {"exactly a quarter", {1600, 1200}, "jpeg", 1, {300, 300}, 1, 4},
        {"zoomed in", {1600, 1200}, "jpeg", 1, {300, 300}, 2, 2},
        {"nearly full size", {1600, 1200}, "jpeg", 1, {1500, 200}, 1, 1},
        {"larger than the picture", {400, 300}, "jpeg", 1, {733, 70}, 1, 1},
        // Turned a quarter: 1200 × 1600 upright, which a half (600 wide) does not cover.
        {"turned, wide cell", {1600, 1200}, "jpeg", 6, {733, 70}, 1, 1},
        {"turned, tall cell", {1600, 1200}, "jpeg", 6, {100, 400}, 1, 4},
        {"turned the other way", {1600, 1200}, "jpeg", 8, {100, 400}, 1, 4},
        {"mirrored", {1600, 1200}, "jpeg", 2, {180, 100}, 1, 8},
        {"odd size", {1001, 777}, "jpeg", 1, {120, 90}, 1, 8},
        {"png", {1600, 1200}, "png", 1, {180, 100}, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionArtwork::clearCachesForTesting();
        // Every file ends in .pic, so the extension does not tell the loader whether it holds a
        // JPEG or a PNG.
        const QString path =
            write(QString::fromLatin1(c.name) + QStringLiteral(".pic"),
                  encoded(photoLike(c.stored.width(), c.stored.height()), c.format, c.orientation));
        const SkinRegion region = regionAt(path, c.scale);
        // The sizes judged here have to be upright ones: for the turned wide cell the half is 600
        // × 800 and fails, while the stored 800 × 600 would wrongly pass.
        const Exporter::ReducedPicture reduced =
            Exporter::loadCGImageCovering(path, [&](const QSize &size) {
                return RegionArtwork::coversLayer(region, c.layer, size);
            });
        const QImage full = Exporter::loadCGImage(path);
        ASSERT_FALSE(full.isNull());
        EXPECT_EQ(reduced.denominator, c.denominator);
        EXPECT_EQ(reduced.fullSize, full.size());
        // 1001 × 777 does not divide evenly by 8, so the rounding is taken from reducedSize and
        // not repeated here.
        EXPECT_EQ(reduced.picture.size(), Exporter::reducedSize(full.size(), c.denominator));
        EXPECT_EQ(reduced.picture.format(), QImage::Format_ARGB32_Premultiplied);

        const QRectF cell(QPointF(), QSizeF(c.layer));
        const QImage fromFull = RegionArtwork::imageLayer(region, cell);
        const QImage fromReduced =
            RegionArtwork::imageLayer(region, cell, RegionArtwork::Decoding::Reduced);
        EXPECT_LE(meanError(fromReduced, fromFull), 1.0);
    }
}

TEST_F(ReducedDecodeTest, CoversLayerComparesTheFillWithThePicturesOwnPixels)
{
    // No such file is written: the answer has to come from the region's scale and the two sizes
    // alone.
    const SkinRegion region = regionAt(QStringLiteral("x.jpg"), 1);
    struct Case
    {
        QSize picture;
        QSize layer;
        bool covers;
    };
    // A picture covers the layer when filling it needs no enlargement. 750 × 500 shrinks to reach
    // a width of 733, 375 × 250 would have to grow almost twofold, and an empty picture covers
    // nothing.
    const Case cases[] = {
        {{400, 300}, {300, 300}, true},  // fills 400 × 300: exactly enough
        {{400, 299}, {300, 300}, false}, // fills 401.3 × 300
        {{750, 500}, {733, 70}, true},   {{375, 250}, {733, 70}, false}, {{0, 0}, {10, 10}, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RegionArtwork::coversLayer(region, c.layer, c.picture), c.covers)
            << c.picture.width() << "x" << c.picture.height();
    }
}

// A reduced picture in the shared cache never reaches a use that needs more pixels: the editor's
// full picture, or an export layer larger than it covers.
TEST_F(ReducedDecodeTest, ReducedPicturesStayOutOfUsesThatNeedMore)
{
    const QString path = write(QStringLiteral("photo.jpg"), encoded(photoLike(1600, 1200), "jpeg"));
    const SkinRegion region = regionAt(path, 1);

    // The smallest layer has to come first: it leaves only an eighth, 200 × 150, in the cache, and
    // the checks below need a cached picture that is too small for the bigger layer.
    const QImage small =
        RegionArtwork::imageLayer(region, QRectF(0, 0, 180, 100), RegionArtwork::Decoding::Reduced);
    ASSERT_FALSE(small.isNull());
    // isCached answers for the full picture only, so a reduced copy does not count; cachedCovering
    // is the lookup that can return one.
    EXPECT_FALSE(RegionArtwork::isCached(path));
    const auto coversBig = [&](const QSize &size) {
        return RegionArtwork::coversLayer(region, QSize(733, 70), size);
    };
    EXPECT_FALSE(RegionArtwork::cachedCovering(path, coversBig).has_value());
    const auto coversSmall = [&](const QSize &size) {
        return RegionArtwork::coversLayer(region, QSize(180, 100), size);
    };
    ASSERT_TRUE(RegionArtwork::cachedCovering(path, coversSmall).has_value());
    EXPECT_EQ(RegionArtwork::cachedCovering(path, coversSmall)->size(), QSize(200, 150));

    // A larger export layer decodes what it needs.
    const QImage big =
        RegionArtwork::imageLayer(region, QRectF(0, 0, 733, 70), RegionArtwork::Decoding::Reduced);
    // The cached eighth is too narrow for 733, so a half has been decoded, and the lookup now
    // finds a picture that covers the big layer.
    ASSERT_TRUE(RegionArtwork::cachedCovering(path, coversBig).has_value());
    EXPECT_EQ(RegionArtwork::cachedCovering(path, coversBig)->size(), QSize(800, 600));

    // The editor's picture and layer are the full ones.
    EXPECT_EQ(RegionArtwork::image(path).size(), QSize(1600, 1200));
    EXPECT_TRUE(RegionArtwork::isCached(path));
    // Drawn after reduced copies of the same file were cached, then compared with a layer drawn
    // from empty caches: equality shows that no reduced copy slipped into the editor's layer.
    const QImage editorLayer = RegionArtwork::imageLayer(region, QRectF(0, 0, 733, 70));
    RegionArtwork::clearCachesForTesting();
    EXPECT_EQ(editorLayer, RegionArtwork::imageLayer(region, QRectF(0, 0, 733, 70)));

    // Once the full picture is cached an export draws from it too.
    EXPECT_EQ(RegionArtwork::cachedCovering(path, coversSmall)->size(), QSize(1600, 1200));
}
