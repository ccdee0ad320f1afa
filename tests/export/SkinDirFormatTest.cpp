/*
 * Checks the exact bytes written for a skin directory's text files and the choice of keys that can
 * serve as picture file names there. The formatting tests compare whole lines, so padding,
 * decimals and line ends all count. The key tests first go through hand-picked collisions, then
 * through generated lists that are held to general rules: unique, not reserved, already clean and
 * short enough. Keys count as equal when a disk that ignores case and Unicode normalisation would
 * see one file.
 */
#include "export/SkinDirFormat.h"
#include "DecimalCommaLocale.h"

#include "model/SkinRegion.h"

#include <QColor>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Sets every number a region line prints, so the expected text does not depend on SkinRegion's
// defaults.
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

// Expected in front of the region lines even when the list is empty. Comparisons are made on UTF-8
// bytes, so this source must stay UTF-8.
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

// Keys are padded to ten characters and followed by one space: abc gets 7 + 1 spaces. A longer key
// is not cut and keeps just the single space.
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
    // Values outside 0 to 1 pass through unchanged, so a reader of these files can meet -0.100 or
    // an opacity of 1.50. Small values may round away, as 0.0004 does.
    EXPECT_EQ(SkinDirFormat::regionLine(region(QStringLiteral("z"), -0.1, 1.25, 0.0004, 2, 1.5)),
              "z          -0.100 1.250 0.000 2.000 1.50\n");
    // Rounding is printf's on the binary value: 0.0005 lies just above the half, 0.0625 is an
    // exact tie and goes to the even digit.
    EXPECT_EQ(SkinDirFormat::libraryTransformText(0.0005, 0.125, 0.0625), "0.001 0.125 0.062\n");
}

TEST(SkinDirFormat, OneLineFiles)
{
    EXPECT_EQ(SkinDirFormat::opacityText(0.35), "0.35\n");
    // Two upper-case hex digits per channel: 242 is F2, 245 is F5 and 247 is F7.
    EXPECT_EQ(SkinDirFormat::fontColorText(QColor(242, 245, 247)), "#F2F5F7\n");
    EXPECT_EQ(SkinDirFormat::fontColorText(QColor(255, 128, 0)), "#FF8000\n");
    // The arguments are the upper edge and the opacity; the lower edge between them is written as
    // 1.000. The call with 0.52 and 0.5 in the locale test tells the two apart.
    EXPECT_EQ(SkinDirFormat::bgSlotsText(0.64, 1.0),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.640 1.000 1.00\n"));
    EXPECT_EQ(SkinDirFormat::libraryTransformText(1, 0, 0), "1.000 0.000 0.000\n");
}

TEST(SkinDirFormat, DecimalCommaLocaleStillWritesFullStops)
{
    const DecimalCommaLocale locale;
    // Without a locale that really uses the comma, the checks below would pass whatever the
    // formatter did, so the test stops here.
    ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is not installed (locales-all)";

    // 1234.5 is large enough to reveal a thousands separator as well as a decimal comma.
    EXPECT_EQ(SkinDirFormat::regionsText({region(QStringLiteral("k"), 0.5, 0.25, 1234.5, 1, 0.4)}),
              regionsHeaderBytes + "k          0.500 0.250 1234.500 1.000 0.40\n");
    EXPECT_EQ(SkinDirFormat::opacityText(0.35), "0.35\n");
    EXPECT_EQ(SkinDirFormat::bgSlotsText(0.52, 0.5),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.520 1.000 0.50\n"));
    EXPECT_EQ(SkinDirFormat::libraryTransformText(1.5, -0.25, 0.125), "1.500 -0.250 0.125\n");
}

// The list comparison fixes the order too. The key tests below rely on these names being refused
// as they stand.
TEST(SkinDirFormat, ReservedPictureStems)
{
    EXPECT_EQ(SkinDirFormat::reservedPictureStems(),
              QStringList({"deck", "deck_l", "deck_r", "bg_upper", "bg_lower", "bg_library",
                           "background"}));
}

TEST(SkinDirFormat, ExportKeysAreUniqueAndNameNoReservedFile)
{
    // Exactly 60 bytes, so adding _2 means giving up two letters.
    const QString a60(60, QLatin1Char('a'));
    // Also 60 bytes. Cutting it to 58 leaves a trailing underscore, which is dropped as well
    // before _2 is added.
    const QString cutAtUnderscore = QString(57, QLatin1Char('a')) + QStringLiteral("_bb");
    // Each character takes three bytes in UTF-8, 60 in all. Only 19 whole ones, 57 bytes, fit
    // beside the suffix.
    const QString chinese(20, QChar(0x4E2D));
    // Results keep the order of the input. Suffixes count up from 2 and skip names that other
    // entries hold: in x, x, x_2 the second x passes over x_2 and becomes x_3. A lone underscore
    // leaves nothing in front of a suffix, so region takes its place.
    const struct
    {
        QStringList keys;
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{"topbar", "library"}, {"topbar", "library"}},
        {{"a", "a", "a"}, {"a", "a_2", "a_3"}},
        // One file on a case-insensitive disk.
        {{"Logo", "logo"}, {"Logo", "logo_2"}},
        {{"background", "bg_library", "bg_upper", "bg_lower", "deck", "deck_l", "deck_r"},
         {"background_2", "bg_library_2", "bg_upper_2", "bg_lower_2", "deck_2", "deck_l_2",
          "deck_r_2"}},
        {{"BACKGROUND", "Deck_L"}, {"BACKGROUND_2", "Deck_L_2"}},
        // A key that collides with nothing keeps it, even when a suffix would produce it.
        {{"x", "x", "x_2"}, {"x", "x_3", "x_2"}},
        {{"deck", "deck_2", "deck_2"}, {"deck_3", "deck_2", "deck_2_2"}},
        // One file on a normalisation-insensitive disk: é precomposed and e with an accent.
        {{QStringLiteral("\u00e9"), QStringLiteral("e\u0301")},
         {QStringLiteral("\u00e9"), QStringLiteral("e\u0301_2")}},
        // The suffix stays within 60 bytes and never follows an underscore.
        {{a60, a60}, {a60, QString(58, QLatin1Char('a')) + QStringLiteral("_2")}},
        {{cutAtUnderscore, cutAtUnderscore},
         {cutAtUnderscore, QString(57, QLatin1Char('a')) + QStringLiteral("_2")}},
        {{chinese, chinese}, {chinese, QString(19, QChar(0x4E2D)) + QStringLiteral("_2")}},
        {{"_", "_"}, {"_", "region_2"}},
        // Keys are cleaned first.
        {{"a b", "a_b"}, {"a_b", "a_b_2"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SkinDirFormat::exportKeys(c.keys), c.expected) << c.keys.join('|').toStdString();
    }
}

TEST(SkinDirFormat, ExportKeysOfGeneratedDesigns)
{
    // Decomposes before folding case, so a precomposed é and an e with a combining accent compare
    // equal, as do Logo and logo.
    const auto folded = [](const QString &key) {
        return key.normalized(QString::NormalizationForm_D).toCaseFolded();
    };
    QSet<QString> reserved;
    for (const QString &stem : SkinDirFormat::reservedPictureStems()) {
        reserved.insert(folded(stem));
    }
    // Short keys from a small alphabet, so that collisions are frequent.
    const QStringList pieces = {"a",
                                "A",
                                "b",
                                "_",
                                "2",
                                "_2",
                                "deck",
                                "bg_",
                                "background",
                                "library",
                                QString(20, QChar(0x4E2D))};
    // With a fixed seed, and remainders instead of a library distribution, std::mt19937 gives the
    // same lists on every platform, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        QStringList keys;
        // Between 0 and 24 keys, so the empty list is covered too.
        const int count = int(random() % 25);
        for (int i = 0; i < count; ++i) {
            QString key;
            const int length = 1 + int(random() % 4);
            for (int j = 0; j < length; ++j) {
                key += pieces.at(int(random() % pieces.size()));
            }
            // Cleaned here so that the final check can compare a result with its input directly;
            // otherwise cleaning alone could make them differ.
            keys.append(SkinRegion::sanitizeKey(key));
        }
        const QStringList result = SkinDirFormat::exportKeys(keys);
        // Must be fatal, since the loop below uses the result's index to read from keys.
        ASSERT_EQ(result.size(), keys.size());
        EXPECT_EQ(SkinDirFormat::exportKeys(keys), result) << "deterministic";
        QSet<QString> seen;
        for (qsizetype i = 0; i < result.size(); ++i) {
            const QString &key = result.at(i);
            const std::string context = keys.join('|').toStdString() + " -> " + key.toStdString();
            EXPECT_FALSE(reserved.contains(folded(key))) << context;
            EXPECT_FALSE(seen.contains(folded(key))) << context;
            seen.insert(folded(key));
            // Cleaning a finished key again must change nothing, or a suffix has produced a form
            // that sanitizeKey would not keep.
            EXPECT_EQ(SkinRegion::sanitizeKey(key), key) << context;
            EXPECT_LE(key.toUtf8().size(), SkinRegion::maxKeyBytes) << context;
            // The count includes the key itself, so more than one means that another entry shares
            // its file name.
            const bool sharedOrReserved =
                reserved.contains(folded(keys.at(i))) ||
                std::count_if(keys.cbegin(), keys.cend(), [&](const QString &other) {
                    return folded(other) == folded(keys.at(i));
                }) > 1;
            // Only a key with no rival and no reserved name is bound to stay as it is. Among
            // sharers, the checks above ask only that the results differ.
            if (!sharedOrReserved) {
                EXPECT_EQ(key, keys.at(i)) << context;
            }
        }
    }
}
