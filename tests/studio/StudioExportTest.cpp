/*
 * Walks a StudioDesign through the steps of an export. checkExport yields a stop, a question or
 * neither, prepareExport copies the design into an ExportJob, Exporter::exportSkin writes that
 * job's request, and finishExport turns job and result into a status text and stores the default
 * skin. Tests of a single step read the job or build the ExportResult by hand, while two tests run
 * the real exporter. The last tests cover the separate question about saved slots that share a
 * skin directory. Several counts rest on a new design starting with two regions.
 */
#include "StudioFixture.h"

#include "export/Exporter.h"
#include "store/SkinSlots.h"

namespace {

void removeAllRegions(StudioDesign &design)
{
    // Index 0 is valid as long as the list is not empty, and each pass must delete one region. A
    // region that deleteRegion left in place would keep this loop running forever.
    while (!design.regions().list().isEmpty()) {
        design.canvasDidSelect(0);
        design.deleteRegion();
    }
}

} // namespace

using ExportPrepTest = StudioTest;

TEST_F(ExportPrepTest, DesignWithoutRegionsNeedsANativeBackgroundOrConsent)
{
    enum class Library { None, Existing, Deleted };
    struct Case
    {
        double opacity;
        Library library;
        bool stops, asks;
    };
    // Without regions the background decides. At opacity 0.01 a missing library picture stops the
    // export, while 0.02 is already enough for a question, so the cut-off lies between those two
    // values. An existing library picture passes without stop or question, even at 0.01.
    const QList<Case> cases = {
        {0.35, Library::Existing, false, false}, {0.01, Library::Existing, false, false},
        {0.01, Library::None, true, false},      {0.01, Library::Deleted, true, false},
        {0.35, Library::Deleted, false, true},   {0.02, Library::None, false, true},
    };
    for (const Case &c : cases) {
        StudioDesign design;
        removeAllRegions(design);
        design.bgOpacityChanged(c.opacity);
        if (c.library != Library::None) {
            const QString path = writePng("lib.png");
            design.pickSlotImage("library", path);
            if (c.library == Library::Deleted) {
                // Removed only after the slot has taken the path, so checkExport meets a path that
                // is set but leads nowhere. The table expects the same outcome as for no picture:
                // a stop at 0.01.
                QFile::remove(path);
            }
        }
        const Precheck check = design.checkExport();
        EXPECT_EQ(check.stop.has_value(), c.stops) << c.opacity << int(c.library);
        EXPECT_EQ(check.question.has_value(), c.asks) << c.opacity << int(c.library);
        if (c.stops) {
            EXPECT_EQ(*check.stop,
                      Alert({"没有可显示的内容", "当前没有区域、全屏底图或原生背景图。\n"
                                                 "请先载入歌单背景，或添加区域后再保存。"}));
        }
    }

    // The opacity is left untouched here, so the 0.35 in the expected text is also the value a new
    // design starts with.
    StudioDesign design;
    removeAllRegions(design);
    const Precheck check = design.checkExport();
    ASSERT_TRUE(check.question);
    EXPECT_EQ(*check.question,
              Question({"只导出背景图",
                        "当前没有区域，将只写入 background.png（底图透明度 0.35）。\n确定继续？",
                        {"继续导出", "取消"}}));
}

TEST_F(ExportPrepTest, MoreRegionsThanTheEngineReadsNeedConsentAndAreHandedOverComplete)
{
    StudioDesign design;
    // 28 added regions plus the two of a new design make the 30 named in the question.
    for (int i = 0; i < 28; ++i) {
        design.addRegion();
    }
    const Precheck check = design.checkExport();
    ASSERT_TRUE(check.question);
    EXPECT_EQ(*check.question, Question({"区域数量超过引擎上限",
                                         "引擎最多读取 24 行 regions.txt，当前有 30 个区域。\n"
                                         "继续导出只会写前 24 个区域（工程文件仍会完整保存）。",
                                         {"继续导出前 24 个", "取消"}}));
    // prepareExport does not cut the list to 24. The request carries all 30 regions, so the limit
    // has to be applied further on, when the skin is written.
    EXPECT_EQ(design.prepareExport().request.regions.size(), 30);

    // One selection serves six deletions, which relies on deleteRegion leaving another region
    // selected. 30 - 6 = 24, and the limit itself must not raise the question; only a 25th region
    // does.
    design.canvasDidSelect(0);
    for (int i = 0; i < 6; ++i) {
        design.deleteRegion();
    }
    EXPECT_FALSE(design.checkExport().question) << "exactly 24 regions";
}

TEST_F(ExportPrepTest, CheckCleansTheSkinNameBeforeAnyQuestion)
{
    StudioDesign design;
    removeAllRegions(design);
    // checkExport changes the design, not just its answer: the outer spaces go and the slash
    // becomes an underscore, giving a_b. skinNameChanged lets the caller know that the name
    // differs from what was typed.
    design.setSkinName(QStringLiteral(" a/b "));
    const Precheck check = design.checkExport();
    EXPECT_TRUE(check.question);
    EXPECT_TRUE(check.skinNameChanged);
    EXPECT_EQ(design.skinName(), QStringLiteral("a_b"));

    // An empty name would leave no folder name for the skin, so checkExport puts the default name
    // in its place.
    design.setSkinName(QString());
    design.checkExport();
    EXPECT_EQ(design.skinName(), QStringLiteral("我的皮肤"));
}

TEST_F(ExportPrepTest, RequestCopiesTheDesignWithABlackBaseWhenThereIsNoPhoto)
{
    // The template must be on disk before reloadIconTemplates runs. Its replacement picture does
    // not exist, so the icon ends up in skippedIcons with the reason that its source cannot be
    // read.
    writeTemplate(QStringLiteral("gone.bin"), 4);
    StudioDesign design;
    design.reloadIconTemplates();
    design.setIconReplacements({{"gone.bin", m_home.path("missing.png")}});
    design.setPhotoTransform({1.2, 0.1, 0.2});
    design.bgOpacityChanged(0.7);
    design.slotOpacityChanged("library", 0.4);
    design.applyPhotoParam(DesignBackdrop::tagLibraryScale, 1.5);
    design.setSkinName(QStringLiteral("皮肤:一"));
    design.setCurrentSlotID("slot3");

    const ExportJob job = design.prepareExport();
    const ExportRequest &request = job.request;
    ASSERT_EQ(request.image.size(), QSize(1512, 982));
    EXPECT_EQ(request.image.pixelColor(0, 0), QColor(Qt::black));
    // The last pixel of a 1512 x 982 image, as coordinates start at 0. Together with (0, 0) it
    // checks opposite corners of the base.
    EXPECT_EQ(request.image.pixelColor(1511, 981), QColor(Qt::black));
    EXPECT_EQ(request.transform, (PhotoTransform{1.2, 0.1, 0.2}));
    EXPECT_EQ(request.regions, design.regions().list());
    EXPECT_DOUBLE_EQ(request.backgroundOpacity, 0.7);
    EXPECT_EQ(request.fontColor, design.backdrop().fontColor());
    EXPECT_EQ(request.slotOpacity, design.backdrop().slotOpacities());
    EXPECT_DOUBLE_EQ(request.libraryScale, 1.5);
    // Setting an opacity for the library slot does not give it a picture, so both picture maps
    // stay empty.
    EXPECT_TRUE(request.slotImages.isEmpty());
    EXPECT_TRUE(request.slotMediaPaths.isEmpty());
    EXPECT_TRUE(request.icons.isEmpty()) << "the editor's export writes no icons";
    // checkExport was not called in this test, so prepareExport has to deliver the cleaned name by
    // itself; here the colon becomes an underscore.
    EXPECT_EQ(request.skinName, QStringLiteral("皮肤_一"));
    EXPECT_EQ(request.exportRoot, design.exportRoot());
    EXPECT_EQ(job.skippedIcons, QStringList({"gone.bin（源图读不到）"}));
    EXPECT_TRUE(job.notes.isEmpty());
    EXPECT_EQ(job.slotID, QStringLiteral("slot3"));

    const QString photo = writePng("photo.png", Qt::white, QSize(20, 10));
    design.loadPhoto(photo);
    // With a photo loaded, the image has the photo's own size, 20 x 10, and is not scaled to the
    // 1512 x 982 of the black base.
    EXPECT_EQ(design.prepareExport().request.image.size(), QSize(20, 10));
}

TEST_F(ExportPrepTest, LibraryPictureIsHandedOverAsMediaOrStillOrANote)
{
    QDir().mkpath(m_home.path("frames"));
    struct Case
    {
        QString path;
        bool media, still;
        QString note;
    };
    // The content is just three letters, so a clip is recognised without decoding it, and the
    // upper-case ending must count too. Media is handed over as a path, a still as a decoded
    // image.
    const QString clip = writeTestFile(m_home.path("clip.MOV"), "mov");
    const QString still = writePng("still.png");
    const QString broken = writeTestFile(m_home.path("broken.png"), "no png");
    const QString missingGif = m_home.path("missing.gif");
    const QList<Case> cases = {
        {clip, true, false, {}},
        {m_home.path("frames"), true, false, {}},
        {still, false, true, {}},
        {broken, false, false, "library 底图读不到，已跳过"},
        {missingGif, false, false, "动态背景读不到，已跳过：" + missingGif},
    };
    for (const Case &c : cases) {
        StudioDesign design;
        // Paths from a project file are taken as they stand, without decoding.
        ProjectFile project = design.snapshotProject();
        // The upper slot gets a readable picture in each case, yet must never reach slotImages:
        // only the library picture is taken over.
        project.slotImages = QMap<QString, QString>{{"library", c.path}, {"upper", still}};
        design.applyProject(project, true);

        const ExportJob job = design.prepareExport();
        // value() gives an empty string for a missing key, so cases without media also check that
        // no path was handed over.
        EXPECT_EQ(job.request.slotMediaPaths.value("library"), c.media ? c.path : QString())
            << c.path.toStdString();
        EXPECT_EQ(job.request.slotImages.contains("library"), c.still) << c.path.toStdString();
        EXPECT_FALSE(job.request.slotImages.contains("upper"));
        EXPECT_EQ(job.notes, c.note.isEmpty() ? QStringList() : QStringList(c.note))
            << c.path.toStdString();
    }
}

TEST_F(ExportPrepTest, FinishedExportReportsAndBecomesTheDefaultSkin)
{
    StudioDesign design;
    design.setSkinName(QStringLiteral("夜店"));
    design.setCurrentSlotID("slot2");
    ExportJob job = design.prepareExport();
    job.skippedIcons = {"a.bin（模板已不存在）"};
    job.notes = {"library 底图读不到，已跳过"};
    // The current slot moves on between prepareExport and finishExport. The job still holds slot2,
    // which must become the active slot, while the project is saved to slot5, the current one.
    design.setCurrentSlotID("slot5");

    ExportResult result;
    result.dir = m_home.path("skins/夜店");
    result.regionCount = 2;
    result.canvasPixels = QSize(1512, 932);
    result.warnings = {"警告一"};

    StudioResult report = design.finishExport(job, result);
    // Warnings, skipped icons and notes share one line in that order. The canvas size comes from
    // the result, not from the request's image.
    EXPECT_EQ(report.status, "已导出：" + result.dir +
                                 "\n2 个区域 · 画布 1512×932\n"
                                 "警告一；跳过 a.bin（模板已不存在）；library 底图读不到，已跳过"
                                 "\n已设为默认皮肤：夜店（下次打开自动选中当前槽位）");
    EXPECT_EQ(SkinSlots::defaultSkinName(), QStringLiteral("夜店"));
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot2"))
        << "the slot the export started in";
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(5))) << "the current slot is saved";

    // With all three lists empty their line disappears entirely, and an icon count above zero adds
    // its own part after the canvas size.
    result.warnings.clear();
    result.iconCount = 3;
    job.skippedIcons.clear();
    job.notes.clear();
    report = design.finishExport(job, result);
    EXPECT_EQ(report.status, "已导出：" + result.dir +
                                 "\n2 个区域 · 画布 1512×932 · 3 个图标"
                                 "\n已设为默认皮肤：夜店（下次打开自动选中当前槽位）");
}

TEST_F(ExportPrepTest, DesignWithoutPhotoExportsOnTheBlackBase)
{
    StudioDesign design;
    design.canvasDidSelect(1);
    design.deleteRegion();
    design.setSkinName(QStringLiteral("黑底"));
    ASSERT_FALSE(design.checkExport().question);

    const ExportJob job = design.prepareExport();
    const ExportResult result = Exporter::exportSkin(job.request);
    const StudioResult report = design.finishExport(job, result);

    EXPECT_EQ(result.dir, design.exportRoot() + QStringLiteral("/黑底"));
    EXPECT_TRUE(QFileInfo::exists(result.dir + "/topbar.png"));
    // The expected start ends at the × sign and the check below looks only at the last line, so
    // warnings in between may vary without failing the test.
    EXPECT_TRUE(report.status->startsWith("已导出：" + result.dir + "\n1 个区域 · 画布 " +
                                          QString::number(result.canvasPixels.width()) + "×"))
        << report.status->toStdString();
    EXPECT_TRUE(report.status->endsWith("\n已设为默认皮肤：黑底（下次打开自动选中当前槽位）"));
}

TEST_F(ExportPrepTest, PicturesDecodedForTheExportAreProtectedFromItsCleanUp)
{
    StudioDesign design;
    design.setSkinName(QStringLiteral("自带"));
    // Both pictures lie in the skin directory under names the clean-up removes.
    const QString dir = design.exportRoot() + QStringLiteral("/自带");
    // An earlier export made the folder a skin directory.
    writeTestFile(dir + QStringLiteral("/regions.txt"), {});
    const QString inDir = dir + QStringLiteral("/myphoto.png");
    const QString stillInDir = dir + QStringLiteral("/still.png");
    for (const QString &path : {inDir, stillInDir}) {
        QImage picture(40, 25, QImage::Format_RGB32);
        picture.fill(Qt::white);
        ASSERT_TRUE(picture.save(path, "PNG"));
    }
    ASSERT_FALSE(design.loadPhoto(inDir).alert);
    // Taken after loadPhoto so that the snapshot includes the photo; applying a project without it
    // would lose the first of the two protected paths.
    ProjectFile project = design.snapshotProject();
    project.slotImages = QMap<QString, QString>{{"library", stillInDir}};
    design.applyProject(project, true);

    const ExportJob job = design.prepareExport();
    EXPECT_TRUE(job.request.protectedPaths.contains(inDir));
    EXPECT_TRUE(job.request.protectedPaths.contains(stillInDir));
    Exporter::exportSkin(job.request);

    EXPECT_TRUE(QFileInfo::exists(inDir));
    EXPECT_TRUE(QFileInfo::exists(stillInDir));
    // Shows that the export really wrote the library picture, so the two sources did not survive
    // merely because nothing happened.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/bg_library.png")));
}

TEST_F(ExportPrepTest, AnotherSlotUsingTheSameSkinDirectoryIsFound)
{
    enum class Slot2 { Project, ProjectElsewhere, SkinDirOnly, Nothing };
    struct Case
    {
        const char *name;
        Slot2 slot2;
        QString theirName;
        QString ourName;
        bool shared;
    };
    // Names are compared after cleaning and without regard to case: a/b and " a:b " both become
    // a_b, and an empty name counts as the default one. A slot with only a skin directory is
    // matched by the name 自定义皮肤2.
    const QList<Case> cases = {
        {"same name", Slot2::Project, "夜店", "夜店", true},
        {"same after cleaning", Slot2::Project, "a/b", " a:b ", true},
        {"differs only in case", Slot2::Project, "Night", "night", true},
        {"both empty", Slot2::Project, "", "我的皮肤", true},
        {"other name", Slot2::Project, "夜店", "白天", false},
        {"other export folder", Slot2::ProjectElsewhere, "夜店", "夜店", false},
        {"skin directory without project", Slot2::SkinDirOnly, {}, "自定义皮肤2", true},
        {"skin directory without project, other name", Slot2::SkinDirOnly, {}, "夜店", false},
        {"slot without anything", Slot2::Nothing, {}, "自定义皮肤2", false},
    };
    for (const Case &c : cases) {
        // A new home for each case, made before both designs, keeps slot 2 of one case from
        // showing up in the next.
        TempHome home;
        StudioDesign theirs;
        theirs.setSkinName(c.theirName);
        theirs.setCurrentSlotID("slot2");
        switch (c.slot2) {
        case Slot2::Project:
            ASSERT_FALSE(theirs.saveCurrentSlot(false).alert);
            break;
        case Slot2::ProjectElsewhere: {
            ProjectFile project = theirs.snapshotProject();
            project.exportDir = home.path("elsewhere");
            // Written directly to the slot's file because only the export folder should differ;
            // the equal skin name then must not count as a clash.
            writeTestFile(SkinSlots::projectPath(2), project.encode());
            break;
        }
        case Slot2::SkinDirOnly:
            ASSERT_TRUE(QDir().mkpath(SkinSlots::customDir(2)));
            break;
        case Slot2::Nothing:
            break;
        }
        // The current slot's own project never counts.
        StudioDesign ours;
        ours.setSkinName(c.ourName);
        ours.setCurrentSlotID("slot1");
        ASSERT_FALSE(ours.saveCurrentSlot(false).alert);

        EXPECT_EQ(ours.slotsSharingSkinDir(), c.shared ? QList<int>({2}) : QList<int>()) << c.name;
        EXPECT_EQ(ours.sharedSkinDirQuestion().has_value(), c.shared) << c.name;
    }
}

TEST_F(ExportPrepTest, SharedSkinDirectoryQuestionNamesTheSlotsAndDefaultsToCancel)
{
    for (const int n : {2, 3}) {
        StudioDesign other;
        // Three spellings of one name: the question quotes each slot's own spelling, in slot
        // order, while the path uses the current design's night.
        other.setSkinName(n == 2 ? "Night" : "NIGHT");
        other.setCurrentSlotID(SkinSlots::slotID(n));
        ASSERT_FALSE(other.saveCurrentSlot(false).alert);
    }
    StudioDesign design;
    design.setSkinName("night");
    const std::optional<Question> question = design.sharedSkinDirQuestion();
    ASSERT_TRUE(question);
    // The trailing 1 is the index of the default button, counted from 0, and so points to the
    // cancel button.
    EXPECT_EQ(*question,
              Question({"皮肤目录重名",
                        "「Night」、「NIGHT」也使用这个皮肤目录：\n" + design.exportRoot() +
                            "/night\n继续导出会覆盖它的皮肤文件。换一个皮肤名称可以避免冲突。",
                        {"仍然导出", "取消"},
                        1}));
}
