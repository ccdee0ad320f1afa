/*
 * Checks that numbers turn into text and back the same way under any locale, and that text which
 * is not wholly a number gives an empty optional instead of a partial value. Tables pin down the
 * edge cases, while the last test takes strtod as the reference for thousands of generated
 * numbers. strtod follows the process locale, so the one test that changes it has to put it back.
 */
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

TEST(NumberText, FixedIgnoresTheLocale)
{
    // A decimal-comma locale must not change file contents.
    const char *old = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer into storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = old ? old : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(NumberText::fixed(0.495, 3), QStringLiteral("0.495"));
    EXPECT_EQ(NumberText::fixed(0.4, 2), QStringLiteral("0.40"));
    // 1e20 is exactly representable as a double, so every digit is determined and none may give
    // way to an exponent.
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
    // strtod alone would skip the blank in " 1" and read "1.5x" as 1.5. parseDecimal has to use
    // the whole text or return nothing.
    for (const char16_t *bad : {u"", u" 1", u"1 ", u"abc", u"1,5", u"1.5x", u"+-1"}) {
        EXPECT_FALSE(NumberText::parseDecimal(bad)) << QString::fromUtf16(bad).toStdString();
    }
    EXPECT_EQ(NumberText::parseInteger(u"-3"), -3);
    EXPECT_FALSE(NumberText::parseInteger(u"3.0"));
    EXPECT_FALSE(NumberText::parseInteger(u""));
}

TEST(NumberText, ParseDecimalReadsEveryLengthAlike)
{
    // Repeats only the first character of the piece, whatever its length.
    const auto repeated = [](const char *piece, int n) { return QString(n, QLatin1Char(*piece)); };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        QString text;
        std::optional<double> expected;
    };
    std::vector<Case> cases = {
        // Far below the smallest double without an exponent: about 0, not infinity.
        {"0." + repeated("0", 400) + "1", 0.0},
        {"-0." + repeated("0", 800) + "1", -0.0},
        {"0." + repeated("0", 300) + "1", 1e-301},
        // Long integers, within and beyond the range of double.
        {"1" + repeated("0", 300), 1e300},
        {"1" + repeated("0", 400), inf},
        {"-1" + repeated("0", 400), -inf},
        {repeated("0", 500) + "1.5", 1.5},
        // Many digits after the point are rounded, not cut.
        {"0.5" + repeated("0", 1000) + "1", 0.5},
        {"0." + repeated("3", 500), 1.0 / 3.0},
        // An exponent that undoes the zeros, and one that adds to them.
        {"0." + repeated("0", 400) + "1e400", 0.1},
        {"1" + repeated("0", 400) + "e-400", 1.0},
        {"0." + repeated("0", 200) + "1e-200", 0.0},
        {"1e99999999999999999999999", inf},
        {"1e-99999999999999999999999", 0.0},
        {"0e99999", 0.0},
        // A well-formed number stays one at every length; a malformed one stays none.
        {repeated("1", 500) + "x", std::nullopt},
        {"1." + repeated("0", 500) + ".5", std::nullopt},
        {" " + repeated("1", 100), std::nullopt},
    };
    // Lengths around 64 and 400 characters, whatever size a buffer might have.
    for (const int length : {62, 63, 64, 65, 66, 398, 399, 400, 401, 402}) {
        // The text is "0.", length - 3 zeros and a 5, so the 5 stands in decimal place length - 2.
        // Length 62 has 59 zeros and means 5e-60; from length 398 on, both the power and the
        // parsed value underflow to 0.
        cases.push_back(
            {"0." + repeated("0", length - 3) + "5", 5 * std::pow(10.0, -(length - 2))});
        cases.push_back({"0.25" + repeated("0", length - 4), 0.25});
        cases.push_back({"+" + repeated("0", length - 2) + "7", 7.0});
    }
    for (const Case &c : cases) {
        const std::optional<double> value = NumberText::parseDecimal(c.text);
        // Stops the test on a mismatch, because the lines below dereference the value whenever one
        // is expected.
        ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.text.size() << " characters";
        if (c.expected) {
            // Allows a few units in the last place, since the expected values built with std::pow
            // may themselves be slightly off.
            EXPECT_DOUBLE_EQ(*value, *c.expected) << c.text.left(80).toStdString();
            // -0.0 and 0.0 compare equal, so a lost minus sign would show only here.
            EXPECT_EQ(std::signbit(*value), std::signbit(*c.expected)) << c.text.size();
        }
    }
}

TEST(NumberText, ParseFiniteDecimal)
{
    const struct
    {
        const char16_t *text;
        std::optional<double> expected;
    } cases[] = {
        {u"0.5", 0.5},          {u"1e400", std::nullopt}, {u"-1e400", std::nullopt},
        {u"inf", std::nullopt}, {u"nan", std::nullopt},   {u"1e-400", 0.0},
        {u"x", std::nullopt},
    };
    for (const auto &c : cases) {
        // Compares whole optionals: overflow must give none, while underflow as in 1e-400 is still
        // a finite 0.
        EXPECT_EQ(NumberText::parseFiniteDecimal(c.text), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(NumberText, ParseDecimalAgreesWithStrtodOnGeneratedNumbers)
{
    // Decimal numbers of every length, with long runs of zeros, in the C locale.
    std::mt19937 random(3);
    // Pieces of up to 9 digits make long texts quickly: at most 39 * 9 = 351 digits before the
    // point and 80 * 9 = 720 after it, more than double's range and precision can hold.
    const char *digits[] = {"0", "00000000", "1", "5", "9", "123456789"};
    for (int round = 0; round < 5000; ++round) {
        std::string text = random() % 3 == 0 ? "-" : "";
        const int integerPieces = int(random() % 40);
        for (int i = 0; i < integerPieces; ++i) {
            text += digits[random() % std::size(digits)];
        }
        // Without a piece before the point the text could be empty or start with ".", so a zero
        // stands in.
        if (integerPieces == 0) {
            text += '0';
        }
        if (random() % 2 == 0) {
            text += '.';
            const int fractionPieces = 1 + int(random() % 80);
            for (int i = 0; i < fractionPieces; ++i) {
                text += digits[random() % std::size(digits)];
            }
        }
        if (random() % 4 == 0) {
            // The exponent runs from -700 to 699, far enough to reach infinity and zero, or to
            // cancel a long run of zeros.
            text += 'e' + std::to_string(int(random() % 1400) - 700);
        }
        const std::optional<double> value = NumberText::parseDecimal(QString::fromStdString(text));
        ASSERT_TRUE(value) << text;
        const double expected = std::strtod(text.c_str(), nullptr);
        // Exact equality, with no tolerance: both sides must round to the same double.
        EXPECT_EQ(*value, expected) << text;
        EXPECT_EQ(std::signbit(*value), std::signbit(expected)) << text;
    }
}
