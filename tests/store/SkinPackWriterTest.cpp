/*
 * Writes projects to skin packs and checks the result from two sides: by unpacking it with
 * SkinPackReader and by listing its zip entries with SkinZipDirectory. The fixture makes the
 * source pictures in a temporary directory, by default with their own names as contents, so that a
 * copy can be traced to its original. The long round trip follows a project through write, unpack
 * and withAbsolutePictures. Shorter tests cover repeated files, limits, the status text and a
 * target that cannot be written, and the last two check names and paths without touching files.
 */
#include "store/SkinPackWriter.h"
#include "store/SkinPackError.h"
#include "store/SkinPackFormat.h"
#include "store/SkinPackNames.h"
#include "store/SkinPackPictures.h"
#include "store/SkinPackReader.h"
#include "store/SkinZipDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SkinPackWriterTest : public ::testing::Test
{
protected:
    // A file of its own bytes (its name) at relative, parents made.
    QString make(const QString &relative, const QByteArray &bytes = {})
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Empty bytes mean "use the name", so files in different folders differ even when their
        // file names are alike, and make never leaves an empty file.
        file.write(bytes.isEmpty() ? relative.toUtf8() : bytes);
        return path;
    }

    // A file that cannot be opened gives an empty array. As make writes no empty files, comparing
    // a lost copy with its original still fails.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Reads the zip directory without unpacking, for checks on methods, flags and names. The limit
    // of 100000 is far above what these packs hold, and an unreadable directory gives an empty
    // list.
    QList<SkinZipEntry> entriesOf(const QString &packPath)
    {
        QFile file(packPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        bool tooMany = false;
        return SkinZipDirectory::read(file, 100000, &tooMany).value_or(QList<SkinZipEntry>());
    }

    // Creates nothing, so it also serves for files that are meant to be missing.
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QTemporaryDir m_dir;
};

// Width, height and opacity get different values, so that a lost or swapped field shows when
// projects are compared. Without a picture, the region has none to pack.
ProjectRegion region(const QString &name, const std::optional<QString> &picture)
{
    ProjectRegion r;
    r.name = name;
    r.w = 0.5;
    r.h = 0.25;
    r.opacity = 0.8;
    r.imagePath = picture;
    return r;
}

} // namespace

// Packs a project, unpacks it and compares three stages: the project as it lies in the pack, the
// one with absolute paths, and that one reduced to file names. It runs once for each kind of
// library background.
TEST_F(SkinPackWriterTest, RoundTripGivesBackTheProject)
{
    // The library background as a video file and as a skin directory's own frame folder.
    struct Library
    {
        const char *what;
        QString source;
        QString packed;
    };
    const QString video = make(QStringLiteral("media/夜 景.mp4"));
    make(QStringLiteral("skin/bg_library_frames/f0001.jpg"));
    make(QStringLiteral("skin/bg_library_frames/f0002.jpg"));
    // Lies beside the frame folder, not in it, and the project does not mention it; the writer has
    // to find it from the folder.
    make(QStringLiteral("skin/bg_library.fps"), "12.500\n");
    const QList<Library> libraries = {
        {"video", video, QStringLiteral("pictures/夜 景.mp4")},
        {"frame folder", path(QStringLiteral("skin/bg_library_frames")),
         QStringLiteral("pictures/bg_library_frames")},
    };
    for (const Library &library : libraries) {
        SCOPED_TRACE(library.what);
        ProjectFile original;
        original.skinName = QStringLiteral("夜店");
        original.photoPath = make(QStringLiteral("a/舞台 1.jpg"));
        original.backgroundOpacity = 0.7;
        // In another folder, with a name that equals the photo's when case is ignored. Both go
        // into the one pictures/ folder, so this one must be renamed.
        const QString sameName = make(QStringLiteral("b/舞台 1.JPG"));
        const QString colon = make(QStringLiteral("c/a:b.png"));
        // The regions cover, in order, a clashing name, the photo used a second time, a file that
        // does not exist, no picture at all, and a name with a character that has to be cleaned.
        original.regions = {region(QStringLiteral("topbar"), sameName),
                            region(QStringLiteral("zone1"), original.photoPath),
                            region(QStringLiteral("zone2"), path(QStringLiteral("gone/丢失.png"))),
                            region(QStringLiteral("zone3"), std::nullopt),
                            region(QStringLiteral("zone4"), colon)};
        original.exportDir = path(QStringLiteral("skins"));
        original.icons = QList<ProjectIcon>{
            {QStringLiteral("play.bin"), make(QStringLiteral("icons/播放 图标.png"))}};
        original.slotImages =
            QMap<QString, QString>{{QStringLiteral("library"), library.source},
                                   {QStringLiteral("upper"), make(QStringLiteral("上 半.png"))}};
        original.slotOpacity = QMap<QString, double>{{QStringLiteral("library"), 0.5}};

        const QString packPath = path(QStringLiteral("out/夜店.skinpack"));
        // The writer does not make the target's folder. The second pass writes to the same path
        // and so replaces the pack of the first.
        QDir().mkpath(path(QStringLiteral("out")));
        const SkinPackWriteResult result =
            SkinPackWriter::write(original, QStringLiteral("夜店"), packPath);
        // A missing picture does not stop the export. It is reported by file name, without its
        // folder.
        EXPECT_EQ(result.missing, QStringList({"丢失.png"}));

        // A folder per pass, so that files from the video pass cannot stand in for ones the frame
        // pass failed to pack.
        const QString into = path(QStringLiteral("in-") + QString::fromLatin1(library.what));
        const SkinPackContents unpacked = SkinPackReader::unpack(packPath, into);
        EXPECT_EQ(unpacked.info.format, 1);
        EXPECT_EQ(unpacked.info.skinName, QStringLiteral("夜店"));
        EXPECT_TRUE(unpacked.info.created.endsWith(QLatin1Char('Z')));

        // The pack's project: relative paths under pictures/, names kept, each file once.
        ProjectFile relative = original;
        relative.exportDir.reset();
        relative.photoPath = QStringLiteral("pictures/舞台 1.jpg");
        // The photo claims "舞台 1.jpg" first, so the region's file gets the number, put before the
        // extension, and keeps its capital JPG.
        relative.regions[0].imagePath = QStringLiteral("pictures/舞台 1 (2).JPG");
        relative.regions[1].imagePath = QStringLiteral("pictures/舞台 1.jpg");
        // The missing picture still gets a path in the pack's project, although no entry has that
        // name.
        relative.regions[2].imagePath = QStringLiteral("pictures/丢失.png");
        relative.regions[4].imagePath = QStringLiteral("pictures/a_b.png");
        (*relative.icons)[0].source = QStringLiteral("pictures/播放 图标.png");
        (*relative.slotImages)[QStringLiteral("library")] = library.packed;
        (*relative.slotImages)[QStringLiteral("upper")] = QStringLiteral("pictures/上 半.png");
        // Compares whole projects, so opacities, region sizes and icon names must come through
        // unchanged as well.
        EXPECT_EQ(unpacked.project, relative);

        // Made absolute, each picture holds the original's bytes; the missing one stays missing.
        const ProjectFile absolute = SkinPackPictures::withAbsolutePictures(unpacked.project, into);
        EXPECT_EQ(absolute.photoPath, QDir(into).filePath(relative.photoPath));
        EXPECT_EQ(contents(absolute.photoPath), contents(original.photoPath));
        EXPECT_EQ(contents(*absolute.regions[0].imagePath), contents(sameName));
        EXPECT_EQ(contents(*absolute.regions[4].imagePath), contents(colon));
        EXPECT_FALSE(QFileInfo::exists(*absolute.regions[2].imagePath));
        EXPECT_EQ(contents((*absolute.icons)[0].source), contents((*original.icons)[0].source));
        // A single file in one pass and a folder of frames in the other; the kind of the source
        // picks the checks.
        const QString libraryPath = absolute.slotImages->value(QStringLiteral("library"));
        if (QFileInfo(library.source).isDir()) {
            EXPECT_EQ(QDir(libraryPath).entryList(QDir::Files),
                      QStringList({"f0001.jpg", "f0002.jpg"}));
            EXPECT_EQ(contents(QDir(libraryPath).filePath(QStringLiteral("f0002.jpg"))),
                      contents(path(QStringLiteral("skin/bg_library_frames/f0002.jpg"))));
            // The rate sits beside the folder, as in a skin directory.
            EXPECT_EQ(
                contents(QFileInfo(libraryPath).dir().filePath(QStringLiteral("bg_library.fps"))),
                QByteArray("12.500\n"));
        } else {
            EXPECT_EQ(contents(libraryPath), contents(video));
        }
        // Folders differ between the two machines' projects, so both are reduced to file names
        // before the comparison. The export folder is put back first because the pack does not
        // carry it.
        ProjectFile back = absolute;
        back.exportDir = original.exportDir;
        SkinPackPictures::forEach(
            back, [&](QString &picture) { picture = QFileInfo(picture).fileName(); });
        ProjectFile expected = original;
        // The expected names go through cleanName, which turns "a:b.png" into "a_b.png" as the
        // writer did. The frame folder's path has no trailing slash, so fileName gives the
        // folder's own name.
        SkinPackPictures::forEach(expected, [&](QString &picture) {
            picture = SkinPackFormat::cleanName(QFileInfo(picture).fileName());
        });
        // cleanName knows nothing of clashes and leaves "舞台 1.JPG", so the number has to be set by
        // hand.
        expected.regions[0].imagePath = QStringLiteral("舞台 1 (2).JPG");
        EXPECT_EQ(back, expected);

        // Pictures are stored, the two documents deflated, non-ASCII names flagged UTF-8.
        for (const SkinZipEntry &entry : entriesOf(packPath)) {
            SCOPED_TRACE(entry.name.constData());
            const bool document = entry.name == "pack.json" || entry.name == "project.skinproj";
            EXPECT_EQ(entry.method,
                      document ? SkinZipEntry::methodDeflated : SkinZipEntry::methodStored);
            // The two decodings agree when the name is pure ASCII. 舞, for example, is three bytes:
            // one character as UTF-8 but three as Latin-1.
            const bool ascii = QString::fromUtf8(entry.name) == QString::fromLatin1(entry.name);
            if (!ascii) {
                EXPECT_TRUE(entry.flags & SkinZipEntry::flagUtf8);
            }
            // A leading slash would make the reader refuse the pack as pointing outside.
            EXPECT_FALSE(entry.name.startsWith('/'));
        }
    }
}

// One picture is used three times, once through a path spelled with "./". Files must be told apart
// by what the path leads to, not by its text, or a second copy named "p (2).jpg" would appear.
TEST_F(SkinPackWriterTest, StoresEachFileOnce)
{
    ProjectFile project;
    project.photoPath = make(QStringLiteral("p.jpg"));
    project.regions = {region(QStringLiteral("a"), project.photoPath),
                       region(QStringLiteral("b"), path(QStringLiteral("./p.jpg")))};
    const QString packPath = path(QStringLiteral("once.skinpack"));
    SkinPackWriter::write(project, QStringLiteral("x"), packPath);
    QStringList names;
    for (const SkinZipEntry &entry : entriesOf(packPath)) {
        names.append(QString::fromUtf8(entry.name));
    }
    // Sorted, so that the test does not depend on the order in which entries are written.
    names.sort();
    EXPECT_EQ(names, QStringList({"pack.json", "pictures/p.jpg", "project.skinproj"}));
}

// Export is held to the same kind of limits as import. A refused export must leave the pack
// already at the target as it was, so the target may not be emptied before the checks are through.
TEST_F(SkinPackWriterTest, RefusesWhatTheReaderWouldRefuseAndLeavesThePackAlone)
{
    ProjectFile project;
    project.photoPath = make(QStringLiteral("p.jpg"), QByteArray(3000, 'p'));
    project.regions = {region(QStringLiteral("a"), make(QStringLiteral("q.jpg")))};
    const QString packPath = make(QStringLiteral("old.skinpack"), "the pack from before");
    struct Case
    {
        SkinPackLimits limits;
        QString message;
    };
    // The first row fails on size, as p.jpg alone has 3000 bytes. The second allows a gigabyte but
    // three entries, and the two documents with two pictures make four.
    const QList<Case> cases = {
        {{2000, 100}, QStringLiteral("皮肤包会超过 2000 字节，无法导出。")},
        {{qint64(1) << 30, 3}, QStringLiteral("皮肤包里的文件会超过 3 个，无法导出。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        try {
            SkinPackWriter::write(project, QStringLiteral("x"), packPath, c.limits);
            // Reached if write returns normally, which would otherwise let the row pass without a
            // refusal.
            ADD_FAILURE() << "written";
        } catch (const SkinPackError &error) {
            EXPECT_EQ(error.message(), c.message);
        }
        EXPECT_EQ(contents(packPath), QByteArray("the pack from before"));
    }
}

// With nothing missing the status is a single line; otherwise a second line lists the names,
// joined by the Chinese enumeration comma.
TEST_F(SkinPackWriterTest, ReportsTheMissingPicturesInTheStatus)
{
    const SkinPackWriteResult none;
    EXPECT_EQ(none.statusText(QStringLiteral("/x/夜店.skinpack")),
              QStringLiteral("皮肤包已导出：/x/夜店.skinpack"));
    const SkinPackWriteResult some{{QStringLiteral("a.png"), QStringLiteral("舞台.jpg")}};
    EXPECT_EQ(
        some.statusText(QStringLiteral("/x/夜店.skinpack")),
        QStringLiteral("皮肤包已导出：/x/夜店.skinpack\n以下图片找不到，未打包：a.png、舞台.jpg"));
}

// The parent folder does not exist, so opening the target fails. The message must begin with the
// fixed text and the full path; what comes after is not compared.
TEST_F(SkinPackWriterTest, FailsWithTheUsersMessageWhenThePackCannotBeWritten)
{
    ProjectFile project;
    const QString packPath = path(QStringLiteral("no such folder/x.skinpack"));
    try {
        SkinPackWriter::write(project, QStringLiteral("x"), packPath);
        ADD_FAILURE() << "written";
    } catch (const SkinPackError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("无法写入皮肤包：") + packPath))
            << error.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(packPath));
}

TEST(SkinPackNames, NumbersNamesEqualIgnoringCase)
{
    // One object serves the whole list, because it remembers the names it has given; the order of
    // the claims therefore matters.
    SkinPackNames names;
    // The third claim finds the plain name taken, and " (2)" too, since case is ignored, and so
    // gets " (3)". The fourth asks for a name already given out and has a number added after its
    // own. A leading dot does not start an extension, so ".HIDDEN" takes its number at the end.
    const QList<std::pair<QString, QString>> claims = {
        {QStringLiteral("舞台 1.jpg"), QStringLiteral("舞台 1.jpg")},
        {QStringLiteral("舞台 1.JPG"), QStringLiteral("舞台 1 (2).JPG")},
        {QStringLiteral("舞台 1.jpg"), QStringLiteral("舞台 1 (3).jpg")},
        {QStringLiteral("舞台 1 (2).jpg"), QStringLiteral("舞台 1 (2) (2).jpg")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QStringLiteral(".HIDDEN"), QStringLiteral(".HIDDEN (2)")},
    };
    for (const auto &[wanted, given] : claims) {
        EXPECT_EQ(names.claim(wanted), given) << wanted.toStdString();
    }
}

TEST(SkinPackFormat, CleansNamesAndTellsPathsOutsideThePack)
{
    // The backslash, colon, tab and control character each become one underscore, so the length
    // stays the same.
    EXPECT_EQ(SkinPackFormat::cleanName(QStringLiteral("a\\b:c\td\x01.jpg")),
              QStringLiteral("a_b_c_d_.jpg"));
    EXPECT_EQ(SkinPackFormat::cleanName(QStringLiteral("舞台..jpg")), QStringLiteral("舞台..jpg"));
    // As a whole name, ".." would mean the parent folder and is replaced; the dots in "舞台..jpg"
    // above are harmless and stay.
    EXPECT_EQ(SkinPackFormat::cleanName(QStringLiteral("..")), QStringLiteral("_"));
    // Judged by the text alone, as none of these files exist. A path must start with pictures/,
    // name something after it and have no ".." part; dots within a name and subfolders are fine.
    const QList<std::pair<QString, bool>> paths = {
        {QStringLiteral("pictures/舞台..jpg"), true},
        {QStringLiteral("pictures/a/b.jpg"), true},
        {QStringLiteral("/pictures/a.jpg"), false},
        {QStringLiteral("c:/pictures/a.jpg"), false},
        {QStringLiteral("pictures/../a.jpg"), false},
        {QStringLiteral("pictures\\..\\a.jpg"), false},
        {QStringLiteral("photos/a.jpg"), false},
        {QStringLiteral("pictures/"), false},
    };
    for (const auto &[picture, held] : paths) {
        EXPECT_EQ(SkinPackFormat::isPicturePath(picture), held) << picture.toStdString();
    }
}
