#include "model/SkinRegion.h"
#include "model/RegionPalette.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <random>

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

namespace {

// A text of up to maxUnits UTF-16 units drawn from characters that the cleaning treats
// specially: white space it trims, characters it replaces, multi-byte characters near the byte
// limit, and both halves of a surrogate pair, alone and together.
QString generatedText(std::mt19937 &random, int maxUnits)
{
    static const char16_t units[] = {u'a',   u'Z',   u' ',   u'\t',  u'\n',  u'\r',  0x01,
                                     0x7f,   0x85,   0x9f,   u'/',   u':',   u'\\',  u'_',
                                     u'#',   u'.',   0xA0,   0x3000, 0x2028, 0x4E2D, 0x0301,
                                     0xD83C, 0xDFB5, 0xD800, 0xDC00, 0xFEFF, 0x202F};
    QString text;
    const int length = int(random() % (maxUnits + 1));
    for (int i = 0; i < length; ++i) {
        const char16_t unit = units[random() % std::size(units)];
        if (unit == 0xD83C && random() % 2 == 0) {
            text += QChar(0xD83C);
            text += QChar(0xDFB5); // a whole pair
        } else {
            text += QChar(unit);
        }
    }
    return text;
}

// The UTF-16 units of a text in hexadecimal, for failure messages.
std::string unitsHex(const QString &text)
{
    std::string hex;
    for (const QChar c : text) {
        hex += QString::number(c.unicode(), 16).rightJustified(4, u'0').toStdString() + ' ';
    }
    return hex;
}

} // namespace

TEST(SkinRegion, SanitizeKeyIsIdempotent)
{
    const QString a59(59, QLatin1Char('a'));
    const QString a58(58, QLatin1Char('a'));
    const struct
    {
        QString input;
        QString expected;
    } cases[] = {
        // The 60-byte cut ends in white space that the trim removes.
        {a58 + QStringLiteral("\u00a0b"), a58},
        {QString(57, QLatin1Char('a')) + QStringLiteral("\u3000bc"), QString(57, QLatin1Char('a'))},
        {a59 + QStringLiteral("\u202f"), a59},
        // Half a surrogate pair is no character of a file name.
        {QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a_b")},
        {QChar(0xDC00) + QStringLiteral("x"), QStringLiteral("_x")},
        // Control characters of every kind, line separators included.
        {QStringLiteral("a\u0085b\u009fc\u2028d"), QStringLiteral("a_b_c_d")},
        {QString(QChar(0x7f)), QStringLiteral("_")},
    };
    for (const auto &c : cases) {
        const QString once = SkinRegion::sanitizeKey(c.input);
        EXPECT_EQ(once, c.expected) << c.input.toStdString();
        EXPECT_EQ(SkinRegion::sanitizeKey(once), once) << c.input.toStdString();
    }

    std::mt19937 random(1);
    for (int round = 0; round < 20000; ++round) {
        const QString text = generatedText(random, round % 2 ? 90 : 12);
        const QString once = SkinRegion::sanitizeKey(text);
        ASSERT_EQ(SkinRegion::sanitizeKey(once), once) << unitsHex(text);
        ASSERT_FALSE(once.isEmpty());
        ASSERT_LE(once.toUtf8().size(), SkinRegion::maxKeyBytes);
        // Every character survives a round trip through UTF-8, as a file name does.
        // (A leading byte keeps the decoder from taking a leading U+FEFF for a byte-order mark.)
        ASSERT_EQ(QString::fromUtf8("x" + once.toUtf8()).mid(1), once) << unitsHex(text);
    }
}
