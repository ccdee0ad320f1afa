/*
 * Pins down the two line formats of a skin folder, regions and partitions, and the readers built
 * on them. The parse functions take bytes and the read functions take a path; where a test feeds
 * both the same text, the two routes must agree. A line that does not parse is dropped by itself,
 * but region text that is not UTF-8 or a regions file over the size bound gives an empty result as
 * a whole. The region list types also tell how many valid lines lay past maxRegions, while
 * countContentLines counts lines without judging them.
 */
#include "store/RegionLines.h"
#include "store/SkinSlots.h"

#include "TempHome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The default opacity of 1 matches what the parser gives a line without a usable sixth field.
RegionLine line(const QString &key, double x, double y, double w, double h, double opacity = 1)
{
    return RegionLine{key, x, y, w, h, opacity};
}

} // namespace

TEST(RegionLinesTest, RegionLineGrammar)
{
    struct Case
    {
        QByteArray text;
        std::optional<RegionLine> expected;
    };
    // A line needs a key and four finite numbers, split by runs of spaces and tabs. The sixth
    // field is optional and turns into 1 when it is no finite number, and later fields are
    // ignored. Texts with a NUL byte carry an explicit length, 10 and 11, because construction
    // from a plain C string would stop at the NUL.
    const QList<Case> cases = {
        {"topbar 0.000 0.000 1.000 0.065 0.55", line("topbar", 0, 0, 1, 0.065, 0.55)},
        {"a 0.1 0.2 0.3 0.4", line("a", 0.1, 0.2, 0.3, 0.4, 1.0)},
        {"a 0.1 0.2 0.3 0.4 abc", line("a", 0.1, 0.2, 0.3, 0.4, 1.0)},
        {"a 0.1 0.2 0.3 0.4 0.5 extra 9", line("a", 0.1, 0.2, 0.3, 0.4, 0.5)},
        {" \t a\t\t0.1   0.2 \t0.3 0.4\t0.5 \t", line("a", 0.1, 0.2, 0.3, 0.4, 0.5)},
        {"a -1 +2 1e-1 3", line("a", -1, 2, 0.1, 3)},
        {"曲库 0 0 1 1", line("曲库", 0, 0, 1, 1)},
        {"a 0.1 0.2 0.3", std::nullopt},
        {"a 0.1 0.2 0.3 0.4x", std::nullopt},
        {"a 0.1 0.2 0,3 0.4", std::nullopt},
        {"a nan 0 1 1", std::nullopt},
        {"a 0 inf 1 1", std::nullopt},
        {"a 0 0 1e999 1", std::nullopt},
        {"a 0 0 1 1 nan", line("a", 0, 0, 1, 1, 1.0)},
        {"# a 0 0 1 1", std::nullopt},
        {"  #a 0 0 1 1", std::nullopt},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        // A NUL byte is an ordinary character: it spoils a number, and stays inside a key.
        {QByteArray("a 0 0\0 1 1", 10), std::nullopt},
        {QByteArray("a\0b 0 0 1 1", 11), line(QString::fromUtf8("a\0b", 3), 0, 0, 1, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<RegionLine> lines = RegionLines::parseRegions(c.text);
        if (c.expected) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0], *c.expected);
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST(RegionLinesTest, FileKeepsOrderAndSkipsWhatDoesNotParse)
{
    const QByteArray text = "# 分区皮肤：名称 x y w h [不透明度]\n"
                            "# 图片放同目录：<名称>.png\n"
                            "\n\n"
                            "zone2 0.5 0.5 0.2 0.2 0.3\n"
                            "broken 1 2\n"
                            "zone1 0.1 0.1 0.2 0.2\n"
                            "last 0 0 1 1"; // no final line feed
    // zone2 stays before zone1, so the order is that of the text and not of the keys.
    EXPECT_EQ(RegionLines::parseRegions(text),
              (QList<RegionLine>{line("zone2", 0.5, 0.5, 0.2, 0.2, 0.3),
                                 line("zone1", 0.1, 0.1, 0.2, 0.2), line("last", 0, 0, 1, 1)}));
    // Not UTF-8: the file cannot be read as text, so it gives nothing.
    EXPECT_TRUE(RegionLines::parseRegions("a 0 0 1 1\n\xff\xfe 0 0 1 1\n").isEmpty());
}

TEST(RegionLinesTest, UnreadableOrOversizedFilesGiveNothing)
{
    QTemporaryDir dir;
    EXPECT_TRUE(SkinSlots::parseRegionLines(dir.filePath("missing.txt")).isEmpty());
    EXPECT_TRUE(SkinSlots::parseRegionLines(dir.path()).isEmpty());

    const QString good = writeTestFile(dir.filePath("regions.txt"), "a 0 0 1 1\n");
    EXPECT_EQ(SkinSlots::parseRegionLines(good).size(), 1);

    // Larger than the bound (sparse, so nothing is written): refused without being read.
    QFile huge(dir.filePath("huge.txt"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The content starts with a valid line, so an empty result comes from the size and not from a
    // lack of regions.
    huge.write("a 0 0 1 1\n");
    ASSERT_TRUE(huge.resize(RegionLines::maxFileBytes + 1));
    huge.close();
    EXPECT_TRUE(SkinSlots::parseRegionLines(huge.fileName()).isEmpty());
}

TEST(RegionLinesTest, PartitionLineGrammar)
{
    struct Case
    {
        QByteArray text;
        std::optional<PartitionLine> expected;
    };
    // Fields are the name, a start that is not looked at (an x passes), the end and the opacity:
    // "upper 0.000 0.380 0.90" gives 0.38 and 0.9. The end must be a finite number. The opacity
    // field must be there, unlike in a region line, but becomes 1 when unreadable. Only spaces
    // separate fields here, so the line written with tabs gives nothing.
    const QList<Case> cases = {
        {"upper 0.000 0.380 0.90", PartitionLine{"upper", 0.38, 0.9}},
        {"  library   0.640 1.000 0.50  ", PartitionLine{"library", 1.0, 0.5}},
        {"lower x 0.5 0.7 extra", PartitionLine{"lower", 0.5, 0.7}},
        {"lower 0 0.5 abc", PartitionLine{"lower", 0.5, 1.0}},
        {"lower 0 0.5 nan", PartitionLine{"lower", 0.5, 1.0}},
        // Absurd numbers are kept as they stand; only non-finite ones are not numbers.
        {"lower 0 1e308 -3", PartitionLine{"lower", 1e308, -3}},
        {"upper 0 -0.5 2", PartitionLine{"upper", -0.5, 2}},
        {"upper 0 nan 0.5", std::nullopt},
        {"upper 0 inf 0.5", std::nullopt},
        {"upper 0 0.5", std::nullopt},
        {"upper 0 abc 0.5", std::nullopt},
        {"library\t0.640\t1.000\t0.50", std::nullopt},
        {"# library 0 1 1", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QList<PartitionLine> lines = RegionLines::parsePartitions(c.text);
        if (c.expected) {
            ASSERT_EQ(lines.size(), 1);
            EXPECT_EQ(lines[0], *c.expected);
        } else {
            EXPECT_TRUE(lines.isEmpty());
        }
    }
}

TEST(RegionLinesTest, LineEndsAreLineFeedsWithOrWithoutCarriageReturn)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QList<RegionLine> regions;
        // Lines that are neither blank nor comments.
        int contentLines;
    };
    // The two expectations can differ: with a lone CR in a number the line gives no region, as
    // "1\r0.5" is no number, yet it counts as one content line. A CR before the line feed or at
    // the very end of the text is removed.
    const QList<Case> cases = {
        {"LF",
         "# c\na 0 0 1 1 0.5\nb 0 0 1 1\n",
         {line("a", 0, 0, 1, 1, 0.5), line("b", 0, 0, 1, 1)},
         2},
        {"CRLF",
         "# c\r\na 0 0 1 1 0.5\r\n\r\nb 0 0 1 1\r\n",
         {line("a", 0, 0, 1, 1, 0.5), line("b", 0, 0, 1, 1)},
         2},
        {"mixed",
         "a 0 0 1 1 0.5\r\nb 0 0 1 1 0.25\n\r\nc 0 0 1 1\r\n",
         {line("a", 0, 0, 1, 1, 0.5), line("b", 0, 0, 1, 1, 0.25), line("c", 0, 0, 1, 1)},
         3},
        // A carriage return that does not end a line is an ordinary character.
        {"lone CR in a number", "a 0 0 1 1\r0.5\r\n", {}, 1},
        {"lone CR in a key", "a\rb 0 0 1 1 0.5\n", {line("a\rb", 0, 0, 1, 1, 0.5)}, 1},
        {"last line without line feed",
         "a 0 0 1 1 0.5\r\nb 0 0 1 1 0.25",
         {line("a", 0, 0, 1, 1, 0.5), line("b", 0, 0, 1, 1, 0.25)},
         2},
        {"last line ends in CR",
         "a 0 0 1 1 0.5\r\nb 0 0 1 1 0.25\r",
         {line("a", 0, 0, 1, 1, 0.5), line("b", 0, 0, 1, 1, 0.25)},
         2},
        {"blank CRLF lines only", "\r\n \r\n\t\r\n", {}, 0},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionLines::parseRegions(c.text), c.regions);
        const QString path = writeTestFile(dir.filePath("regions.txt"), c.text);
        EXPECT_EQ(RegionLines::readRegions(path), c.regions);
        EXPECT_EQ(SkinSlots::parseRegionLines(path), c.regions);
        EXPECT_EQ(RegionLines::countContentLines(path), c.contentLines);
    }
}

TEST(RegionLinesTest, PartitionLinesEndAtLineFeedsWithOrWithoutCarriageReturn)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QList<PartitionLine> expected;
    };
    const PartitionLine upper{"upper", 0.38, 0.9};
    const PartitionLine library{"library", 1.0, 0.5};
    // With a lone CR the opacity field is "0.90\r1", which is no number, so the line keeps its end
    // of 0.38 and gets opacity 1.
    const QList<Case> cases = {
        {"LF", "upper 0 0.38 0.90\nlibrary 0.64 1 0.5\n", {upper, library}},
        {"CRLF", "upper 0 0.38 0.90\r\nlibrary 0.64 1 0.5\r\n", {upper, library}},
        {"mixed", "upper 0 0.38 0.90\r\n\nlibrary 0.64 1 0.5\n", {upper, library}},
        {"lone CR in the opacity", "upper 0 0.38 0.90\r1\n", {PartitionLine{"upper", 0.38, 1.0}}},
        {"last line without line feed",
         "upper 0 0.38 0.90\r\nlibrary 0.64 1 0.5",
         {upper, library}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegionLines::parsePartitions(c.text), c.expected);
        const QString path = writeTestFile(dir.filePath("bg_slots.txt"), c.text);
        EXPECT_EQ(RegionLines::readPartitions(path), c.expected);
    }
}

TEST(RegionLinesTest, ReadingKeepsTheFirstRegionsAndOnlyCountsTheRest)
{
    // More lines than the bound, with blank, comment and broken lines among them; the file is
    // larger than one read piece, and a two-byte key falls across piece boundaries somewhere.
    const int total = 20000;
    QByteArray text = "# 分区皮肤\r\n";
    QList<RegionLine> expected;
    for (int i = 0; i < total; ++i) {
        // Each of the two leading characters takes three bytes in UTF-8, so a piece boundary can
        // fall inside a character as well as between two.
        const QString key = QStringLiteral("曲库%1").arg(i);
        text += key.toUtf8() + " 0.1 0.2 0.3 0.4 0.5\r\n";
        // True for 20 values of i, from 0 to 19000; each adds one broken, one blank and one
        // comment line.
        if (i % 1000 == 0) {
            text += "broken 1 2\n\n# note\n";
        }
        if (expected.size() < RegionLines::maxRegions) {
            expected.append(line(key, 0.1, 0.2, 0.3, 0.4, 0.5));
        }
    }
    // Holds with room to spare: from i = 10000 on a line has 33 bytes, and those 10000 lines alone
    // make 330,000 bytes against 262,144.
    ASSERT_GT(text.size(), 256 * 1024);

    const RegionLineList fromBytes = RegionLines::parseRegionList(text);
    EXPECT_EQ(fromBytes.lines, expected);
    // The broken lines are not part of the omitted count, which covers only lines that parse.
    EXPECT_EQ(fromBytes.omitted, total - RegionLines::maxRegions);

    QTemporaryDir dir;
    const QString path = writeTestFile(dir.filePath("regions.txt"), text);
    EXPECT_EQ(RegionLines::readRegionList(path), fromBytes);
    EXPECT_EQ(RegionLines::readRegions(path), expected);
    // The launcher's count sees every content line, the broken ones too.
    EXPECT_EQ(RegionLines::countContentLines(path), total + total / 1000);

    // A byte that is not UTF-8 after the bound still makes the file unreadable as a whole.
    text += "\xff 0 0 1 1\n";
    // The valid lines before the bad byte are given up too, along with their omitted count.
    EXPECT_EQ(RegionLines::parseRegionList(text), RegionLineList());
    EXPECT_EQ(RegionLines::readRegionList(writeTestFile(path, text)), RegionLineList());
}

TEST(RegionLinesTest, NumberFieldsReadAlikeAtEveryLength)
{
    // The same numbers written short and padded with zeros (between head and tail) to lengths
    // around any buffer size.
    const struct
    {
        QString head;
        QString tail;
        std::optional<double> expected;
    } numbers[] = {
        {"", "0.5", 0.5},
        {"1e-", "400", 0.0}, // below the smallest double: about 0
        {"1e", "400", std::nullopt},
        {"-", "2", -2.0},
    };
    for (const auto &number : numbers) {
        EXPECT_EQ(RegionLines::finiteNumber(number.head + number.tail), number.expected)
            << (number.head + number.tail).toStdString();
        // Zeros fill up to the given length without changing the value: for "1e-" and "400" at 62,
        // 56 zeros go in between. At each of these lengths an exponent too small must give 0 and
        // one too large no number.
        for (const int length : {62, 63, 64, 65, 66, 400}) {
            const QString padded =
                number.head +
                QString(length - number.head.size() - number.tail.size(), QLatin1Char('0')) +
                number.tail;
            EXPECT_EQ(RegionLines::finiteNumber(padded), number.expected) << padded.toStdString();
        }
    }
    // A decimal far below the smallest double, without an exponent.
    const QString tiny = "0." + QString(400, QLatin1Char('0')) + "1";
    EXPECT_EQ(RegionLines::finiteNumber(tiny), 0.0);
    // In a whole region line the tiny x becomes 0 and does not spoil the line.
    const QList<RegionLine> lines =
        RegionLines::parseRegions(("a " + tiny + " 0.25 0.5 0.5").toUtf8());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], line("a", 0, 0.25, 0.5, 0.5));
}
