#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

TEST(NumberText, FixedIgnoresTheLocale)
{
    // A decimal-comma locale must not change file contents.
    const char *old = std::setlocale(LC_ALL, nullptr);
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(NumberText::fixed(0.495, 3), QStringLiteral("0.495"));
    EXPECT_EQ(NumberText::fixed(0.4, 2), QStringLiteral("0.40"));
    EXPECT_EQ(NumberText::fixed(1e20, 1), QStringLiteral("100000000000000000000.0"));
    EXPECT_EQ(NumberText::parseDecimal(u"1.5"), 1.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(NumberText, ParseDecimal)
{
    EXPECT_EQ(NumberText::parseDecimal(u"-0.25"), -0.25);
    EXPECT_EQ(NumberText::parseDecimal(u"+2"), 2.0);
    EXPECT_EQ(NumberText::parseDecimal(u"1e2"), 100.0);
    // Out of range reads as strtod reads it: infinity or zero, with the sign.
    EXPECT_EQ(NumberText::parseDecimal(u"1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberText::parseDecimal(u"-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(NumberText::parseDecimal(u"1e-400"), 0.0);
    for (const char16_t *bad : {u"", u" 1", u"1 ", u"abc", u"1,5", u"1.5x", u"+-1"}) {
        EXPECT_FALSE(NumberText::parseDecimal(bad)) << QString::fromUtf16(bad).toStdString();
    }
    EXPECT_EQ(NumberText::parseInteger(u"-3"), -3);
    EXPECT_FALSE(NumberText::parseInteger(u"3.0"));
    EXPECT_FALSE(NumberText::parseInteger(u""));
}
