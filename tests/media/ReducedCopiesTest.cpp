/*
 * Checks a picture kept together with smaller copies, each level half the size of the one before.
 * levelSize, deepestLevel and levelFor are pure arithmetic; copyFor picks a level for a drawn
 * size, and copy makes that level when first asked and keeps it. count, bytes, has and nearestMade
 * report what has been made so far. Equal cache keys show that two images share the same pixels,
 * which is how the tests tell a kept copy from one made again.
 */
#include "FineDetail.h"

#include "media/ReducedCopies.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>

using FineDetail::middleRows;
using FineDetail::Spread;
using FineDetail::stripes;

TEST(ReducedCopies, LevelsHalveEachSideRoundedAndStopAtOnePixel)
{
    // Sizes are worked out from the picture and not from the level above: 1513 / 4 = 378.25 gives
    // 378, whereas halving the rounded 757 would give 379. A side does not fall below one pixel,
    // so 3 / 4 stays 1.
    const struct
    {
        QSize picture;
        int level;
        QSize size;
    } cases[] = {{{4032, 3024}, 0, {4032, 3024}}, {{4032, 3024}, 1, {2016, 1512}},
                 {{4032, 3024}, 3, {504, 378}},   {{1513, 1001}, 1, {757, 501}},
                 {{1513, 1001}, 2, {378, 250}},   {{1513, 3}, 2, {378, 1}},
                 {{4032, 3024}, 12, {1, 1}}};
    for (const auto &c : cases) {
        EXPECT_EQ(ReducedCopies::levelSize(c.picture, c.level), c.size)
            << c.picture.width() << " level " << c.level;
    }
    // At level 11 the width is 4032 / 2048, rounded to 2, so level 12 is the first with both sides
    // at one pixel.
    EXPECT_EQ(ReducedCopies::deepestLevel(QSize(4032, 3024)), 12);
    EXPECT_EQ(ReducedCopies::deepestLevel(QSize(2, 1)), 1);
    EXPECT_EQ(ReducedCopies::deepestLevel(QSize(1, 1)), 0);
}

TEST(ReducedCopies, TheLevelChosenIsTheSmallestCopyNotEnlargedByAPixel)
{
    // A copy may fall short of the drawn size by less than one pixel. For a width of 1009.5 level
    // 2 has 1008, which is 1.5 short, so level 1 is taken; for 378.6 the 378 of level 2 is 0.6
    // short and will do. Drawn at 10 × 400, level 3 of the narrow picture is 13 × 500, while level
    // 4 would have just 250 rows. An empty drawn size gives level 0, so it asks for no copy.
    const struct
    {
        QSize picture;
        QSizeF drawn;
        int level;
    } cases[] = {
        {{4032, 3024}, {6000, 4500}, 0},     // enlarged
        {{4032, 3024}, {4032, 3024}, 0},     // its own size
        {{4032, 3024}, {2500, 1875}, 0},     // less than 2 to 1
        {{4032, 3024}, {2017, 1512.75}, 0},  // level 1 would be enlarged by a pixel
        {{4032, 3024}, {2016.5, 1512.4}, 1}, // ... by less than one
        {{4032, 3024}, {2016, 1512}, 1},
        {{4032, 3024}, {1008, 756}, 2},
        {{4032, 3024}, {1009.5, 757}, 1},
        {{4032, 3024}, {300, 225}, 3},
        {{4032, 3024}, {1, 1}, 12},
        {{4032, 3024}, {0.2, 0.2}, 12},
        {{4032, 3024}, {0, 0}, 0},
        {{1513, 1001}, {378.6, 250.2}, 2},
        {{1513, 1001}, {379.5, 251}, 1},
        {{100, 4000}, {10, 400}, 3}, // the side drawn relatively largest decides
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReducedCopies::levelFor(c.picture, c.drawn), c.level)
            << c.picture.width() << "x" << c.picture.height() << " drawn " << c.drawn.width() << "x"
            << c.drawn.height();
    }
}

TEST(ReducedCopies, NoDrawFromTheChosenCopyReducesByTwoToOneOrMore)
{
    for (const QSize picture : {QSize(4032, 3024), QSize(1513, 1001), QSize(3025, 2017)}) {
        // Steps of 1.3 percent from one pixel to beyond full size pass closely by the width at
        // which each level changes.
        for (double width = 1; width < picture.width() * 1.2; width *= 1.013) {
            const QSizeF drawn(width, width * picture.height() / picture.width());
            const int level = ReducedCopies::levelFor(picture, drawn);
            const QSize copy = ReducedCopies::levelSize(picture, level);
            SCOPED_TRACE(QStringLiteral("%1 drawn %2 level %3")
                             .arg(picture.width())
                             .arg(width)
                             .arg(level)
                             .toStdString());
            if (width <= picture.width()) {
                // The copy may be up to a pixel smaller than what is drawn, the same allowance as
                // in the table of the test above.
                EXPECT_GT(copy.width(), drawn.width() - 1);
                EXPECT_GT(copy.height(), drawn.height() - 1);
            } else {
                EXPECT_EQ(level, 0);
            }
            if (drawn.width() >= 1 && level > 0) {
                // At twice the drawn width or more, the next level would still have been large
                // enough and should have been chosen.
                EXPECT_LT(copy.width() / drawn.width(), 2.0);
            }
        }
    }
}

TEST(ReducedCopies, EachLevelIsMadeOnceWhenFirstAskedForAndCounted)
{
    ReducedCopies copies(stripes(400, 300));
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(copies.bytes(), 0);
    EXPECT_TRUE(copies.has(0));
    // Level 0 counts as present from the start although count() is 0, because it needs no copy.
    EXPECT_FALSE(copies.has(2));
    // Level 0 is the picture itself, never a copy.
    EXPECT_EQ(copies.copy(0).cacheKey(), copies.picture().cacheKey());
    EXPECT_EQ(copies.copyFor(QSizeF(500, 400)).cacheKey(), copies.picture().cacheKey());
    EXPECT_EQ(copies.count(), 0);

    // 400 / 4 = 100, so this is level 2. It is made without leaving level 1 behind, as has(1)
    // shows.
    const QImage quarter = copies.copyFor(QSizeF(100, 75));
    EXPECT_EQ(quarter.size(), QSize(100, 75));
    EXPECT_EQ(quarter.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(copies.count(), 1);
    EXPECT_TRUE(copies.has(2));
    EXPECT_FALSE(copies.has(1));
    // Asked for again, the same copy, not a second one.
    EXPECT_EQ(copies.copy(2).cacheKey(), quarter.cacheKey());
    // Level 3 would be 50 × 38, too small for 90 × 70, so level 2 serves again.
    EXPECT_EQ(copies.copyFor(QSizeF(90, 70)).cacheKey(), quarter.cacheKey());
    EXPECT_EQ(copies.count(), 1);
    EXPECT_EQ(copies.bytes(), quarter.sizeInBytes());

    const QImage half = copies.copy(1);
    EXPECT_EQ(half.size(), QSize(200, 150));
    EXPECT_EQ(copies.count(), 2);
    EXPECT_EQ(copies.bytes(), quarter.sizeInBytes() + half.sizeInBytes());
    // Beyond the last level the last one.
    EXPECT_EQ(copies.copy(40).size(), QSize(1, 1));
    EXPECT_EQ(copies.count(), 3);

    // The nearest of the levels made, the finer one of two as near.
    EXPECT_EQ(copies.nearestMade(2), 2);
    EXPECT_EQ(copies.nearestMade(3), 2);
    EXPECT_EQ(copies.nearestMade(5), 2);
    EXPECT_EQ(copies.nearestMade(7), 9);
    EXPECT_EQ(copies.nearestMade(12), 9);

    // A copy of the value shares what is made; what it makes later is its own.
    ReducedCopies shared = copies;
    EXPECT_EQ(shared.copy(2).cacheKey(), quarter.cacheKey());
    shared.copy(3);
    EXPECT_EQ(shared.count(), 4);
    EXPECT_EQ(shared.nearestMade(6), 3); // 3 and 9 are as near
    // Making level 3 in the copied value must not show up in the one it was copied from.
    EXPECT_EQ(copies.count(), 3);

    ReducedCopies none;
    EXPECT_TRUE(none.isNull());
    // Without a picture there is nothing to reduce: the request gives a null image and is not
    // counted.
    EXPECT_TRUE(none.copy(3).isNull());
    EXPECT_EQ(none.count(), 0);
}

TEST(ReducedCopies, CopiesOfOnePixelStripesAreEvenGreyWithoutMoire)
{
    // 1513 and 3025 are odd, so their first copy is rounded up and the reduction is slightly less
    // than 2 to 1, where stripes can drift into bands. Of the 96 rows 6 remain at level 4, enough
    // to have middle rows.
    for (const int width : {1513, 3025, 4032}) {
        ReducedCopies copies(stripes(width, 96));
        for (int level = 1; level <= 4; ++level) {
            SCOPED_TRACE(QStringLiteral("%1 level %2").arg(width).arg(level).toStdString());
            const QImage copy = copies.copy(level);
            ASSERT_EQ(copy.size(), ReducedCopies::levelSize(QSize(width, 96), level));
            const Spread spread = middleRows(copy);
            // In gamma space, as the rest of the drawing.
            EXPECT_NEAR(spread.mean, 127.5, 2);
            // An absolute bound, with no comparison to another scaler: the reduction is close to 2
            // to 1 or stronger at each of these levels.
            EXPECT_LT(spread.deviation, 2);
        }
    }
}
