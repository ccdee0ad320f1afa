// The skin pack items of the "文件" menu, a pack dropped on the window and one handed over.

#include "../launch/LaunchFixtures.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include "studio/DropPlan.h"
#include "studio/SkinPackFlow.h"
#include "studio/SkinPackRunner.h"

#include "platform/Preferences.h"
#include "store/SkinSlots.h"
#include "ui/AppDelegate.h"
#include "ui/MainWindow.h"
#include "ui/StudioController.h"
#include "ui/views/ThemeButton.h"

#include <QAction>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs a whole AppDelegate over scripted dialogs and fake tools. Members are destroyed in reverse
// order, so the delegate, declared last, goes before the dialogs and tools it was given; keep it
// last.
class SkinPackMenuTest : public TempHomeTest
{
protected:
    // The delegate is made at the first call, so a test can put files into the home, or run
    // another delegate, before this one exists.
    AppDelegate &delegate()
    {
        if (!m_delegate) {
            m_delegate = std::make_unique<AppDelegate>(dialogs, tools.environment());
        }
        return *m_delegate;
    }

    // The menu is installed before the launch is finished, and the controller is fetched after
    // both.
    StudioController &launch()
    {
        delegate().installMainMenu();
        delegate().applicationDidFinishLaunching();
        return *delegate().controller();
    }

    // For use after launch(); it does not start the program itself.
    StudioController &controller() { return *delegate().controller(); }

    // Waits for the running pack job's report.
    void waitForPack()
    {
        // A job that had already reported would send no further signal, and the wait would run its
        // full 60 seconds; the check on isRunning catches that at once. A failed ASSERT leaves
        // just this helper, and the calling test goes on.
        SkinPackRunner *runner = controller().skinPackRunner();
        ASSERT_TRUE(runner->isRunning());
        QSignalSpy reported(runner, &SkinPackRunner::finished);
        ASSERT_TRUE(reported.wait(60000));
    }

    // A pack of a design named name, written through the menu.
    QString exportedPack(const QString &name)
    {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The picture's file name has a space and Chinese characters, so the pack has to cope with
        // both.
        const QString photo = m_home.path("pictures/" + name + " 照片.png");
        EXPECT_TRUE(image.save(photo));
        controller().loadPhoto(photo);
        controller().design().setSkinName(name);
        const QString pack = m_packs.filePath(name + ".skinpack");
        // The path is scripted before the trigger, because the save panel takes it while the
        // trigger is running.
        dialogs.paths = {pack};
        delegate().menuActions().exportSkinPack->trigger();
        waitForPack();
        return pack;
    }

    ScriptedDialogs dialogs;
    FakeTools tools;
    // Packs are written outside the home, so they can be carried from one home to another.
    QTemporaryDir m_packs;
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace

TEST_F(SkinPackMenuTest, FileMenuReadsInItsOrder)
{
#if defined(Q_OS_MACOS)
    // The test looks for the menu in the window's own menu bar, so it is skipped on macOS.
    GTEST_SKIP() << "the global menu bar belongs to the system";
#else
    StudioController &studio = launch();
    QMenu *file = nullptr;
    for (QAction *action : studio.window()->menuBar()->actions()) {
        if (action->text() == "文件") {
            file = action->menu();
        }
    }
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction *action : file->actions()) {
        // A separator has no text to compare, so it is listed as a dash and its place is checked
        // as well.
        items << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    EXPECT_EQ(items, QStringList({"保存皮肤", "保存工程", "打开工程", "打开图片…", "—",
                                  "导入皮肤包…", "导出皮肤包…", "—", "启动 Serato"}));
    EXPECT_EQ(delegate().menuActions().importSkinPack->text(), "导入皮肤包…");
    EXPECT_EQ(delegate().menuActions().exportSkinPack->text(), "导出皮肤包…");
#endif
}

TEST_F(SkinPackMenuTest, TheItemsExportAndImportThroughTheirPanels)
{
    StudioController &studio = launch();
    // Kept to show that the save button gets the same title back after each pack job.
    const QString exportTitle = studio.controls().exportBtn->text();
    const QString pack = exportedPack("舞台 灯光");

    const ScriptedDialogs::Call saved = dialogs.calls.last();
    EXPECT_EQ(saved.kind, ScriptedDialogs::Kind::SaveFile);
    EXPECT_EQ(saved.title, "导出皮肤包");
    EXPECT_EQ(saved.suggestedName, "舞台 灯光.skinpack");
    EXPECT_EQ(saved.type, "skinpack");
    EXPECT_EQ(studio.statusText(), "皮肤包已导出：" + pack);
    EXPECT_TRUE(QFileInfo(pack).isFile());
    EXPECT_EQ(studio.controls().exportBtn->text(), exportTitle);

    // A cancelled panel does nothing.
    delegate().menuActions().exportSkinPack->trigger();
    // exportedPack used up the one scripted path, so the save panel returned nothing.
    EXPECT_FALSE(studio.skinPackRunner()->isRunning());

    const qsizetype cards = studio.skinCards().size();
    dialogs.paths = {pack};
    delegate().menuActions().importSkinPack->trigger();
    const ScriptedDialogs::Call opened = dialogs.calls.last();
    EXPECT_EQ(opened.kind, ScriptedDialogs::Kind::OpenFile);
    EXPECT_EQ(opened.panel.title, "导入皮肤包");
    EXPECT_EQ(opened.panel.types, QStringList({"skinpack"}));
    // While the pack is unpacked the save button says so, and no export starts beside it.
    EXPECT_EQ(studio.controls().exportBtn->text(), "导入中…");
    EXPECT_FALSE(studio.controls().exportBtn->isEnabled());
    EXPECT_FALSE(delegate().menuActions().saveSkin->isEnabled());
    // An import counts as a running export too, which is what holds back a second job.
    EXPECT_TRUE(studio.isExporting());
    waitForPack();

    EXPECT_EQ(studio.statusText(), "已导入皮肤包「舞台 灯光」");
    EXPECT_EQ(studio.skinCards().size(), cards + 1);
    // The import adds a slot at the end of the list and makes it current, so the last index is the
    // new one.
    const QString slot = SkinSlots::slotID(SkinSlots::customSlotIndices().last());
    EXPECT_EQ(studio.design().currentSlotID(), slot);
    EXPECT_EQ(SkinSlots::displayName(slot), "舞台 灯光");
    EXPECT_EQ(studio.controls().exportBtn->text(), exportTitle);
    EXPECT_TRUE(studio.controls().exportBtn->isEnabled());
    EXPECT_TRUE(delegate().menuActions().saveSkin->isEnabled());
    EXPECT_TRUE(dialogs.alerts().isEmpty()) << dialogs.alerts().join('\n').toStdString();
}

TEST_F(SkinPackMenuTest, APackDroppedOnTheWindowOrHandedOverIsImported)
{
    StudioController &studio = launch();
    const QString pack = exportedPack("拖入 皮肤");
    const QList<int> before = SkinSlots::customSlotIndices();

    // A pack dropped on the canvas is still meant for the window: both spots must give the same
    // decision.
    for (const DropSpot &spot : {DropSpot::window(), DropSpot::canvas(0, true)}) {
        const DropDecision decision = DropPlan::decide(QStringList({pack}), spot, false);
        EXPECT_EQ(decision, DropDecision::take(DropDecision::Action::ImportPack, pack));
        EXPECT_EQ(decision.target(), DropDecision::Target::Window);
    }
    // Deciding changes nothing; performDrop is what starts the import.
    studio.performDrop(DropPlan::decide(pack, DropSpot::window(), false));
    waitForPack();
    EXPECT_EQ(studio.statusText(), "已导入皮肤包「拖入 皮肤」");
    EXPECT_EQ(SkinSlots::customSlotIndices().size(), before.size() + 1);

    // The program is already running, so the pack is imported at once and does not wait.
    delegate().openFiles({pack});
    waitForPack();
    EXPECT_EQ(SkinSlots::customSlotIndices().size(), before.size() + 2);
    // The same pack is imported twice. The second copy gets its own folder with " (2)" added, so
    // the first slot's files are not overwritten.
    EXPECT_EQ(QDir(SkinPackFlow::importsDir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"拖入 皮肤", "拖入 皮肤 (2)"}));

    // A pack that is gone by the drop is refused with the import's alert.
    const QString gone = m_packs.filePath("不在.skinpack");
    // The refusal is already made in the decision, which carries the alert, so no import is
    // started.
    const DropDecision refused = DropPlan::decide(gone, DropSpot::window(), false);
    ASSERT_EQ(refused.action, DropDecision::Action::Refuse);
    EXPECT_EQ(*refused.alert, Alert({"无法导入皮肤包", "文件不是有效的皮肤包：不在.skinpack"}));
}

TEST_F(SkinPackMenuTest, APackHandedOverAtLaunchIsImportedAndLeftoversAreRemoved)
{
    // An unfinished unpacking folder, placed before the launch so that the start finds it.
    const QString leftover = SkinPackFlow::importsDir() + "/.unpacking-k1lled";
    writeTestFile(leftover + "/pictures/舞台.png", "half");
    QString pack;
    {
        // A pack written on another home.
        const TempHome other;
        // Declared after the other home and so destroyed before it: the writer is closed while its
        // home still exists.
        AppDelegate writer(dialogs, tools.environment());
        writer.installMainMenu();
        writer.applicationDidFinishLaunching();
        StudioController &studio = *writer.controller();
        studio.design().setSkinName("启动 导入");
        pack = m_packs.filePath("启动 导入.skinpack");
        dialogs.paths = {pack};
        writer.menuActions().exportSkinPack->trigger();
        // The spy is connected after the trigger, which works because the report arrives through
        // the event loop that wait() runs.
        QSignalSpy reported(studio.skinPackRunner(), &SkinPackRunner::finished);
        ASSERT_TRUE(reported.wait(60000));
    }
    // The other home's preferences were closed before its home was given back.
    Preferences::reopen();
    ASSERT_TRUE(QFileInfo(pack).isFile());

    // Handed over before the launch, the pack cannot be imported yet and is kept in waitingFiles.
    delegate().openFiles({pack});
    ASSERT_EQ(delegate().waitingFiles().size(), 1);
    EXPECT_EQ(delegate().waitingFiles().first().kind, HandedOverFiles::Kind::Pack);
    // Launching removes the leftover and starts the waiting pack; waitForPack below expects the
    // job to be running already.
    launch();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    waitForPack();
    EXPECT_EQ(controller().statusText(), "已导入皮肤包「启动 导入」");
    // Hidden entries are listed too, so a dot folder left from unpacking would show up beside the
    // imported one.
    EXPECT_EQ(QDir(SkinPackFlow::importsDir())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"启动 导入"}));
}
