/*
 * Checks an export from the questions asked before it to the report given after it, and then the
 * saving and opening of project files. Preparation runs against a harness that replays scripted
 * answers and records each prompt as an event, and yields a task only if the export may go on.
 * Finishing combines the design, that task and an outcome into a report, so the tests can feed it
 * invented outcomes without exporting anything. One test runs the whole chain through the harness.
 * Looped export cases build a fresh temporary home before their design, because slots and
 * preferences saved by one case would otherwise change the next.
 */
#include "FlowHarness.h"
#include "StudioFixture.h"

#include "export/ExportError.h"
#include "platform/Preferences.h"
#include "store/SkinSlots.h"

#include <functional>

namespace {

// Deletion works on the selection, so the first region is selected anew on each pass. The loop
// ends because every pass shortens the list; a design without regions is left alone.
void removeAllRegions(StudioDesign &design)
{
    while (!design.regions().list().isEmpty()) {
        design.canvasDidSelect(0);
        design.deleteRegion();
    }
}

// Builds a successful outcome: a result and an empty error text. The failed counterpart has no
// result and a message. The 2 regions and 1512 by 932 pixels reappear in the status text that the
// report test expects.
ExportOutcome succeeded(const QString &dir)
{
    ExportResult result;
    result.dir = dir;
    result.regionCount = 2;
    result.canvasPixels = QSize(1512, 932);
    return {result, {}};
}

// The alert of an export refused because dir holds files that are no skin.
Alert notSkinAlert(const QString &dir)
{
    return {QStringLiteral("导出失败"), ExportError::notSkinFolder(dir).message()};
}

} // namespace

using ExportFlowTest = StudioTest;

TEST_F(ExportFlowTest, PreparationShowsItsAlertsAndQuestionsInOrderAndStopsWhereTheUserSays)
{
    struct Case
    {
        const char *name;
        // May be empty, in which case the design stays as the initial slot loaded it.
        std::function<void(StudioDesign &)> setup;
        ExportCompletion completion;
        bool running;
        // Replies are given in the order the questions come. 0 goes on; both 1 and -1 stop the
        // preparation.
        QList<int> answers;
        // The exact sequence expected, so an extra prompt, a missing one or a changed order fails
        // the row.
        QStringList events;
        bool goes;
    };
    const auto noRegions = [](StudioDesign &d) { removeAllRegions(d); };
    const auto thirtyRegions = [](StudioDesign &d) {
        // Adds 28 regions to those the initial slot already has, which together exceed the limit
        // the question is about.
        for (int i = 0; i < 28; ++i) {
            d.addRegion();
        }
    };
    // Slot 2 is saved under slot 1's name, so both export into one skin directory.
    const auto sharedDir = [](StudioDesign &) {
        // A second design writes slot 2 to the same home, leaving the design under test untouched.
        // The clash is therefore found from what is stored, not from what is open in the editor.
        StudioDesign other;
        other.setSkinName("自定义皮肤1");
        other.setCurrentSlotID("slot2");
        other.saveCurrentSlot(false);
    };
    const QString name = QStringLiteral("name:自定义皮肤1");
    // Failing to save the slot is the one alert here that does not stop the export: its row lists
    // the alert before the name and still yields a task. The row with nothing to show ends at its
    // alert with no question asked.
    const QList<Case> cases = {
        {"plain", {}, ExportCompletion::None, false, {}, {name}, true},
        {"background only, go on",
         noRegions,
         ExportCompletion::None,
         false,
         {0},
         {name, "ask:只导出背景图"},
         true},
        {"background only, cancel",
         noRegions,
         ExportCompletion::None,
         false,
         {1},
         {name, "ask:只导出背景图"},
         false},
        {"nothing to show",
         [](StudioDesign &d) {
             // Without regions alone the user is asked whether to export just the background. An
             // opacity of 0.01 as well leaves nothing visible, so the question gives way to an
             // alert.
             removeAllRegions(d);
             d.bgOpacityChanged(0.01);
         },
         ExportCompletion::None,
         false,
         {},
         {name, "alert:没有可显示的内容"},
         false},
        {"too many, cancel",
         thirtyRegions,
         ExportCompletion::Restart,
         false,
         {1},
         {name, "ask:区域数量超过引擎上限"},
         false},
        {"too many, go on",
         thirtyRegions,
         ExportCompletion::None,
         false,
         {0},
         {name, "ask:区域数量超过引擎上限"},
         true},
        {"name cleaned before asking",
         [](StudioDesign &d) {
             // The name " a/b " must arrive as a_b, with outer spaces gone and the slash replaced,
             // and before the question. Cancelling afterwards does not hold the cleaned name back.
             removeAllRegions(d);
             d.setSkinName(" a/b ");
         },
         ExportCompletion::None,
         false,
         {-1},
         {"name:a_b", "ask:只导出背景图"},
         false},
        {"slot cannot be saved",
         [](StudioDesign &) { writeTestFile(SkinSlots::projectsDir(), "in the way"); },
         ExportCompletion::Save,
         false,
         {},
         {"alert:槽位保存失败", name},
         true},
        {"shared skin directory, cancel",
         sharedDir,
         ExportCompletion::Save,
         false,
         {1},
         {name, "ask:皮肤目录重名"},
         false},
        {"shared skin directory, go on",
         sharedDir,
         ExportCompletion::Restart,
         false,
         {0},
         {name, "ask:皮肤目录重名"},
         true},
        {"no regions and a shared skin directory",
         [&](StudioDesign &d) {
             // Both conditions hold, so two questions follow in a fixed order. The answers 0 and
             // -1 accept the first and stop at the second, showing that one yes does not cover the
             // other.
             removeAllRegions(d);
             sharedDir(d);
         },
         ExportCompletion::None,
         false,
         {0, -1},
         {name, "ask:只导出背景图", "ask:皮肤目录重名"},
         false},
        {"export running", {}, ExportCompletion::Save, true, {}, {}, false},
    };
    for (const Case &c : cases) {
        TempHome home;
        FlowHarness h;
        // Has to come before the setup, which edits the loaded slot; loading afterwards could
        // replace those edits.
        h.design.loadInitialSlot();
        if (c.setup) {
            c.setup(h.design);
        }
        h.answers = c.answers;
        const ExportFlow::Preparation preparation =
            ExportFlow::prepare(h.design, c.completion, c.running, h.prompts());
        EXPECT_EQ(h.events, c.events) << c.name;
        EXPECT_EQ(preparation.task.has_value(), c.goes) << c.name;
        if (c.goes) {
            EXPECT_EQ(preparation.studio.status, "正在导出「" + h.design.skinName() + "」…")
                << c.name;
            EXPECT_EQ(preparation.task->completion, c.completion) << c.name;
            // The job must carry the regions the design holds now, including the empty list of the
            // background-only row.
            EXPECT_EQ(preparation.task->job.request.regions, h.design.regions().list()) << c.name;
        }
        // With an export under way, preparation returns before any prompt or save, which is why
        // this row expects no events, not even the name, although its completion is Save.
        if (c.running) {
            EXPECT_EQ(preparation.studio.status, QStringLiteral("正在导出，请等待当前导出完成"));
            EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(1)))
                << "a refused save saves nothing";
        }
    }
}

TEST_F(ExportFlowTest, ReportFollowsTheOutcomeAndTheCompletion)
{
    struct Case
    {
        ExportCompletion completion;
        bool success;
        // Compared as a prefix, so the Restart row fixes only the opening words. Failed rows leave
        // it empty, as they compare against a fixed status instead.
        QString statusStart;
        bool launch;
    };
    const QString dir = m_home.path("skins/夜店");
    const QList<Case> cases = {
        {ExportCompletion::None, true,
         "已导出：" + dir + "\n2 个区域 · 画布 1512×932\n已设为默认皮肤：夜店", false},
        {ExportCompletion::Save, true,
         "皮肤已保存到列表：夜店\n图片和参数已保存，独立皮肤目录已生成。", false},
        {ExportCompletion::Restart, true, "已导出：", true},
        {ExportCompletion::Save, false, {}, false},
        {ExportCompletion::Restart, false, {}, false},
    };
    for (const Case &c : cases) {
        TempHome home;
        StudioDesign design;
        design.setSkinName("夜店");
        design.setCurrentSlotID("slot2");
        const ExportTask task{design.prepareExport(), c.completion};
        // The user moves to another slot while the export runs. After success slot 2, where the
        // task was prepared, must become the active one, while the contents of slot 3, now
        // current, must still be saved.
        design.setCurrentSlotID("slot3");

        const ExportOutcome outcome =
            c.success ? succeeded(dir) : ExportOutcome{std::nullopt, "写入失败：regions.txt"};
        const ExportFlow::Report report = ExportFlow::finish(design, task, outcome);
        // The row number is the distance of the element from the start of the list. This works
        // only because the loop binds a reference to the stored element; a copy would have an
        // unrelated address.
        const int row = int(&c - cases.data());
        EXPECT_EQ(report.succeeded, c.success) << row;
        EXPECT_EQ(report.refreshSlots, c.success) << row;
        EXPECT_EQ(report.refreshSeratoList, c.success) << row;
        // Launching needs both success and the Restart completion, whereas the two refresh flags
        // follow success alone.
        EXPECT_EQ(report.launchSerato, c.launch) << row;
        if (c.success) {
            ASSERT_TRUE(report.studio.status) << row;
            EXPECT_TRUE(report.studio.status->startsWith(c.statusStart))
                << report.studio.status->toStdString();
            EXPECT_FALSE(report.studio.alert);
            EXPECT_EQ(SkinSlots::defaultSkinName(), QStringLiteral("夜店"));
            EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot2"))
                << "the slot the export started in";
            EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(3)))
                << "the current slot is saved";
        } else {
            EXPECT_EQ(report.studio.alert, Alert({"导出失败", "写入失败：regions.txt"}));
            // The line no longer claims the export is running.
            EXPECT_EQ(report.studio.status, QStringLiteral("导出失败"));
            // A failed export must leave no trace in the stored state: no default skin, no active
            // slot and no project file for slot 3.
            EXPECT_FALSE(SkinSlots::defaultSkinName());
            EXPECT_FALSE(Preferences::contains(SkinSlots::keyActiveSlot));
            EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(3)));
        }
    }
}

TEST_F(ExportFlowTest, ExportIntoAFolderThatIsNoSkinFailsAndSaysSo)
{
    // The completion must not matter here: each one fails with the same alert, and Restart does
    // not launch.
    for (const ExportCompletion completion :
         {ExportCompletion::None, ExportCompletion::Save, ExportCompletion::Restart}) {
        TempHome home;
        FlowHarness h;
        h.design.loadInitialSlot();
        // The skin directory's name is taken by a folder of the user's own files.
        const QString dir = h.design.exportRoot() + "/" + h.design.cleanedSkinName();
        // Puts a file where the export would write, using the design's own root and cleaned name.
        // The folder then exists without being a skin.
        const QString mine = writeTestFile(dir + "/mine.txt", "keep me");

        const std::optional<ExportFlow::Report> report = h.save(completion);
        const int row = int(completion);
        ASSERT_TRUE(report) << row;
        EXPECT_FALSE(report->succeeded) << row;
        EXPECT_FALSE(report->launchSerato) << row;
        EXPECT_EQ(report->studio.alert, notSkinAlert(dir)) << row;
        EXPECT_EQ(h.status, QStringLiteral("导出失败")) << row;
        // The button must be usable again with its usual title after a failure, or the user could
        // not retry.
        EXPECT_TRUE(h.buttonEnabled) << row;
        EXPECT_EQ(h.buttonTitle, ExportFlow::defaultButtonTitle) << row;
        // The refusal has to come before anything is deleted or written: the user's file is still
        // there and no regions.txt has appeared beside it.
        EXPECT_TRUE(QFileInfo::exists(mine)) << row;
        EXPECT_FALSE(QFileInfo::exists(dir + "/regions.txt")) << row;
        EXPECT_FALSE(SkinSlots::defaultSkinName()) << row;
    }
}

TEST_F(ExportFlowTest, ProjectFilesSaveAndOpenOrSayWhyNot)
{
    StudioDesign design;
    design.setSkinName("带走");
    design.addRegion();
    design.bgOpacityChanged(0.6);
    const QString path = m_home.path("out/带走.skinproj");
    StudioResult result = design.saveProject(path);
    EXPECT_EQ(result.status, "工程已保存：" + path);
    EXPECT_FALSE(result.alert);

    // A fresh design is used so that equal snapshots can only come from the file, not from state
    // left over in the first one.
    StudioDesign other;
    result = other.openProject(path);
    EXPECT_EQ(result.status, "已打开工程：" + path);
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(other.snapshotProject(), design.snapshotProject());

    // The project's own alert comes first; the project is opened all the same.
    ProjectFile withPhoto = design.snapshotProject();
    // No file exists at this path. Opening must still succeed with its usual status, and the
    // missing photo is reported by an alert next to it.
    withPhoto.photoPath = m_home.path("gone.jpg");
    writeTestFile(path, withPhoto.encode());
    result = other.openProject(path);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("照片找不到"));
    EXPECT_EQ(result.status, "已打开工程：" + path);

    // Taken after the last successful open. Neither a malformed file nor an absent one may alter
    // this state, so reading has to succeed before anything is applied.
    const ProjectFile before = other.snapshotProject();
    for (const QString &bad :
         {writeTestFile(m_home.path("bad.skinproj"), "{ nope"), m_home.path("missing.skinproj")}) {
        result = other.openProject(bad);
        ASSERT_TRUE(result.alert) << bad.toStdString();
        EXPECT_EQ(result.alert->title, QStringLiteral("打开工程失败"));
        EXPECT_FALSE(result.alert->message.isEmpty());
        EXPECT_FALSE(result.status);
        EXPECT_EQ(other.snapshotProject(), before) << "the editor is unchanged";
    }

    // A plain file cannot contain other files, so using it as the parent folder makes the save
    // fail reliably. The result then has an alert and no status, so nothing claims the project was
    // saved.
    writeTestFile(m_home.path("file"), "not a folder");
    result = design.saveProject(m_home.path("file") + "/x.skinproj");
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("保存失败"));
    EXPECT_FALSE(result.alert->message.isEmpty());
    EXPECT_FALSE(result.status);
}
