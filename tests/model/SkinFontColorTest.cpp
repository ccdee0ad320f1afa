/*
 * Checks the way between colours and #RRGGBB text, with a fallback for unusable text.
 */
#include "model/SkinFontColor.h"

#include <gtest/gtest.h>

TEST(SkinFontColor, FromHex)
{
    EXPECT_EQ(SkinFontColor::color(QStringLiteral("  #ff8000 ")), QColor(255, 128, 0));
    const QColor fallback(242, 245, 247);
    // An integer parser would accept the sign in "+12345", so that text shows whether real hex
    // digits are required.
    for (const char *bad : {"#FF8000FF", "FF8000", "#GG0000", "#+12345", ""}) {
        EXPECT_EQ(SkinFontColor::color(QString::fromLatin1(bad)), fallback) << bad;
    }
    EXPECT_EQ(SkinFontColor::color(std::nullopt), fallback);
}

TEST(SkinFontColor, ToHex)
{
    EXPECT_EQ(SkinFontColor::hex(Qt::white), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(SkinFontColor::hex(QColor::fromRgbF(0.5f, 0, 0)).left(3), QStringLiteral("#80"));
    // A channel above 1 has to come out as FF.
    EXPECT_EQ(SkinFontColor::hex(QColor::fromRgbF(1.5f, 0, 0, 1)).left(3), QStringLiteral("#FF"));
    EXPECT_EQ(SkinFontColor::hex(SkinFontColor::defaultColor()), QStringLiteral("#F2F5F7"));
}
