/*
 * Tests the rules by which a launch picks a skin: its name, its folder and whether it would show
 * anything. The name comes from the stored default or the name field, and the folder from the
 * export root or the skins below the home folder. Visibility then depends on the region lines and
 * the background files in that folder. Each test writes small skin folders into a temporary
 * directory and asks SkinLookup about them.
 */
#include "launch/SkinLookup.h"
#include "store/SkinSlots.h"

#include "TempHome.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A stored name is used as it is, blanks included, while the field is trimmed and its separators
// replaced: "  a/b:c \n" becomes "a_b_c". An empty stored name counts as none, and a field of
// blanks falls back to a fixed name.
TEST(SkinLookupTest, TheDefaultSkinWinsElseTheCleanedNameField)
{
    const struct
    {
        std::optional<QString> defaultSkin;
        QString field;
        QString expected;
    } cases[] = {
        {QStringLiteral(" Stored "), QStringLiteral("Field"), QStringLiteral(" Stored ")},
        {std::nullopt, QStringLiteral("  a/b:c \n"), QStringLiteral("a_b_c")},
        {QString(), QStringLiteral("Field"), QStringLiteral("Field")},
        {std::nullopt, QStringLiteral(" \t\n "), QStringLiteral("我的皮肤")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SkinLookup::launchSkinName(c.defaultSkin, c.field), c.expected)
            << c.field.toStdString();
    }
}

// regions.txt decides, not the folder itself. If neither root has one, the result is the path
// below the export root, whether or not it exists, so a caller can still name the place where the
// skin was expected.
TEST(SkinLookupTest, ResolveSkinDirTakesTheFirstFolderWithRegions)
{
    QTemporaryDir dir;
    const QString exportRoot = dir.path() + QStringLiteral("/export");
    const QString homeSkins = dir.path() + QStringLiteral("/home/Lumeshade/skins");
    writeTestFile(homeSkins + QStringLiteral("/OnlyHome/regions.txt"), "a 0 0 1 1 1\n");
    writeTestFile(homeSkins + QStringLiteral("/Both/regions.txt"), "a 0 0 1 1 1\n");
    writeTestFile(exportRoot + QStringLiteral("/Both/regions.txt"), "a 0 0 1 1 1\n");
    QDir().mkpath(exportRoot + QStringLiteral("/EmptyExport"));

    EXPECT_EQ(SkinLookup::resolveSkinDir(QStringLiteral("OnlyHome"), exportRoot, homeSkins),
              homeSkins + QStringLiteral("/OnlyHome"));
    // Both roots hold this skin, and the export root is asked first.
    EXPECT_EQ(SkinLookup::resolveSkinDir(QStringLiteral("Both"), exportRoot, homeSkins),
              exportRoot + QStringLiteral("/Both"));
    EXPECT_EQ(SkinLookup::resolveSkinDir(QStringLiteral("EmptyExport"), exportRoot, homeSkins),
              exportRoot + QStringLiteral("/EmptyExport"));
    EXPECT_EQ(SkinLookup::resolveSkinDir(QStringLiteral("Nowhere"), exportRoot, homeSkins),
              exportRoot + QStringLiteral("/Nowhere"));
}

// In the first case the two valid lines, "bad 1 2" and "word" make 4; the header and the indented
// comment do not count. One bad byte makes the whole file unreadable, so even the valid line
// before it is lost and the count is 0.
TEST(SkinLookupTest, EveryLineThatIsNeitherBlankNorACommentCounts)
{
    const QByteArray valid = "key 0 0 1 1\n";
    // Just over 16 MiB, well under the reader's limit.
    const QByteArray padding = "#" + QByteArray(16 * 1024 * 1024, 'x') + "\n";
    const struct
    {
        const char *label;
        QByteArray text;
        int count;
    } cases[] = {
        // Lines the readers would skip still count: the engine decides what it draws.
        {"valid, comment, short and non-numeric lines",
         "# header\n" + valid + "bad 1 2\nword\n  # indented\n\t" + valid, 4},
        {"invalid UTF-8 reads as unreadable", valid + "caf\xe9 0 0 1 1\n", 0},
        {"a large file", padding + valid, 1},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("regions.txt"));
    for (const auto &c : cases) {
        // Replaces the same file each time, so no case sees the text of the one before.
        writeTestFile(path, c.text);
        EXPECT_EQ(SkinLookup::regionLineCount(path), c.count) << c.label;
        // The folder holds nothing but regions.txt, so it is visible exactly when at least one
        // line counts.
        EXPECT_EQ(SkinLookup::hasVisibleContent(dir.path()), c.count > 0) << c.label;
    }
}

// The limit for the opacity lies between 0.01, which is too faint, and 0.02, which counts; text
// that is not a number does not. A library entry counts by being there, even as an empty folder,
// and overrides a faint opacity.
TEST(SkinLookupTest, VisibleContentNeedsARegionAnOpaqueEnoughBackgroundOrALibraryEntry)
{
    // Holds each kind of line that must not count, including one of blanks only and a comment
    // after blanks.
    const QByteArray commentsOnly = "# header\n\n   \t\n  # indented comment\n";
    const struct
    {
        const char *label;
        QMap<QString, QByteArray> files; // a name ending in "/" is a folder
        bool visible;
    } cases[] = {
        {"comments and blanks, opacity 0.01",
         {{"regions.txt", commentsOnly}, {"background.opacity", "0.01\n"}},
         false},
        {"opacity 0.02", {{"regions.txt", commentsOnly}, {"background.opacity", " 0.02\n"}}, true},
        {"empty frames folder",
         {{"regions.txt", commentsOnly},
          {"background.opacity", "0.01\n"},
          {"bg_library_frames/", {}}},
         true},
        {"library video", {{"regions.txt", commentsOnly}, {"bg_library.mov", "x"}}, true},
        {"one region line, no opacity", {{"regions.txt", commentsOnly + "\t key 0 0 1 1\n"}}, true},
        {"unreadable opacity",
         {{"regions.txt", commentsOnly}, {"background.opacity", "half\n"}},
         false},
        {"no files at all", {}, false},
    };
    for (const auto &c : cases) {
        // A new folder for each case, since a background file left behind could make the next skin
        // visible.
        QTemporaryDir dir;
        for (auto it = c.files.cbegin(); it != c.files.cend(); ++it) {
            const QString path = dir.path() + QLatin1Char('/') + it.key();
            if (it.key().endsWith(QLatin1Char('/'))) {
                QDir().mkpath(path);
            } else {
                writeTestFile(path, it.value());
            }
        }
        EXPECT_EQ(SkinLookup::hasVisibleContent(dir.path()), c.visible) << c.label;
    }
}

} // namespace
