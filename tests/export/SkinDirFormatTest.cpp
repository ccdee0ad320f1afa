#include "export/SkinDirFormat.h"
#include "DecimalCommaLocale.h"

#include "model/SkinRegion.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

SkinRegion region(const QString &key, double x, double y, double w, double h, double opacity)
{
    SkinRegion r;
    r.key = key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.opacity = opacity;
    return r;
}

const QByteArray regionsHeaderBytes =
    QByteArray("# 分区皮肤：名称 x y w h [不透明度]    (x/y/w/h 为窗口宽高的比例 0~1)\n"
               "# 图片放同目录：<名称>.png\n");

} // namespace

TEST(SkinDirFormat, RegionsTextOfTheBuiltInRegions)
{
    EXPECT_EQ(SkinDirFormat::regionsText(SkinRegion::defaults()),
              regionsHeaderBytes + "topbar     0.000 0.000 1.000 0.065 0.55\n"
                                   "library    0.000 0.495 1.000 0.505 0.40\n");
    EXPECT_EQ(SkinDirFormat::regionsText({}), regionsHeaderBytes);
}

TEST(SkinDirFormat, RegionLinePadsKeysByCharacters)
{
    struct Case
    {
        QString key;
        QByteArray expected;
    };
    const Case cases[] = {
        {QStringLiteral("abcdefghij"), "abcdefghij 0.500 0.250 0.125 1.000 0.35\n"},
        {QStringLiteral("abc"), "abc        0.500 0.250 0.125 1.000 0.35\n"},
        {QStringLiteral("a_long_key_x"), "a_long_key_x 0.500 0.250 0.125 1.000 0.35\n"},
        // Three Chinese characters are three characters, whatever their UTF-8 length.
        {QStringLiteral("顶栏区"), QByteArray("顶栏区") + "        0.500 0.250 0.125 1.000 0.35\n"},
        // An emoji (two UTF-16 units) and a letter with a combining accent are one each.
        {QStringLiteral("\U0001F3A7x"),
         QByteArray("\xF0\x9F\x8E\xA7x") + "         0.500 0.250 0.125 1.000 0.35\n"},
        {QStringLiteral("e\u0301"),
         QByteArray("e\xCC\x81") + "          0.500 0.250 0.125 1.000 0.35\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SkinDirFormat::regionLine(region(c.key, 0.5, 0.25, 0.125, 1.0, 0.35)), c.expected)
            << c.key.toStdString();
    }
}

TEST(SkinDirFormat, NumbersAreWrittenAsHeldWithoutClamping)
{
    EXPECT_EQ(SkinDirFormat::regionLine(region(QStringLiteral("z"), -0.1, 1.25, 0.0004, 2, 1.5)),
              "z          -0.100 1.250 0.000 2.000 1.50\n");
    // Rounding is printf's on the binary value: 0.0005 lies just above the half, 0.0625 is an
    // exact tie and goes to the even digit.
    EXPECT_EQ(SkinDirFormat::libraryTransformText(0.0005, 0.125, 0.0625), "0.001 0.125 0.062\n");
}

TEST(SkinDirFormat, OneLineFiles)
{
    EXPECT_EQ(SkinDirFormat::opacityText(0.35), "0.35\n");
    EXPECT_EQ(SkinDirFormat::fontColorText(QColor(242, 245, 247)), "#F2F5F7\n");
    EXPECT_EQ(SkinDirFormat::fontColorText(QColor(255, 128, 0)), "#FF8000\n");
    EXPECT_EQ(SkinDirFormat::bgSlotsText(0.64, 1.0),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.640 1.000 1.00\n"));
    EXPECT_EQ(SkinDirFormat::libraryTransformText(1, 0, 0), "1.000 0.000 0.000\n");
}

TEST(SkinDirFormat, DecimalCommaLocaleStillWritesFullStops)
{
    const DecimalCommaLocale locale;
    ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is not installed (locales-all)";

    EXPECT_EQ(SkinDirFormat::regionsText({region(QStringLiteral("k"), 0.5, 0.25, 1234.5, 1, 0.4)}),
              regionsHeaderBytes + "k          0.500 0.250 1234.500 1.000 0.40\n");
    EXPECT_EQ(SkinDirFormat::opacityText(0.35), "0.35\n");
    EXPECT_EQ(SkinDirFormat::bgSlotsText(0.52, 0.5),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.520 1.000 0.50\n"));
    EXPECT_EQ(SkinDirFormat::libraryTransformText(1.5, -0.25, 0.125), "1.500 -0.250 0.125\n");
}
