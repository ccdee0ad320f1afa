#include "store/RegionLines.h"
#include "store/SkinSlots.h"

#include "TempHome.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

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
