#include "model/SkinRegion.h"
#include "model/RegionPalette.h"

#include <gtest/gtest.h>

#include <limits>

TEST(SkinRegion, SanitizeKeyCases)
{
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("  my zone/1  "), QStringLiteral("my_zone_1")},
        {QStringLiteral("a ::  b"), QStringLiteral("a_b")},
        {QStringLiteral("a__b"), QStringLiteral("a_b")},
        {QStringLiteral("   "), QStringLiteral("region")},
        {QStringLiteral("back\\slash"), QStringLiteral("back_slash")},
        // Control characters and a leading "#" would corrupt a regions.txt line.
        {QStringLiteral("two\nlines"), QStringLiteral("two_lines")},
        {QStringLiteral("nul\x01x"), QStringLiteral("nul_x")},
        {QStringLiteral("#comment"), QStringLiteral("_comment")},
        {QStringLiteral("a#b"), QStringLiteral("a#b")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SkinRegion::sanitizeKey(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(SkinRegion, SanitizeKeyCutsWholeCharactersAt60Bytes)
{
    EXPECT_EQ(SkinRegion::sanitizeKey(QString(70, QLatin1Char('a'))),
              QString(60, QLatin1Char('a')));
    const QString chinese = QString(21, QChar(0x4E2D));
    EXPECT_EQ(SkinRegion::sanitizeKey(chinese), QString(20, QChar(0x4E2D)));
    // Four-byte characters are never split into half a surrogate pair.
    QString emoji;
    for (int i = 0; i < 16; ++i) {
        emoji += QString::fromUcs4(U"\U0001F3B5");
    }
    const QString cut = SkinRegion::sanitizeKey(emoji);
    EXPECT_EQ(cut.toUtf8().size(), 60);
    EXPECT_FALSE(cut.back().isHighSurrogate());
    // A huge name from a damaged file is cut in one pass, not character by character.
    EXPECT_EQ(SkinRegion::sanitizeKey(QString(4'000'000, QLatin1Char('k'))),
              QString(60, QLatin1Char('k')));
}

TEST(SkinRegion, GridLayout)
{
    for (int n : {0, -2, 1}) {
        const QList<SkinRegion> one = SkinRegion::gridLayout(n);
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one[0].key, QStringLiteral("zone1"));
        EXPECT_DOUBLE_EQ(one[0].w, 0.98);
        EXPECT_DOUBLE_EQ(one[0].h, 0.98);
    }
    const QList<SkinRegion> four = SkinRegion::gridLayout(4);
    ASSERT_EQ(four.size(), 4);
    EXPECT_DOUBLE_EQ(four[3].x, 0.505);
    EXPECT_DOUBLE_EQ(four[3].y, 0.505);
    EXPECT_DOUBLE_EQ(four[3].w, 0.485);
    EXPECT_EQ(four[2].color, paletteColor(2));
    const QList<SkinRegion> five = SkinRegion::gridLayout(5);
    EXPECT_NEAR(five[4].h, 0.32, 1e-12);
    EXPECT_DOUBLE_EQ(five[4].x, 0.01);
    EXPECT_EQ(SkinRegion::gridLayout(std::numeric_limits<int>::max()).size(),
              SkinRegion::maxGridCount);
    const QList<SkinRegion> two = SkinRegion::gridLayout(2);
    EXPECT_DOUBLE_EQ(two[1].w, 0.485);
    EXPECT_DOUBLE_EQ(two[1].h, 0.98);
}

TEST(SkinRegion, DefaultsAndTitles)
{
    const QList<SkinRegion> d = SkinRegion::defaults();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].key, QStringLiteral("topbar"));
    EXPECT_DOUBLE_EQ(d[0].h, 0.065);
    EXPECT_EQ(d[1].title, QStringLiteral("曲库"));
    EXPECT_DOUBLE_EQ(d[1].y, 0.495);
    EXPECT_EQ(SkinRegion::knownTitle(QStringLiteral("topbar")), QStringLiteral("顶栏"));
    EXPECT_FALSE(SkinRegion::knownTitle(QStringLiteral("Topbar")));
    EXPECT_EQ(paletteColor(11), paletteColor(1));
    EXPECT_EQ(regionPalette().size(), 10);
}
