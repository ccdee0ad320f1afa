// Files handed to the editor from outside: project or picture, and what waits for the start-up.

#include "TempHome.h"

#include "studio/HandedOverFiles.h"

#include <QDir>
#include <QFile>

namespace {

// Gives the tests that need real files a suite name of their own, since googletest does not let
// TEST and TEST_F share one.
class HandedOverFilesTest : public TempHomeTest
{
};

using File = HandedOverFiles::File;
using Kind = HandedOverFiles::Kind;

// Lists the files in their order for failure messages, such as "project /a.skinproj, picture
// /b.png".
std::string describe(const QList<File> &files)
{
    QStringList parts;
    for (const File &file : files) {
        parts << (file.kind == Kind::Project ? QStringLiteral("project ")
                                             : QStringLiteral("picture ")) +
                     file.path;
    }
    return parts.join(QStringLiteral(", ")).toStdString();
}

} // namespace

TEST(HandedOverFiles, AProjectIsKnownByItsExtensionInAnyCase)
{
    // Only the last extension decides: photo.skinproj.png is a picture, and so is a file named
    // just skinproj, which has no extension. The test creates none of these paths, so the name
    // alone is judged.
    const struct
    {
        const char *path;
        Kind kind;
    } cases[] = {
        {"/a/design.skinproj", Kind::Project}, {"/a/DESIGN.SKINPROJ", Kind::Project},
        {"/a/v1.2.SkinProj", Kind::Project},   {"relative.skinproj", Kind::Project},
        {"/a/photo.png", Kind::Picture},       {"/a/photo.skinproj.png", Kind::Picture},
        {"/a/skinproj", Kind::Picture},        {"/a/design.skinproj.bak", Kind::Picture},
        {"/a/design.json", Kind::Picture},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HandedOverFiles::kindOf(QString::fromUtf8(c.path)), c.kind) << c.path;
    }
}

TEST_F(HandedOverFilesTest, FirstHandedOverFilePassesOverFoldersAndMissingFiles)
{
    const QString project = writeTestFile(m_home.path("in/a.SKINPROJ"), "{}");
    const QString picture = writeTestFile(m_home.path("in/b.png"), "x");
    // Making the inner x also makes folder.skinproj a directory, which has a project's extension
    // but is no file.
    const QString folder = m_home.path("in/folder.skinproj/x");
    QDir().mkpath(folder);
    const QString missing = m_home.path("in/missing.png");

    EXPECT_EQ(HandedOverFiles::firstFile({}), std::nullopt);
    EXPECT_EQ(HandedOverFiles::firstFile({missing, m_home.path("in/folder.skinproj"), QString()}),
              std::nullopt);
    // With a slash at its end the path of an existing file no longer names a file, so the choice
    // falls through the missing one to the picture.
    EXPECT_EQ(HandedOverFiles::firstFile({project + "/", missing, picture}),
              (File{picture, Kind::Picture}));
    EXPECT_EQ(HandedOverFiles::firstFile({project, picture}), (File{project, Kind::Project}));
}

TEST_F(HandedOverFilesTest, WaitingFilesKeepOneProjectAndTheLatestPictureAfterIt)
{
    const File project1{writeTestFile(m_home.path("p1.skinproj"), "{}"), Kind::Project};
    const File project2{writeTestFile(m_home.path("p2.skinproj"), "{}"), Kind::Project};
    const File picture1{writeTestFile(m_home.path("a.png"), "x"), Kind::Picture};
    const File picture2{writeTestFile(m_home.path("b.png"), "x"), Kind::Picture};

    // Each row is held in order and then taken once. With project1, picture1, picture2 the second
    // picture replaces the first and the project stays; with picture1, project1, project2 only
    // project2 is left.
    const struct
    {
        const char *what;
        QList<File> handed;
        bool startupPhoto;
        QList<File> applied;
    } cases[] = {
        {"nothing", {}, false, {}},
        {"a later picture replaces an earlier one", {picture1, picture2}, false, {picture2}},
        {"a project replaces what waits before it",
         {picture1, project1, project2},
         false,
         {project2}},
        {"a picture after a project is applied after it",
         {project1, picture1, picture2},
         false,
         {project1, picture2}},
        {"a start-up photo wins over pictures, not over a project",
         {project1, picture1},
         true,
         {project1}},
        {"a start-up photo wins over a lone picture", {picture1}, true, {}},
    };
    for (const auto &c : cases) {
        HandedOverFiles files;
        for (const File &file : c.handed) {
            files.hold(file);
        }
        const QList<File> applied = files.takeForStartup(c.startupPhoto);
        EXPECT_EQ(applied, c.applied) << c.what << "\n  got: " << describe(applied);
        EXPECT_TRUE(files.waiting().isEmpty()) << c.what;
        // Taking empties the store, so a second call hands out nothing, also after a row whose
        // picture gave way to the start-up photo.
        EXPECT_TRUE(files.takeForStartup(false).isEmpty()) << c.what;
    }

    // A waiting file removed before the window is up is dropped without a word.
    HandedOverFiles files;
    files.hold(project1);
    files.hold(picture1);
    // The file vanishes after hold, so its existence has to be checked when the files are taken.
    // Only the project is dropped; the picture behind it is still applied.
    ASSERT_TRUE(QFile::remove(project1.path));
    EXPECT_EQ(files.takeForStartup(false), QList<File>{picture1});
}
