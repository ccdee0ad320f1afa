/*
 * Checks how SkinDirReader::read turns a skin folder into a SkinDirDesign. The tests write small
 * files into a temporary folder and read it again after changing them. regions.txt decides whether
 * there is a design at all; the background picture, its opacity, the font colour, bg_slots.txt and
 * the other pictures only add to it, with fallbacks where they are missing or unreadable. Pictures
 * of regions and partitions are reported as paths, while background.png is also decoded.
 */
#include "store/SkinDirReader.h"

#include "TempHome.h"
#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SkinDirReaderTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        return writeTestFile(file(name), bytes);
    }
    void writePng(const QString &name, QColor color) const
    {
        QImage picture(8, 6, QImage::Format_ARGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(file(name), "PNG"));
    }
    SkinDirDesign read() const
    {
        // value_or keeps a test going after the recorded failure, since dereferencing an empty
        // optional would be undefined.
        const std::optional<SkinDirDesign> design = SkinDirReader::read(m_dir.path());
        EXPECT_TRUE(design);
        return design.value_or(SkinDirDesign());
    }

    QTemporaryDir m_dir;
};

const QByteArray comments =
    "# 分区皮肤：名称 x y w h [不透明度]    (x/y/w/h 为窗口宽高的比例 0~1)\n"
    "# 图片放同目录：<名称>.png\n";

} // namespace

TEST_F(SkinDirReaderTest, NoRegionsFileMeansNoDesign)
{
    // Other files of a skin are in place, and still there is no design.
    write("background.opacity", "0.35\n");
    write("font.color", "#FF0000\n");
    write("bg_slots.txt", "library 0.640 1.000 0.50\n");
    writePng("background.png", Qt::red);
    EXPECT_FALSE(SkinDirReader::read(m_dir.path()).has_value());
    EXPECT_FALSE(SkinDirReader::read(m_dir.filePath("missing")).has_value());
    // A folder of that name is no regions.txt.
    QDir(m_dir.path()).mkdir(QStringLiteral("regions.txt"));
    EXPECT_FALSE(SkinDirReader::read(m_dir.path()).has_value());
}

TEST_F(SkinDirReaderTest, CommentsOnlyGiveTheFallbackDesign)
{
    // A regions.txt without a single region line is enough for a design, and the fields below then
    // take their fallbacks.
    write("regions.txt", comments);
    const SkinDirDesign design = read();
    EXPECT_TRUE(design.regions.isEmpty());
    EXPECT_EQ(design.backgroundOpacity, 1.0);
    EXPECT_EQ(design.fontColor, SkinFontColor::defaultColor());
    EXPECT_TRUE(design.slotImages.isEmpty());
    EXPECT_EQ(design.slotOpacity,
              (QMap<QString, double>{{"upper", 1.0}, {"lower", 1.0}, {"library", 1.0}}));
    EXPECT_EQ(design.slotMid, 0.42);
    EXPECT_EQ(design.slotLibrary, 0.64);
    EXPECT_TRUE(design.photo.isNull());
    EXPECT_EQ(design.photoPath, std::nullopt);
}

TEST_F(SkinDirReaderTest, RegionsAreRebuiltFromTheirLines)
{
    // Five lines parse and take palette entries 0 to 4; "broken 1 2" takes none, as a_b still gets
    // entry 4. deck_l and DeckRight use an entry but give no region, which leaves three. The last
    // text has an explicit length of 13 bytes because of its NUL.
    write("regions.txt", comments +
                             "topbar     0.000 0.000 1.000 0.065 0.55\n"
                             "deck_l     0.000 0.100 0.500 0.300 0.50\n"
                             "DeckRight  0.500 0.100 0.500 0.300 0.50\n"
                             "zone4      0.100 0.200 0.300 0.400 1.50\n"
                             "broken 1 2\n" +
                             QByteArray("a\0b 0 0 2 -1\n", 13));
    writePng("topbar.png", Qt::red);
    writePng("deck_l.png", Qt::red);

    const SkinDirDesign design = read();
    ASSERT_EQ(design.regions.size(), 3);

    const SkinRegion &topbar = design.regions[0];
    EXPECT_EQ(topbar.key, QStringLiteral("topbar"));
    EXPECT_EQ(topbar.title, QStringLiteral("顶栏"));
    EXPECT_EQ(topbar.color, paletteColor(0));
    EXPECT_EQ(topbar.h, 0.065);
    EXPECT_EQ(topbar.opacity, 0.55);
    EXPECT_EQ(topbar.imagePath, file("topbar.png"));
    EXPECT_EQ(topbar.imageScale, 1.0);
    EXPECT_EQ(topbar.imageOffsetX, 0.0);

    // The fourth parsed line keeps palette entry 3 although two lines before it were dropped;
    // its values stay unclamped and it has no picture of its own.
    const SkinRegion &zone = design.regions[1];
    EXPECT_EQ(zone.key, QStringLiteral("zone4"));
    EXPECT_EQ(zone.title, QStringLiteral("zone4"));
    EXPECT_EQ(zone.color, paletteColor(3));
    EXPECT_EQ(zone.opacity, 1.5);
    EXPECT_EQ(zone.imagePath, std::nullopt);
    EXPECT_FALSE(zone.isCircle);
    EXPECT_FALSE(zone.locked);

    // A NUL byte inside a key is cleaned like any control character.
    EXPECT_EQ(design.regions[2].key, QStringLiteral("a_b"));
    EXPECT_EQ(design.regions[2].color, paletteColor(4));
    EXPECT_EQ(design.regions[2].h, -1.0);
}

TEST_F(SkinDirReaderTest, BackgroundOpacityText)
{
    write("regions.txt", comments);
    // The whole text must be one number once the blanks around it are gone, so "0.3 0.4" falls
    // back to 1. A value above 1 is not clamped.
    const QList<std::pair<QByteArray, double>> cases = {
        {"0.35\n", 0.35}, {" 0.35 \r\n", 0.35}, {"1.7", 1.7},     {"abc", 1.0},
        {"", 1.0},        {"nan\n", 1.0},       {"0.3 0.4", 1.0},
    };
    for (const auto &[text, expected] : cases) {
        write("background.opacity", text);
        EXPECT_EQ(read().backgroundOpacity, expected) << text.toStdString();
    }
}

TEST_F(SkinDirReaderTest, FontColorPrefersTheVideoFile)
{
    write("regions.txt", comments);
    write("font.color", "#102030\n");
    EXPECT_EQ(read().fontColor, QColor(0x10, 0x20, 0x30));
    write("video.font.color", "#A0B0C0\n");
    EXPECT_EQ(read().fontColor, QColor(0xA0, 0xB0, 0xC0));
    // An unreadable video colour leads to the default colour; the valid font.color is not tried
    // next.
    write("video.font.color", "garbage");
    EXPECT_EQ(read().fontColor, SkinFontColor::defaultColor());
}

TEST_F(SkinDirReaderTest, PartitionsComeFromBgSlots)
{
    write("regions.txt", comments);
    // The end of upper is slotMid. The end of lower would be slotLibrary, but its tabs keep that
    // line from parsing, so slotLibrary and the opacity of lower stay at their fallbacks, 0.64 and
    // 1. glow gets an entry although it is none of the three fallback names, with opacity 1 for
    // abc.
    write("bg_slots.txt", "# 歌单底图：名称 y0 y1 不透明度\n"
                          "upper 0.000 0.380 0.90\n"
                          "library 0.640 1.000 0.50\n"
                          "lower\t0.380\t0.640\t0.20\n"
                          "glow 0 0.5 abc\n");
    // The frame folder is taken before bg_library.mp4, even though it is empty.
    QDir().mkpath(file("bg_library_frames"));
    write("bg_library.mp4", "x");
    writePng("bg_upper.png", Qt::red);

    const SkinDirDesign design = read();
    EXPECT_EQ(design.slotMid, 0.38);
    EXPECT_EQ(design.slotLibrary, 0.64);
    EXPECT_EQ(
        design.slotOpacity,
        (QMap<QString, double>{{"upper", 0.9}, {"lower", 1.0}, {"library", 0.5}, {"glow", 1.0}}));
    EXPECT_EQ(design.slotImages, (QMap<QString, QString>{{"upper", file("bg_upper.png")},
                                                         {"library", file("bg_library_frames")}}));
}

TEST_F(SkinDirReaderTest, LibraryPictureTakesTheFirstFileThatExists)
{
    write("regions.txt", comments);
    // The end of lower, 1e308, becomes slotLibrary; the 1.000 of library is not used for it.
    write("bg_slots.txt", "library 0.640 1.000 0.50\nlower 0 1e308 -2\n");
    // One byte is no picture, so these files are chosen by existence and not by decoding. A mov
    // goes before a gif, and a gif before a png.
    write("bg_library.png", "x");
    write("bg_library.gif", "x");
    EXPECT_EQ(read().slotImages.value("library"), file("bg_library.gif"));
    write("bg_library.mov", "x");
    EXPECT_EQ(read().slotImages.value("library"), file("bg_library.mov"));

    // Absurd numbers are kept as they stand.
    const SkinDirDesign design = read();
    EXPECT_EQ(design.slotLibrary, 1e308);
    EXPECT_EQ(design.slotOpacity.value("lower"), -2.0);
}

TEST_F(SkinDirReaderTest, PhotoIsTheDecodedBackground)
{
    write("regions.txt", comments);
    writePng("background.png", Qt::green);
    const SkinDirDesign design = read();
    ASSERT_FALSE(design.photo.isNull());
    EXPECT_EQ(design.photo.size(), QSize(8, 6));
    EXPECT_EQ(design.photoPath, file("background.png"));

    // The file still exists, so photoPath depends on successful decoding and not on presence.
    write("background.png", "not a picture");
    const SkinDirDesign broken = read();
    EXPECT_TRUE(broken.photo.isNull());
    EXPECT_EQ(broken.photoPath, std::nullopt);
}

TEST_F(SkinDirReaderTest, RegionPictureIsKeyPngWhenThatIsAFile)
{
    QTemporaryDir outside;
    writePng("plain.png", Qt::red);
    QDir().mkpath(file("folder.png"));
    // A link counts when its target is a file, even one outside the folder; the dangling link
    // broken.png does not.
    ASSERT_TRUE(
        QFile::link(writeTestFile(outside.filePath("target.png"), "x"), file("linked.png")));
    ASSERT_TRUE(QFile::link(outside.filePath("gone.png"), file("broken.png")));
    writePng(".hidden.png", Qt::red);
    // Names that differ in case or in Unicode normalization only: the file system decides.
    writePng("Upper.png", Qt::red);
    writePng(QStringLiteral("cafe\u0301.png"), Qt::red);
    // Asks the file system the test runs on. Where case matters, Upper.png does not answer for
    // upper.png and the expectation is nullopt; where it does not, the path is expected in the
    // spelling of the key.
    const auto ifFile = [this](const QString &name) -> std::optional<QString> {
        return QFileInfo(file(name)).isFile() ? std::optional(file(name)) : std::nullopt;
    };
    // The key plain stands here twice: repeated keys stay separate regions, each with the same
    // picture.
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {"plain", file("plain.png")},
        {"missing", std::nullopt},
        {"folder", std::nullopt},
        {"linked", file("linked.png")},
        {"broken", std::nullopt},
        {".hidden", file(".hidden.png")},
        {"upper", ifFile("upper.png")},
        {QStringLiteral("caf\u00e9"), ifFile(QStringLiteral("caf\u00e9.png"))},
        {"plain", file("plain.png")},
    };
    QByteArray lines = comments;
    for (const auto &[key, picture] : cases) {
        lines += key.toUtf8() + " 0 0 1 1\n";
    }
    write("regions.txt", lines);

    // A folder that can be searched but not listed gives the same answers.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Without the read bit the folder cannot be listed, but files in it can still be reached by
    // name. A lookup that depends on listing would lose its pictures in the second round.
    for (const bool listable : {true, false}) {
        SCOPED_TRACE(listable ? "listable" : "not listable");
        ASSERT_TRUE(QFile::setPermissions(
            m_dir.path(), listable ? permissions : permissions & ~QFile::ReadOwner));
        const SkinDirDesign design = read();
        // Restored before the ASSERT below, which could otherwise return with the folder still
        // unlistable and hinder its removal.
        QFile::setPermissions(m_dir.path(), permissions);
        ASSERT_EQ(design.regions.size(), cases.size());
        for (qsizetype i = 0; i < cases.size(); ++i) {
            EXPECT_EQ(design.regions[i].imagePath, cases[i].second) << cases[i].first.toStdString();
        }
    }
}
