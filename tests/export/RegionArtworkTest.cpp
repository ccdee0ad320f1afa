/*
 * Checks the artwork drawn for skin regions, from the arithmetic that places it to the pixels that
 * come out. The plain tests pin down rectangles and cache keys; the fixture tests supply small
 * pictures, render layers from them and look at single pixels. Pictures are cached by path, layers
 * drawn from them are cached by a formatted key, and a tile is either such a layer or a piece of
 * the canvas. Both caches outlast a single test, so the fixture empties them around its tests, and
 * equal QImage cache keys serve as proof of a cache hit.
 */
#include "export/RegionArtwork.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The layer counts asserted below are absolute, so they hold only when a test starts with empty
// caches. GoogleTest builds a new fixture for each test, which also gives each one its own
// directory.
class RegionArtworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test writes to a
        // directory that was not created.
        ASSERT_TRUE(m_dir.isValid());
        RegionArtwork::clearCachesForTesting();
    }
    // Runs before m_dir is destroyed, so no cached picture is left behind for the next test under
    // a path that is gone.
    void TearDown() override { RegionArtwork::clearCachesForTesting(); }

    // A PNG whose left half is red and right half blue.
    QString writeHalves(const QString &name, int w, int h)
    {
        // Filled with blue first, then the left w / 2 columns are overwritten with red. With an
        // odd width the extra column stays blue.
        QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w / 2; ++x) {
                picture.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
        const QString path = m_dir.filePath(name);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this method
        // returns the path.
        EXPECT_TRUE(picture.save(path, "PNG"));
        return path;
    }

    // The fractions describe the centred half of a canvas, (378, 233) with 756 × 466 pixels on
    // 1512 × 932. They matter only to pixelRect and tile; imageLayer is given its rectangle
    // separately.
    static SkinRegion regionWith(const QString &path, double scale = 1, bool circle = false)
    {
        SkinRegion region;
        region.key = QStringLiteral("zone1");
        region.x = 0.25;
        region.y = 0.25;
        region.w = 0.5;
        region.h = 0.5;
        region.imagePath = path;
        region.imageScale = scale;
        region.isCircle = circle;
        return region;
    }

    QTemporaryDir m_dir;
};

SkinRegion rect(double x, double y, double w, double h)
{
    SkinRegion region;
    region.x = x;
    region.y = y;
    region.w = w;
    region.h = h;
    return region;
}

} // namespace

TEST(RegionArtworkGeometry, PixelRectIsNeverEmptyNorOutsideTheCanvas)
{
    struct Case
    {
        SkinRegion region;
        QRect expected;
    };
    const Case cases[] = {
        {rect(0.5, 0.5, 0, 0), {756, 466, 1, 1}},
        {rect(1.2, 0, 0.1, 1), {1511, 0, 1, 932}},
        {rect(-0.1, 0, 0.2, 0.1), {0, 0, 151, 93}},
        {rect(0.25, 0.5, 0.5, 0.25), {378, 466, 756, 233}},
        {rect(0, 1.5, 1, 0.2), {0, 931, 1512, 1}},
        {rect(0, 0, 1, 1), {0, 0, 1512, 932}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RegionArtwork::pixelRect(c.region, 1512, 932), c.expected)
            << c.region.x << "," << c.region.y << "," << c.region.w << "," << c.region.h;
    }
}

// The picture is enlarged by the greater of the two side ratios, multiplied by the scale, centred
// on the region and then shifted by offsets counted in region sides. For 100 × 100 the ratios are
// 2 and 1, giving 200 × 200 with its top at 70 - 100 = -30; an offsetY of 0.5 adds half of the
// height 100 and gives 20.
TEST(RegionArtworkGeometry, ImageFillRectAspectFillsInTopLeftSpace)
{
    struct Case
    {
        QSizeF image;
        double scale, offsetX, offsetY;
        QRectF expected;
    };
    const QRectF region(10, 20, 200, 100);
    const Case cases[] = {
        {{100, 100}, 1, 0, 0, {10, -30, 200, 200}},    // fills the width, overflows centred
        {{400, 100}, 1, 0, 0, {-90, 20, 400, 100}},    // fills the height
        {{100, 100}, 1, 0, 0.5, {10, 20, 200, 200}},   // positive offsetY moves down
        {{100, 100}, 1, -1, 0, {-190, -30, 200, 200}}, // one region width to the left
        {{100, 100}, 10, 5, 0, {10, -230, 600, 600}},  // scale and offset clamped (3, 1)
        {{100, 100}, 0.5, 0, 0, {60, 20, 100, 100}},   // below 1 leaves part of the region bare
        {{0, 0}, 1, 0, 0, {10, -30, 200, 200}},        // an empty size counts as 1 × 1
    };
    // In the clamped case the side is 200 × 3 = 600 and the left edge is 110 - 300 + 200 = 10, so
    // the offset moves by one region width and not by five.
    for (const Case &c : cases) {
        const QRectF r =
            RegionArtwork::imageFillRect(c.image, region, c.scale, c.offsetX, c.offsetY);
        EXPECT_NEAR(r.x(), c.expected.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.expected.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.expected.height(), 1e-9);
    }
}

// The key joins path, pixel size, scale, both offsets and the circle flag. Values that agree after
// rounding to three decimals share a key: an offset of 0.0004 is written as 0.000.
TEST(RegionArtworkGeometry, LayerKeyFormatsEveryNumberWithThreeDecimals)
{
    SkinRegion region;
    region.imagePath = QStringLiteral("/p/a.png");
    EXPECT_EQ(RegionArtwork::layerKey(region, 733, 452), "/p/a.png|733x452|1.000|0.000|0.000|0");
    region.imageScale = 1.25;
    region.imageOffsetX = -0.5;
    region.imageOffsetY = 0.0004;
    region.isCircle = true;
    EXPECT_EQ(RegionArtwork::layerKey(region, 1, 2), "/p/a.png|1x2|1.250|-0.500|0.000|1");
}

TEST_F(RegionArtworkTest, ImageDecodesOnceAndOutlivesItsFile)
{
    const QString path = writeHalves("a.png", 40, 20);
    EXPECT_FALSE(RegionArtwork::isCached(path));
    const QImage first = RegionArtwork::image(path);
    // A null QImage has cache key 0, so two failed decodes would compare equal below. This stops
    // the test before that can pass unnoticed.
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(RegionArtwork::isCached(path));
    // Copies of a QImage share their cache key, while a second decode would produce a new one.
    EXPECT_EQ(RegionArtwork::image(path).cacheKey(), first.cacheKey());

    // Deleted on disk, still served (until the process ends).
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(RegionArtwork::image(path).cacheKey(), first.cacheKey());
    // No layer was requested earlier, so this one has to be drawn from the cached picture, as the
    // file is already gone.
    EXPECT_FALSE(RegionArtwork::imageLayer(regionWith(path), QRectF(0, 0, 30, 30)).isNull());
}

TEST_F(RegionArtworkTest, ImageCachesNothingForAMissingOrBrokenFile)
{
    const QString missing = m_dir.filePath("later.png");
    // A failed lookup leaves no entry behind. If it did, the picture written to the same path two
    // steps later would stay hidden.
    EXPECT_TRUE(RegionArtwork::image(missing).isNull());
    EXPECT_FALSE(RegionArtwork::isCached(missing));
    writeHalves("later.png", 8, 8);
    EXPECT_FALSE(RegionArtwork::image(missing).isNull()); // found once it appears

    const QString broken = m_dir.filePath("broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the bytes to disk, so the lookup below meets an existing file that does not
    // decode, not an empty one.
    file.close();
    EXPECT_TRUE(RegionArtwork::image(broken).isNull());
    EXPECT_FALSE(RegionArtwork::isCached(broken));
    EXPECT_TRUE(RegionArtwork::image(QString()).isNull());
}

// The path never exists on disk, so a hit can come only from the picture handed in, and the equal
// cache key shows that its pixels were not duplicated.
TEST_F(RegionArtworkTest, CacheImageServesThePictureGiven)
{
    QImage picture(3, 3, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::green);
    const QString path = m_dir.filePath("never-written.png");
    RegionArtwork::cacheImage(path, picture);
    EXPECT_TRUE(RegionArtwork::isCached(path));
    EXPECT_EQ(RegionArtwork::image(path).cacheKey(), picture.cacheKey());
}

TEST_F(RegionArtworkTest, ImageLayerIsNothingWithoutADecodablePicture)
{
    // Three ways to have no picture: no path set, a path that is set but empty, and a path with no
    // file behind it. The final count shows that null results take no place in the layer cache.
    SkinRegion none = regionWith(QString());
    none.imagePath.reset();
    EXPECT_TRUE(RegionArtwork::imageLayer(none, QRectF(0, 0, 10, 10)).isNull());
    EXPECT_TRUE(RegionArtwork::imageLayer(regionWith(QString()), QRectF(0, 0, 10, 10)).isNull());
    EXPECT_TRUE(
        RegionArtwork::imageLayer(regionWith(m_dir.filePath("gone.png")), QRectF(0, 0, 10, 10))
            .isNull());
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 0);
}

TEST_F(RegionArtworkTest, ImageLayerRendersThePictureAtTheRegionSize)
{
    // A 2:1 picture in a square region at scale 1 fills the height and overflows sideways:
    // the middle column is the seam between red and blue.
    const QString path = writeHalves("wide.png", 200, 100);
    // The size is rounded to whole pixels, 100.4 and 99.6 both becoming 100, and the position (5,
    // 5) has no effect on the layer's own coordinates.
    const QImage layer = RegionArtwork::imageLayer(regionWith(path), QRectF(5, 5, 100.4, 99.6));
    ASSERT_EQ(layer.size(), QSize(100, 100));
    EXPECT_EQ(layer.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(layer.pixelColor(10, 50), QColor(Qt::red));
    EXPECT_EQ(layer.pixelColor(90, 50), QColor(Qt::blue));

    // Scale 0.5 leaves the region transparent around a centred 100 × 50 picture.
    const QImage small = RegionArtwork::imageLayer(regionWith(path, 0.5), QRectF(0, 0, 100, 100));
    // The picture covers rows 25 to 74, so row 10 lies above it and row 50 crosses it.
    EXPECT_EQ(qAlpha(small.pixel(50, 10)), 0);
    EXPECT_EQ(small.pixelColor(10, 50), QColor(Qt::red));

    // A positive offsetY moves the picture down: the top quarter is bare.
    SkinRegion down = regionWith(path, 0.5);
    down.imageOffsetY = 0.25;
    const QImage moved = RegionArtwork::imageLayer(down, QRectF(0, 0, 100, 100));
    EXPECT_EQ(qAlpha(moved.pixel(10, 40)), 0);
    EXPECT_EQ(moved.pixelColor(10, 60), QColor(Qt::red));
}

TEST_F(RegionArtworkTest, ImageLayerCutsAnOddOverflowEquallyOnBothSides)
{
    // Pictures one pixel wider than the 100 × 50 layer once scaled, with white borders on black:
    // half a pixel of the border is cut on each side, so both edge columns are half white.
    struct Case
    {
        const char *name;
        QSize picture;
        int edge;
    };
    // Both pictures end up 101 × 50. The first has the ratios 100/101 and 1, so it is drawn at
    // full size; the second has 100/202 and 0.5, so it is halved and its border of two pixels
    // shrinks to one.
    const Case cases[] = {{"drawn as it is", {101, 50}, 1}, {"reduced by half", {202, 100}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.picture, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        for (int y = 0; y < picture.height(); ++y) {
            for (int e = 0; e < c.edge; ++e) {
                picture.setPixel(e, y, 0xffffffff);
                picture.setPixel(picture.width() - 1 - e, y, 0xffffffff);
            }
        }
        // The path must differ between the cases, because the layer key holds the path but nothing
        // of the picture's content. With a shared path the second case could be answered with the
        // first case's layer.
        const QString path = m_dir.filePath(QString::fromLatin1(c.name));
        RegionArtwork::cacheImage(path, picture);
        const QImage layer = RegionArtwork::imageLayer(regionWith(path), QRectF(0, 0, 100, 50));
        ASSERT_EQ(layer.size(), QSize(100, 50));
        const int left = qRed(layer.pixel(0, 25));
        const int right = qRed(layer.pixel(99, 25));
        // Half white over black is about 255 / 2. The tolerances leave room for the scaler's
        // rounding, while a cut of a whole pixel on one side would give values near 0 and 255.
        EXPECT_NEAR(left, 128, 4);
        EXPECT_NEAR(right, 128, 4);
        EXPECT_NEAR(left, right, 3);
        EXPECT_EQ(qRed(layer.pixel(50, 25)), 0);
    }
}

TEST_F(RegionArtworkTest, CircularImageLayerIsMasked)
{
    const QString path = writeHalves("square.png", 64, 64);
    const QImage layer = RegionArtwork::imageLayer(regionWith(path, 1, true), QRectF(0, 0, 64, 64));
    // The corner lies outside the inscribed circle. The point (16, 32) is about half a radius from
    // the centre, clear of any smoothed edge.
    EXPECT_EQ(qAlpha(layer.pixel(0, 0)), 0);
    EXPECT_EQ(layer.pixelColor(16, 32), QColor(Qt::red));
}

TEST_F(RegionArtworkTest, LayerCacheHitsOnTheFormattedKey)
{
    const QString path = writeHalves("p.png", 50, 50);
    const QRectF r(0, 0, 40, 30);
    const QImage first = RegionArtwork::imageLayer(regionWith(path, 1.0), r);
    EXPECT_EQ(RegionArtwork::imageLayer(regionWith(path, 1.0), r).cacheKey(), first.cacheKey());
    // 1.0004 is formatted as 1.000 and finds the first layer, whereas 1.001 below gets a key of
    // its own.
    EXPECT_EQ(RegionArtwork::imageLayer(regionWith(path, 1.0004), r).cacheKey(), first.cacheKey());
    EXPECT_NE(RegionArtwork::imageLayer(regionWith(path, 1.001), r).cacheKey(), first.cacheKey());
    EXPECT_NE(RegionArtwork::imageLayer(regionWith(path, 1.0, true), r).cacheKey(),
              first.cacheKey());
    EXPECT_NE(RegionArtwork::imageLayer(regionWith(path, 1.0), QRectF(0, 0, 41, 30)).cacheKey(),
              first.cacheKey());
    // One entry each for the first layer, scale 1.001, the circle and the width of 41; the two
    // hits added nothing.
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 4);
}

TEST_F(RegionArtworkTest, LayerCacheEmptiesWhenFull)
{
    const QString path = writeHalves("p.png", 8, 8);
    // The widths run from 1 up to the limit, so each pass makes a new key and fills one more
    // place.
    for (int i = 0; i < RegionArtwork::layerCacheLimit; ++i) {
        RegionArtwork::imageLayer(regionWith(path), QRectF(0, 0, 1 + i, 4));
    }
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 32);
    // Width 100 was not used in the loop, so this is a miss on a full cache: all 32 entries go and
    // the new one is stored alone.
    RegionArtwork::imageLayer(regionWith(path), QRectF(0, 0, 100, 4));
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 1);
}

TEST_F(RegionArtworkTest, LayerCacheEmptiesBeforeExceedingItsByteBudget)
{
    // A budget of three 100 × 100 layers (40000 bytes each).
    struct BudgetScope
    {
        // The setter returns the budget it replaces. The destructor puts that back even when a
        // failed assertion leaves the test early, so later tests keep the usual budget.
        qsizetype previous = RegionArtwork::setLayerCacheByteBudgetForTesting(120000);
        ~BudgetScope() { RegionArtwork::setLayerCacheByteBudgetForTesting(previous); }
    } budget;
    const QString path = writeHalves("p.png", 8, 8);
    const auto layer = [&](int w, int h, double scale = 1) {
        return RegionArtwork::imageLayer(regionWith(path, scale), QRectF(0, 0, w, h));
    };
    // Three scales give three keys of equal size. Their 3 × 40000 bytes reach the budget exactly,
    // which is still allowed.
    for (const double scale : {1.0, 1.1, 1.2}) {
        layer(100, 100, scale);
    }
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 3);
    EXPECT_EQ(RegionArtwork::layerCacheBytes(), 120000);

    // A layer larger than the whole budget is handed out, not cached, and evicts nothing.
    const QImage huge = layer(200, 200);
    EXPECT_EQ(huge.size(), QSize(200, 200));
    EXPECT_NE(layer(200, 200).cacheKey(), huge.cacheKey());
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 3);

    // One that would go beyond the budget empties the cache first.
    const QImage fourth = layer(100, 100, 1.3);
    EXPECT_EQ(RegionArtwork::layerCacheCount(), 1);
    EXPECT_EQ(RegionArtwork::layerCacheBytes(), 40000);
    EXPECT_EQ(layer(100, 100, 1.3).cacheKey(), fourth.cacheKey());
}

TEST_F(RegionArtworkTest, TileCutsTheCanvasOrUsesTheLayer)
{
    QImage canvas(1512, 932, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    // Green covers exactly the region's pixel rectangle, columns 378 to 1133 and rows 233 to 698.
    // The opposite corners checked below would turn black if the cut were off by one.
    for (int y = 233; y < 699; ++y) {
        for (int x = 378; x < 1134; ++x) {
            canvas.setPixel(x, y, qRgb(0, 255, 0));
        }
    }
    SkinRegion plain = regionWith(QString());
    plain.imagePath.reset();
    const QImage cut = RegionArtwork::tile(plain, canvas, 1512, 932);
    ASSERT_EQ(cut.size(), QSize(756, 466));
    EXPECT_EQ(cut.pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(cut.pixelColor(755, 465), QColor(Qt::green));

    // Reduced to maxSide, then cut to an ellipse.
    plain.isCircle = true;
    // The longer side, 756, becomes 600 and the other follows in proportion: 466 × 600 / 756 is
    // about 369.8, hence 370.
    const QImage oval = RegionArtwork::tile(plain, canvas, 1512, 932, 600);
    ASSERT_EQ(oval.size(), QSize(600, 370));
    EXPECT_EQ(qAlpha(oval.pixel(0, 0)), 0);
    EXPECT_EQ(oval.pixelColor(300, 185), QColor(Qt::green));

    // No canvas and no picture of its own: nothing.
    EXPECT_TRUE(RegionArtwork::tile(plain, QImage(), 1512, 932).isNull());

    // A circular region with its own picture is masked once: the tile is the cached layer.
    const SkinRegion own = regionWith(writeHalves("own.png", 30, 30), 1, true);
    // A second mask would need a modified copy with a new cache key, so the equality below also
    // rules that out. The null canvas shows that the region's own picture is enough.
    const QImage ownTile = RegionArtwork::tile(own, QImage(), 1512, 932);
    EXPECT_EQ(ownTile.cacheKey(),
              RegionArtwork::imageLayer(own, QRectF(RegionArtwork::pixelRect(own, 1512, 932)))
                  .cacheKey());
    EXPECT_EQ(ownTile.size(), QSize(756, 466));
}
