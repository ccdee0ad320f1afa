/*
 * Packs a design into a skin pack, imports it on a second temporary home and checks that design,
 * pictures and export come back unchanged, then covers the refusals and the clean-up of the
 * imports folder. PackHarness drives the steps: prepareImport() or exportJob() makes a job,
 * SkinPackRunner works on it, and finish() turns the outcome into the result the tests read. An
 * import can be refused before the worker, by the worker or at the report, and the tests tell
 * these stages apart. AppPaths and SkinSlots answer for the home in force, so the order in which
 * homes and harnesses are created matters.
 */
#include "FlowHarness.h"
#include "StudioFixture.h"

#include "../media/FfmpegClips.h"

#include "studio/SkinPackFlow.h"
#include "studio/SkinPackRunner.h"

#include "platform/AppPaths.h"
#include "store/SkinPackPictures.h"
#include "store/SkinSlots.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// Spaces and Chinese characters survive the cleaning of names, so this one text is also the name
// of the export directory and of the import folder.
const QString skinName = QStringLiteral("舞台 灯光 2026");

// A window around a design that also runs skin pack jobs through a real SkinPackRunner.
class PackHarness : public FlowHarness
{
public:
    PackHarness()
    {
        // Connected in the constructor, before run() makes its spy. Qt calls slots in the order
        // they were connected, so packResult is set by the time the spy sees the signal.
        QObject::connect(&packs, &SkinPackRunner::finished,
                         [this](const SkinPackJob &job, const SkinPackOutcome &outcome) {
                             packResult = SkinPackFlow::finish(design, job, outcome);
                             show(*packResult);
                         });
    }

    SkinPackRunner packs;
    // Empty until a job has reported. It also takes the result of an import that was refused
    // before the worker, so tests look in one place for both.
    std::optional<StudioResult> packResult;

    // Returns void because the ASSERT macros need that. A failing ASSERT leaves this function
    // only, not the test that called it.
    void run(const SkinPackJob &job)
    {
        // Cleared first, so the check at the end cannot be satisfied by the report of an earlier
        // job.
        packResult.reset();
        // The spy has to exist before start(), or a quick job could report before anyone listens.
        QSignalSpy spy(&packs, &SkinPackRunner::finished);
        ASSERT_TRUE(packs.start(job));
        ASSERT_TRUE(spy.wait(60000)) << "no report";
        ASSERT_TRUE(packResult);
    }

    void exportPack(const QString &path, const SkinPackLimits &limits = {})
    {
        run(SkinPackFlow::exportJob(design, path, limits));
    }

    // Runs an import; false when it stopped before the worker.
    bool importPack(const QString &path, const SkinPackLimits &limits = {})
    {
        packResult.reset();
        const SkinPackFlow::ImportPreparation preparation =
            SkinPackFlow::prepareImport(path, limits);
        // Shown whether or not a job follows, so whatever the preparation has to say reaches the
        // harness before the worker's own report.
        show(preparation.studio);
        if (!preparation.job) {
            // Without a job no finished signal will come, so the preparation's result stands in
            // for the report.
            packResult = preparation.studio;
            return false;
        }
        run(*preparation.job);
        return true;
    }
};

// Every file and folder under dir by its relative path, with the bytes of the files.
QMap<QString, QByteArray> contentsOf(const QString &dir)
{
    // A QMap keeps its keys sorted, so two trees compare equal whatever order the directory
    // iterator walked them in.
    QMap<QString, QByteArray> contents;
    // Hidden entries count too, so a stray dot file makes two trees differ.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            // The trailing slash keeps a folder apart from a file of the same name and makes empty
            // folders part of the comparison. The frames folder, for instance, becomes the key
            // "bg_library_frames/" with no bytes.
            contents.insert(relative + QLatin1Char('/'), QByteArray());
        } else {
            QFile file(path);
            // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a
            // value.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            contents.insert(relative, file.readAll());
        }
    }
    return contents;
}

// The design's project with every picture path cut down to its file name.
ProjectFile withoutPaths(ProjectFile project)
{
    // The export directory belongs to the home the project was made on, so it would differ between
    // two homes even when the design is the same.
    project.exportDir.reset();
    // The paths arrive by reference and are rewritten in the copy this function was given.
    // cleanPath() first drops a trailing slash: the fileName() of "skin/bg_library_frames/" would
    // be empty, and the name of a frame folder would be lost from the comparison.
    SkinPackPictures::forEach(
        project, [](QString &path) { path = QFileInfo(QDir::cleanPath(path)).fileName(); });
    return project;
}

// Takes the project by value because forEach() hands out paths that can be written to, while the
// callers' projects are to stay as they are.
QStringList picturePaths(ProjectFile project)
{
    QStringList paths;
    SkinPackPictures::forEach(project, [&paths](QString &path) { paths.append(path); });
    return paths;
}

// Hidden entries are listed as well, so a temporary unpacking folder left behind shows up in the
// checks for an empty imports folder.
QStringList importsEntries()
{
    return QDir(SkinPackFlow::importsDir())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString writeTemplateAt(const QString &dir, const QString &name)
{
    // Makes an 80-byte file: a 16-byte header with the numbers 4, 4, 4 and 16, then 64 bytes of
    // 0x7f. The numbers go through qToLittleEndian() so the bytes are the same on a machine of
    // either byte order.
    QByteArray bytes(16, '\0');
    qToLittleEndian(quint32(4), bytes.data());
    qToLittleEndian(quint32(4), bytes.data() + 4);
    qToLittleEndian(quint32(4), bytes.data() + 8);
    qToLittleEndian(quint32(16), bytes.data() + 12);
    bytes.append(QByteArray(64, '\x7f'));
    return writeTestFile(dir + QLatin1Char('/') + name, bytes);
}

// Asked anew on each call, so a template written after a second TempHome was made lands in that
// home's kit.
QString templateDir()
{
    return AppPaths::kitDir() + QStringLiteral("/skins/default");
}

class SkinPackFlowTest : public StudioTest
{
protected:
    // The two sources of a moving library background: a clip that still has to be turned into
    // frames, and a folder of finished frames with its rate file.
    enum class Library { Video, Frames };

    // The design of the round trips on this home: a photo, two region pictures, an upper
    // partition picture, the library background and an icon replacement, every name with
    // spaces and Chinese characters.
    void buildDesign(StudioDesign &design, Library library)
    {
        const QString media = QStringLiteral("素材 A/");
        design.setSkinName(skinName);
        ASSERT_FALSE(
            design.loadPhoto(writePng(media + "整体 照片.png", Qt::darkCyan, QSize(96, 64))).alert);
        // chooseRegionImage() works on the selected region, so each region is selected before its
        // picture is chosen.
        design.canvasDidSelect(0);
        design.chooseRegionImage(writePng(media + "区域 一.png", Qt::yellow, QSize(12, 10)));
        design.canvasDidSelect(1);
        // The name has two suffixes on purpose: it must come back whole, not cut at the first dot.
        design.chooseRegionImage(writePng(media + "区域 二.jpg.png", Qt::magenta));
        design.pickSlotImage("upper", writePng(media + "上 半.png", Qt::blue, QSize(40, 20)));
        if (library == Library::Video) {
            // Ten frames a second for 0.6 seconds makes 6 frames, enough for a moving background
            // while the conversion stays short.
            const QString clip =
                m_clips.get(QStringLiteral("歌单 视频.mp4"),
                            lavfi(QStringLiteral("testsrc=size=160x90:rate=10:duration=0.6")));
            ASSERT_FALSE(clip.isEmpty());
            ASSERT_FALSE(design.pickSlotImage("library", clip).alert);
        } else {
            // Another skin directory's own frames, with their rate beside them.
            const QString skin = m_home.path("旧 皮肤/");
            QDir().mkpath(skin + "bg_library_frames");
            for (const QString &frame :
                 {QStringLiteral("f0001.jpg"), QStringLiteral("f0002.jpg")}) {
                QImage image(30, 12, QImage::Format_RGB32);
                // Only f0001 contains a "1", so the two frames get different greens and a swapped
                // or doubled frame changes the compared bytes.
                image.fill(frame.contains('1') ? Qt::green : Qt::darkGreen);
                ASSERT_TRUE(image.save(skin + "bg_library_frames/" + frame, "JPG"));
            }
            // The rate file lies beside the frame folder, not in it, so picking the folder alone
            // must be enough to bring the rate along.
            writeTestFile(skin + "bg_library.fps", "12.000\n");
            ASSERT_FALSE(design.pickSlotImage("library", skin + "bg_library_frames").alert);
        }
        writeTemplateAt(templateDir(), QStringLiteral("knob.bin"));
        // The template has to be on disk before this reload, and the reload has to come before the
        // replacements, which are matched to templates by name. The check for one resolved pair
        // proves that the match was made.
        design.reloadIconTemplates();
        design.setIconReplacements(
            {{QStringLiteral("knob.bin"), writePng(media + "旋钮 图标.png", Qt::red)}});
        ASSERT_EQ(design.resolvedIcons().pairs.size(), 1);
    }

    // Exports on this home, packs the design and imports the pack on a second home: the imported
    // design is the original but for the paths, and its export is the original's byte for byte.
    void roundTrip(Library library)
    {
        // The pack lies in a temporary folder of its own, apart from the homes, so it is still
        // there when the second home is in force.
        const QString pack = m_packs.filePath(QStringLiteral("舞台 灯光 2026.skinpack"));
        QMap<QString, QByteArray> originalExport;
        ProjectFile original;
        {
            // The block ends the first harness before the second home is set up, so nothing of its
            // design is left in memory for the import to lean on.
            PackHarness harness;
            buildDesign(harness.design, library);
            const std::optional<ExportFlow::Report> report = harness.save();
            ASSERT_TRUE(report && report->succeeded) << harness.events.join(' ').toStdString();
            // Read before the pack is made and while the first home is in force, since
            // exportRoot() gives another folder later.
            originalExport = contentsOf(AppPaths::exportRoot() + "/" + skinName);
            original = harness.design.snapshotProject();
            // Makes sure the original names real files. The comparison of names further down would
            // mean little if the paths were already dead here.
            for (const QString &path : picturePaths(original)) {
                EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
            }

            harness.exportPack(pack);
            EXPECT_FALSE(harness.packResult->alert);
            EXPECT_EQ(harness.status, QStringLiteral("皮肤包已导出：") + pack);
            EXPECT_TRUE(QFileInfo(pack).isFile());
        }
        // Holds for the clip as well, because the export writes a video library as frames. Without
        // this check two exports that both lack the background would compare equal.
        ASSERT_TRUE(originalExport.contains("bg_library_frames/"))
            << QStringList(originalExport.keys()).join(' ').toStdString();
        if (library == Library::Frames) {
            EXPECT_EQ(originalExport.value("bg_library.fps"), "12.000\n");
        }

        // From here on AppPaths and SkinSlots answer for the second home, until the end of the
        // function.
        const TempHome other;
        // The pack's icon replacement needs this template on the importing home, otherwise the
        // status would name it as missing and the export would differ.
        writeTemplateAt(templateDir(), QStringLiteral("knob.bin"));
        PackHarness harness;
        // The export root and the slot list are noted before the import, as the values it must
        // keep or extend by exactly one.
        const QString exportRoot = AppPaths::exportRoot();
        const QList<int> slotsBefore = SkinSlots::customSlotIndices();
        ASSERT_TRUE(harness.importPack(pack));
        EXPECT_FALSE(harness.packResult->alert) << harness.packResult->alert->message.toStdString();
        EXPECT_EQ(harness.status, QStringLiteral("已导入皮肤包「") + skinName + "」");
        EXPECT_TRUE(harness.packResult->slotListChanged);

        // A new slot named after the pack's skin, the export folder as it was.
        const QList<int> slotsAfter = SkinSlots::customSlotIndices();
        ASSERT_EQ(slotsAfter.size(), slotsBefore.size() + 1);
        const QString slot = SkinSlots::slotID(slotsAfter.last());
        EXPECT_EQ(harness.design.currentSlotID(), slot);
        EXPECT_EQ(SkinSlots::activeSlotID(), slot);
        EXPECT_EQ(SkinSlots::displayName(slot), skinName);
        EXPECT_EQ(AppPaths::exportRoot(), exportRoot);
        EXPECT_EQ(harness.design.exportRoot(), exportRoot);
        // Undo must not lead from the imported design back into the one that was open before.
        EXPECT_FALSE(harness.design.canUndo());

        // The design, with every picture in its own folder of the imports folder.
        const QString folder = SkinPackFlow::importsDir() + "/" + skinName;
        // The list must hold this one name, which also shows that no hidden unpacking folder
        // stayed behind.
        EXPECT_EQ(importsEntries(), QStringList({skinName}));
        const ProjectFile imported = harness.design.snapshotProject();
        EXPECT_EQ(withoutPaths(imported), withoutPaths(original));
        const QStringList paths = picturePaths(imported);
        EXPECT_EQ(paths.size(), picturePaths(original).size());
        for (const QString &path : paths) {
            // The first home's pictures are still on disk, so existence alone would not show that
            // the pack brought its own copies. The prefix does.
            EXPECT_TRUE(path.startsWith(folder + "/pictures/")) << path.toStdString();
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        }
        // The slot's project on disk must agree with the design in memory, otherwise the import
        // would be lost or changed at the next load.
        EXPECT_EQ(withoutPaths(ProjectFile::read(SkinSlots::projectPath(slotsAfter.last()))),
                  withoutPaths(imported));

        const std::optional<ExportFlow::Report> report = harness.save();
        ASSERT_TRUE(report && report->succeeded) << harness.events.join(' ').toStdString();
        // Compares names and bytes of the whole export, so a lost transform, colour or rate that
        // reaches the exported files shows up here.
        EXPECT_EQ(contentsOf(exportRoot + "/" + skinName), originalExport);

        // A second import of the same pack gets a folder of its own beside the first.
        const QMap<QString, QByteArray> first = contentsOf(folder);
        ASSERT_TRUE(harness.importPack(pack));
        EXPECT_FALSE(harness.packResult->alert);
        EXPECT_EQ(importsEntries(), QStringList({skinName, skinName + " (2)"}));
        // The second import may not write into the first one's folder, as the slot made by the
        // first still points to the pictures there.
        EXPECT_EQ(contentsOf(folder), first);
        EXPECT_TRUE(picturePaths(harness.design.snapshotProject())
                        .first()
                        .startsWith(SkinPackFlow::importsDir() + "/" + skinName + " (2)/"));
    }

    FfmpegClips m_clips;
    QTemporaryDir m_packs;
};

} // namespace

TEST_F(SkinPackFlowTest, VideoLibraryComesBackWithAnIdenticalExport)
{
    roundTrip(Library::Video);
}

TEST_F(SkinPackFlowTest, FrameFolderComesBackWithItsRateAndAnIdenticalExport)
{
    roundTrip(Library::Frames);
}

TEST_F(SkinPackFlowTest, IconWithoutTemplateHereIsNamedAndKept)
{
    const QString pack = m_packs.filePath(QStringLiteral("图标.skinpack"));
    {
        PackHarness harness;
        harness.design.setSkinName(QStringLiteral("图标 皮肤"));
        // The exporting home has both templates and the importing home gets knob.bin alone, which
        // leaves meter.bin without a partner there.
        writeTemplateAt(templateDir(), QStringLiteral("knob.bin"));
        writeTemplateAt(templateDir(), QStringLiteral("meter.bin"));
        harness.design.reloadIconTemplates();
        harness.design.setIconReplacements(
            {{QStringLiteral("knob.bin"), writePng("图标/旋钮.png")},
             {QStringLiteral("meter.bin"), writePng("图标/电平.png", Qt::green)}});
        harness.exportPack(pack);
        ASSERT_FALSE(harness.packResult->alert);
    }

    const TempHome other;
    writeTemplateAt(templateDir(), QStringLiteral("knob.bin"));
    PackHarness harness;
    ASSERT_TRUE(harness.importPack(pack));
    EXPECT_EQ(harness.status,
              QStringLiteral("已导入皮肤包「图标 皮肤」\n本机没有这些图标的模板，替换已留在工程里："
                             "meter.bin"));
    // The design in memory carries just the replacement it can apply. The stored project, read
    // next, keeps both with their pictures, so nothing is lost when the template turns up later.
    EXPECT_EQ(harness.design.state().iconReplacements.keys(), QStringList({"knob.bin"}));
    const int n = SkinSlots::customSlotIndices().last();
    const ProjectFile stored = ProjectFile::read(SkinSlots::projectPath(n));
    ASSERT_TRUE(stored.icons);
    ASSERT_EQ(stored.icons->size(), 2);
    EXPECT_EQ(stored.icons->at(1).templateName, QStringLiteral("meter.bin"));
    EXPECT_TRUE(QFileInfo::exists(stored.icons->at(1).source));
}

TEST_F(SkinPackFlowTest, FullSlotListRefusesBeforeUnpacking)
{
    const QString pack = m_packs.filePath(QStringLiteral("满.skinpack"));
    PackHarness harness;
    harness.design.setSkinName(QStringLiteral("满"));
    harness.exportPack(pack);
    ASSERT_FALSE(harness.packResult->alert);

    // Takes the numbers from 1 to maxSlotCount, so no number is free for an import.
    QList<int> all;
    for (int n = 1; n <= SkinSlots::maxSlotCount; ++n) {
        all.append(n);
    }
    SkinSlots::setCustomSlotIndices(all);
    const QString slotBefore = harness.design.currentSlotID();
    // False means that the preparation gave no job: the pack was never unpacked, and so the
    // imports folder stays empty.
    EXPECT_FALSE(harness.importPack(pack));
    ASSERT_TRUE(harness.packResult->alert);
    EXPECT_EQ(harness.packResult->alert->title, QStringLiteral("皮肤数量已满"));
    EXPECT_EQ(SkinSlots::customSlotIndices(), all);
    EXPECT_EQ(harness.design.currentSlotID(), slotBefore);
    EXPECT_TRUE(importsEntries().isEmpty());

    // Slots made while the pack was unpacked: refused at the report, its folder removed.
    SkinSlots::setCustomSlotIndices({1, 2, 3});
    // Prepared while three slots leave room, so a job is handed out. The list is filled after the
    // unpacking, and finish() has to check the room again.
    const SkinPackFlow::ImportPreparation preparation = SkinPackFlow::prepareImport(pack);
    ASSERT_TRUE(preparation.job);
    // The job is run by a direct call and not through importPack(), which would go straight on to
    // finish() and leave no moment to fill the slot list in between.
    const SkinPackOutcome outcome = SkinPackRunner::run(*preparation.job);
    ASSERT_TRUE(outcome.succeeded());
    SkinSlots::setCustomSlotIndices(all);
    const StudioResult refused = SkinPackFlow::finish(harness.design, *preparation.job, outcome);
    ASSERT_TRUE(refused.alert);
    EXPECT_EQ(refused.alert->title, QStringLiteral("皮肤数量已满"));
    EXPECT_FALSE(refused.slotListChanged);
    EXPECT_EQ(SkinSlots::customSlotIndices(), all);
    EXPECT_TRUE(importsEntries().isEmpty());
}

TEST_F(SkinPackFlowTest, RefusedPackLeavesNeitherSlotNorFolder)
{
    const QString good = m_packs.filePath(QStringLiteral("好 包.skinpack"));
    {
        PackHarness harness;
        harness.design.setSkinName(QStringLiteral("好 包"));
        harness.design.loadPhoto(writePng("照片 好.png", Qt::cyan, QSize(64, 48)));
        harness.exportPack(good);
        ASSERT_FALSE(harness.packResult->alert);
    }
    QFile packFile(good);
    ASSERT_TRUE(packFile.open(QIODevice::ReadOnly));
    // The bytes of a good pack are kept so that a truncated one can be cut from them.
    const QByteArray bytes = packFile.readAll();

    struct Case
    {
        const char *name;
        QString pack;
        SkinPackLimits limits;
        QString message;
    };
    // Both limits are set below what the good pack holds, so the same file that is valid under the
    // default limits is refused, and the message must name the limit of 200 bytes or 2 files.
    SkinPackLimits fewBytes;
    fewBytes.maxBytes = 200;
    SkinPackLimits fewFiles;
    fewFiles.maxEntries = 2;
    const QList<Case> cases = {
        {"no zip",
         writeTestFile(m_packs.filePath("坏 包.skinpack"), "not a zip at all"),
         {},
         QStringLiteral("文件不是有效的皮肤包：坏 包.skinpack")},
        {"cut short",
         writeTestFile(m_packs.filePath("半 包.skinpack"), bytes.left(bytes.size() / 2)),
         {},
         QStringLiteral("文件不是有效的皮肤包：半 包.skinpack")},
        {"over the bytes", good, fewBytes, QStringLiteral("皮肤包解开后超过 200 字节。")},
        {"over the files", good, fewFiles, QStringLiteral("皮肤包里的文件超过 2 个。")},
    };
    PackHarness harness;
    // Noted once before the loop: a slot left behind by one case would also fail the cases after
    // it.
    const QList<int> slotsBefore = SkinSlots::customSlotIndices();
    const QString slotBefore = harness.design.currentSlotID();
    for (const Case &c : cases) {
        harness.events.clear();
        // True here means the pack got past the preparation, so these refusals come from the
        // worker. The full slot list, in contrast, is refused before it.
        ASSERT_TRUE(harness.importPack(c.pack, c.limits)) << c.name;
        ASSERT_TRUE(harness.packResult->alert) << c.name;
        EXPECT_EQ(harness.packResult->alert->title, QStringLiteral("无法导入皮肤包")) << c.name;
        EXPECT_EQ(harness.packResult->alert->message, c.message) << c.name;
        EXPECT_FALSE(harness.packResult->slotListChanged) << c.name;
        EXPECT_EQ(SkinSlots::customSlotIndices(), slotsBefore) << c.name;
        EXPECT_EQ(harness.design.currentSlotID(), slotBefore) << c.name;
        // Unpacking may have begun before a limit was hit, so the folder is listed with hidden
        // entries to show that the partial result is gone.
        EXPECT_TRUE(importsEntries().isEmpty())
            << c.name << importsEntries().join(' ').toStdString();
    }
}

TEST_F(SkinPackFlowTest, PackTooLargeForTheImportIsRefusedWhenExporting)
{
    PackHarness harness;
    harness.design.loadPhoto(writePng("大 照片.png", Qt::cyan, QSize(64, 48)));
    SkinPackLimits tiny;
    // The picture and the project take more than 100 bytes. The export applies the same kind of
    // limits as the import, so it does not hand out a pack that the import would turn down.
    tiny.maxBytes = 100;
    const QString pack = m_packs.filePath(QStringLiteral("大.skinpack"));
    harness.exportPack(pack, tiny);
    ASSERT_TRUE(harness.packResult->alert);
    EXPECT_EQ(harness.packResult->alert->title, QStringLiteral("无法导出皮肤包"));
    EXPECT_TRUE(harness.packResult->alert->message.contains(tiny.bytesText()))
        << harness.packResult->alert->message.toStdString();
    // A refused export must not leave a partial file under the chosen name.
    EXPECT_FALSE(QFileInfo::exists(pack));
}

TEST_F(SkinPackFlowTest, LeftoversOfAKilledImportAreRemovedAtStart)
{
    const QString imports = SkinPackFlow::importsDir();
    // Two folders with the prefix .unpacking- stand for imports that were cut off, one in the
    // middle of a picture. The other two entries must stay: a finished import, and a hidden file
    // without that prefix.
    writeTestFile(imports + "/.unpacking-a1B2c3/pictures/舞台.png", "half");
    writeTestFile(imports + "/.unpacking-Zz9999/pack.json", "{}");
    writeTestFile(imports + "/早前 导入/pictures/舞台.png", "kept");
    writeTestFile(imports + "/.其他", "kept");
    SkinPackFlow::removeLeftovers();
    EXPECT_EQ(importsEntries(), QStringList({".其他", "早前 导入"}));
    EXPECT_TRUE(QFileInfo::exists(imports + "/早前 导入/pictures/舞台.png"));
}

TEST_F(SkinPackFlowTest, ImportFolderNamesNeverHideNorReplace)
{
    const QString imports = SkinPackFlow::importsDir();
    // With the plain name and "(2)" both taken, the next free one for the same skin is "(3)".
    QDir().mkpath(imports + "/舞台");
    QDir().mkpath(imports + "/舞台 (2)");
    struct Case
    {
        QString skin;
        QString folder;
    };
    // A blank name falls back to a default one. A leading dot is replaced so the folder is not
    // hidden, and ".." becomes two underscores, so the name can't lead out of the imports folder.
    const QList<Case> cases = {
        {"舞台", "舞台 (3)"}, {"新 舞台", "新 舞台"}, {"  ", "我的皮肤"},
        {"a/b:c", "a_b_c"},   {".hidden", "_hidden"}, {"..", "__"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SkinPackFlow::importFolderName(c.skin), c.folder) << c.skin.toStdString();
    }
}
