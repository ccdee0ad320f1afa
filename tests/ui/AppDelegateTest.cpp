// The windowed program's start-up, the files handed to it, the menu and quitting.

#include "../launch/LaunchFixtures.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include "store/ProjectFile.h"
#include "store/SkinSlots.h"
#include "studio/ExportRunner.h"
#include "ui/AppDelegate.h"
#include "ui/MainWindow.h"
#include "ui/StudioController.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/ThemeButton.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Takes an AppDelegate through a whole run: start-up with parameters, files arriving before and
// after the window exists, the menu, and the different ways to quit. Tests get the delegate from
// delegate(), which builds it on first use, so files can be handed over before launch() brings the
// editor up. After launch() they act through the controller or the menu actions, then read the
// design, the slot files in the temporary home and the recorded dialogs. quitRequests counts the
// delegate's quit signals for the closing tests.
class AppDelegateTest : public TempHomeTest
{
protected:
    AppDelegate &delegate()
    {
        if (!m_delegate) {
            // Built on first use and kept, so files opened before launch() wait in the same
            // delegate that launch() later starts.
            m_delegate = std::make_unique<AppDelegate>(dialogs, tools.environment());
            QObject::connect(m_delegate.get(), &AppDelegate::quitRequested,
                             [this] { ++quitRequests; });
        }
        return *m_delegate;
    }

    StudioController &launch(const StartupParameters &parameters = {})
    {
        // The parameters must be in place before applicationDidFinishLaunching(), which acts on
        // them. The controller is fetched last, because the tests need the one that start-up has
        // set up.
        delegate().setStartupParameters(parameters);
        delegate().installMainMenu();
        delegate().applicationDidFinishLaunching();
        return *delegate().controller();
    }

    QString picture(const QString &name, const QSize &size)
    {
        QImage image(size, QImage::Format_RGB32);
        // QImage leaves its pixels uninitialised, so the fill gives the saved file defined
        // content.
        image.fill(Qt::darkCyan);
        const QString path = m_home.path("pictures/" + name);
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // so don't compile in a function that returns a QString. save() takes the format from the
        // suffix of the name.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A project file with its own skin name and three regions.
    QString projectFile(const QString &name, const QString &skinName)
    {
        ProjectFile project;
        project.skinName = skinName;
        // Three regions, one more than the built-in pair, so a count of 3 after opening shows that
        // the regions came from the file.
        for (const char *key : {"topbar", "mixer", "library"}) {
            ProjectRegion region;
            region.name = QString::fromLatin1(key);
            region.w = 0.3;
            region.h = 0.3;
            project.regions.append(region);
        }
        return writeTestFile(m_home.path("projects-in/" + name), project.encode());
    }

    ScriptedDialogs dialogs;
    FakeTools tools;
    int quitRequests = 0;
    // Declared last and so destroyed first, while the dialogs, the tools and the counter its
    // signal handler writes to still exist.
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace

TEST_F(AppDelegateTest, NoParametersOpenTheInitialSlotWithoutPhotoOrPreview)
{
    StudioController &controller = launch();
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.design().currentSlotID(), "slot1");
    EXPECT_TRUE(controller.design().backdrop().photoImage().isNull());
    EXPECT_EQ(controller.preview(), nullptr);
    // Scripted dialogs record each call, so an empty list shows that a plain start asks and
    // reports nothing.
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(AppDelegateTest, StartupAppliesSlotPhotoDemoAndRegionTransformsInOrder)
{
    StartupParameters parameters;
    parameters.launchSlotID = "slot3";
    parameters.initialPhotoPath = picture("start.png", QSize(200, 120));
    // Out of range on purpose: the 9 is expected back as 3 and the -5 as -1, while 0.25 lies
    // within the limits and comes back unchanged.
    parameters.initialTransform = PhotoTransform{9, -5, 0.25};
    parameters.previewDemo = true;
    parameters.previewDemoRegions = 4;
    // In both lists "nobody" matches no region. Such an entry must be skipped without adding a
    // region, which the count of two below confirms.
    parameters.regionImages = {{"library", "/pictures/lib.png"}, {"nobody", "/x.png"}};
    parameters.regionTransforms = {{"topbar", 9, 2, -2}, {"nobody", 2, 0, 0}};
    StudioController &controller = launch(parameters);

    EXPECT_EQ(controller.design().currentSlotID(), "slot3");
    // The slot is checked in the design and again in the stored setting, since both have to follow
    // the launch parameter.
    EXPECT_EQ(SkinSlots::activeSlotID(), "slot3");
    EXPECT_EQ(controller.design().backdrop().photoImage().size(), QSize(200, 120));
    EXPECT_EQ(controller.design().backdrop().photoTransform(), (PhotoTransform{3, -1, 0.25}));
    ASSERT_EQ(controller.design().regions().list().size(), 2); // four means the built-in pair
    const SkinRegion &topbar = controller.design().regions().list().at(0);
    EXPECT_EQ(topbar.key, "topbar");
    // Region transforms are limited as the photo's is: scale 9 becomes 3, and the offsets 2 and -2
    // become 1 and -1.
    EXPECT_DOUBLE_EQ(topbar.imageScale, 3);
    EXPECT_DOUBLE_EQ(topbar.imageOffsetX, 1);
    EXPECT_DOUBLE_EQ(topbar.imageOffsetY, -1);
    EXPECT_EQ(controller.design().regions().list().at(1).imagePath, "/pictures/lib.png");
    ASSERT_NE(controller.preview(), nullptr);
    EXPECT_TRUE(controller.preview()->isVisible());
}

TEST_F(AppDelegateTest, UnusableParametersAreIgnoredSilently)
{
    StartupParameters parameters;
    // An unusable slot falls back to slot1, and a photo path with no file behind it leaves the
    // backdrop empty. Neither may raise a dialog.
    parameters.launchSlotID = "slot21";
    parameters.initialPhotoPath = m_home.path("missing.png");
    parameters.previewDemo = true;
    parameters.previewDemoRegions = 5;
    StudioController &controller = launch(parameters);
    EXPECT_EQ(controller.design().currentSlotID(), "slot1");
    EXPECT_TRUE(controller.design().backdrop().photoImage().isNull());
    // The demo count is still honoured beside the bad parameters: 5 gives five regions, unlike the
    // 4 in the test above, which gives two.
    EXPECT_EQ(controller.design().regions().list().size(), 5);
    EXPECT_TRUE(dialogs.calls.isEmpty());
}

TEST_F(AppDelegateTest, HandedOverFilesBecomeThePhotoUnlessAStartupPhotoWins)
{
    // Each picture in this test has its own size, so the size of the loaded photo tells which file
    // won.
    const QString handed = picture("handed.png", QSize(40, 30));
    const QString given = picture("given.png", QSize(80, 50));
    // No window exists yet, so the picture is queued with its kind instead of being loaded.
    delegate().openFiles({m_home.root(), handed}); // a folder is passed over
    EXPECT_EQ(delegate().waitingFiles(),
              QList<HandedOverFiles::File>({{handed, HandedOverFiles::Kind::Picture}}));

    StartupParameters parameters;
    parameters.initialPhotoPath = given;
    StudioController &controller = launch(parameters);
    EXPECT_EQ(controller.design().backdrop().photoImage().size(), QSize(80, 50));
    // The losing picture is dropped from the queue as well. If it stayed, it could replace the
    // start-up photo later.
    EXPECT_TRUE(delegate().waitingFiles().isEmpty());

    // Once the editor runs, an opened file loads at once, through the platform's event too.
    const QString later = picture("later.png", QSize(30, 20));
    QFileOpenEvent event(later);
    // The event goes to the application object, not to the delegate, so this also checks that the
    // delegate picks it up there. sendEvent() returns after delivery, so the result can be read
    // straight away.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
    EXPECT_EQ(controller.design().backdrop().photoImage().size(), QSize(30, 20));
    EXPECT_EQ(controller.design().backdrop().photoPath(), later);
}

TEST_F(AppDelegateTest, PendingFileLoadsWithTheSlotsTransformWhenNoStartupPhotoIsGiven)
{
    const QString handed = picture("handed.png", QSize(40, 30));
    delegate().openFiles({handed});
    StudioController &controller = launch();
    EXPECT_EQ(controller.design().backdrop().photoPath(), handed);
    // The queue has to be empty once its picture is loaded, or the same file would still count as
    // waiting.
    EXPECT_TRUE(delegate().waitingFiles().isEmpty());
}

TEST_F(AppDelegateTest, HandedOverProjectFilesOpenAsOpenProjectDoes)
{
    StudioController &controller = launch();
    const struct
    {
        QString name;
        // The suffix is matched without regard to case. The skin names differ, so the second round
        // can't pass on what the first one left behind.
        QString skinName;
    } cases[] = {{"lower.skinproj", "交接工程"}, {"UPPER.SKINPROJ", "大写工程"}};
    for (const auto &c : cases) {
        const QString path = projectFile(c.name, c.skinName);
        QFileOpenEvent event(path);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        EXPECT_EQ(controller.design().skinName(), c.skinName);
        EXPECT_EQ(controller.controls().skinNameField->text(), c.skinName);
        EXPECT_EQ(controller.design().regions().list().size(), 3) << c.name.toStdString();
        EXPECT_EQ(controller.statusText(), "已打开工程：" + path);
        // The project carries no photo, and the project file itself must not end up as one.
        EXPECT_TRUE(controller.design().backdrop().photoImage().isNull());
    }

    // A damaged project is reported as the menu's open reports it; a missing file says nothing.
    const QString damaged = writeTestFile(m_home.path("projects-in/bad.skinproj"), "{");
    delegate().openFiles({damaged});
    ASSERT_EQ(dialogs.alerts().size(), 1);
    EXPECT_TRUE(dialogs.alerts().first().startsWith("打开工程失败"))
        << dialogs.alerts().first().toStdString();
    // A failed open leaves the design from the last good project untouched.
    EXPECT_EQ(controller.design().skinName(), "大写工程");
    delegate().openFiles({m_home.path("projects-in/missing.skinproj")});
    // Still the one alert from the damaged file, so the missing file has added none.
    EXPECT_EQ(dialogs.alerts().size(), 1);
    EXPECT_EQ(controller.design().skinName(), "大写工程");
}

TEST_F(AppDelegateTest, ProjectHandedOverBeforeTheWindowOpensAfterTheLaunchParameters)
{
    // --open names the project, the platform hands over a picture before the window is up.
    const QString path = projectFile("cold.skinproj", "冷启动工程");
    const QString handed = picture("handed.png", QSize(40, 30));
    delegate().openFiles({path});
    delegate().openFiles({handed});
    delegate().openFiles({m_home.path("missing.png")});
    // The project and the picture wait side by side. The missing file isn't queued, which makes
    // two entries out of three calls.
    ASSERT_EQ(delegate().waitingFiles().size(), 2);

    StartupParameters parameters;
    parameters.launchSlotID = "slot3";
    StudioController &controller = launch(parameters);
    // The launch slot is chosen first and the project then opens inside it. The other way round,
    // the slot's own design could replace the project's.
    EXPECT_EQ(controller.design().currentSlotID(), "slot3");
    EXPECT_EQ(controller.design().skinName(), "冷启动工程");
    EXPECT_EQ(controller.design().regions().list().size(), 3);
    // The project has no photo of its own, so the waiting picture has to be in place after the
    // project has opened.
    EXPECT_EQ(controller.design().backdrop().photoPath(), handed);
    EXPECT_TRUE(delegate().waitingFiles().isEmpty());
    EXPECT_TRUE(dialogs.alerts().isEmpty());

    // Quitting saves the opened design into the launch slot.
    controller.saveBeforeQuit();
    // Reads the slot's file rather than cold.skinproj, so the name can only be there because the
    // save wrote it.
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(3)).skinName, "冷启动工程");
}

TEST_F(AppDelegateTest, MenuHasItsItemsAndKeysAndForwardsToTheController)
{
    StudioController &controller = launch();
    const MainMenuActions &menu = delegate().menuActions();
    struct Case
    {
        // An empty key in a row means that the item must have no shortcut.
        QAction *action;
        QString title;
        QKeySequence key;
    };
    const QList<Case> cases = {
        {menu.about, "关于 Vellacor", {}},
        {menu.quit, "退出 Vellacor", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {menu.saveSkin, "保存皮肤", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {menu.saveProject, "保存工程", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {menu.openProject, "打开工程", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {menu.launchSerato, "启动 Serato", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {menu.undo, "撤销", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {menu.redo, "重做", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {menu.cut, "剪切", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {menu.copy, "拷贝", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {menu.paste, "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {menu.selectAll, "全选", QKeySequence(Qt::CTRL | Qt::Key_A)},
    };
    for (const Case &test : cases) {
        // ASSERT stops the test here, since the next lines go through the pointer.
        ASSERT_NE(test.action, nullptr) << test.title.toStdString();
        EXPECT_EQ(test.action->text(), test.title);
        EXPECT_EQ(test.action->shortcut(), test.key) << test.title.toStdString();
    }
    // Qt uses these roles to move both items into the application menu on macOS.
    EXPECT_EQ(menu.about->menuRole(), QAction::AboutRole);
    EXPECT_EQ(menu.quit->menuRole(), QAction::QuitRole);
#if !defined(Q_OS_MACOS)
    ASSERT_NE(menu.hide, nullptr);
    EXPECT_EQ(menu.hide->text(), "隐藏 Vellacor");
    EXPECT_EQ(menu.hide->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    QMenuBar *bar = controller.window()->menuBar();
    QStringList titles;
    for (QAction *action : bar->actions()) {
        titles << action->text();
    }
    EXPECT_EQ(titles, QStringList({"Vellacor", "文件", "编辑", "显示"}));
#endif

    menu.about->trigger();
    EXPECT_EQ(dialogs.calls.last().title, "关于 Vellacor");
    menu.openProject->trigger();
    EXPECT_EQ(dialogs.calls.last().title, "打开工程");

    // The edit items act on the focused text field.
    QLineEdit *field = controller.controls().skinNameField;
    // A widget gets keyboard focus only in the active window, and the edit items need a focused
    // field to act on.
    QApplication::setActiveWindow(controller.window());
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // Clears a selection that focusing may have made, so the selected text below must come from
    // the menu item.
    field->deselect();
    menu.selectAll->trigger();
    EXPECT_EQ(field->selectedText(), "自定义皮肤1");
    // Cut works on the selection that Select All has just made, and undo then has that cut to take
    // back. The three steps depend on this order.
    menu.cut->trigger();
    EXPECT_EQ(field->text(), "");
    menu.undo->trigger();
    EXPECT_EQ(field->text(), "自定义皮肤1");

    // While an export runs, neither a second save nor a launch can be started from the menu.
    menu.saveSkin->trigger();
    ASSERT_TRUE(controller.isExporting());
    EXPECT_FALSE(menu.saveSkin->isEnabled());
    EXPECT_FALSE(menu.launchSerato->isEnabled());
    QSignalSpy reported(controller.exportRunner(), &ExportRunner::finished);
    // wait() runs the event loop and returns as soon as the signal arrives, or fails after 60
    // seconds. The items may be enabled again only after that report.
    ASSERT_TRUE(reported.wait(60000));
    EXPECT_TRUE(menu.saveSkin->isEnabled());
    EXPECT_TRUE(menu.launchSerato->isEnabled());
    EXPECT_EQ(controller.statusText(),
              "皮肤已保存到列表：自定义皮肤1\n图片和参数已保存，独立皮肤目录已生成。");
}

TEST_F(AppDelegateTest, ClosingTheWindowSavesTheSlotOnceDropsThePreviewAndQuits)
{
    StartupParameters parameters;
    parameters.previewDemo = true;
    StudioController &controller = launch(parameters);
    QTest::mouseClick(controller.controls().addRegionBtn, Qt::LeftButton);
    const QString project = SkinSlots::projectPath(1);
    // The edit alone writes nothing to disk, so a file found after close() comes from closing.
    ASSERT_FALSE(QFileInfo::exists(project));

    controller.window()->close();
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(controller.preview(), nullptr);
    EXPECT_EQ(quitRequests, 1);
    ASSERT_TRUE(QFileInfo::exists(project));
    EXPECT_TRUE(QFile(project).open(QIODevice::ReadOnly));
    // Removing the file makes a second save visible: if saveBeforeQuit() wrote again, the file
    // would be back.
    EXPECT_TRUE(QFile::remove(project));

    // The application's own end (aboutToQuit) after the close saves nothing more.
    controller.saveBeforeQuit();
    EXPECT_FALSE(QFileInfo::exists(project));
}

TEST_F(AppDelegateTest, QuittingFromTheMenuSavesTheSlotTheSameWay)
{
    StudioController &controller = launch();
    QTest::mouseClick(controller.controls().addRegionBtn, Qt::LeftButton);
    delegate().menuActions().quit->trigger();
    EXPECT_EQ(quitRequests, 1);
    ASSERT_TRUE(QFileInfo::exists(SkinSlots::projectPath(1)));
    // The same check as after closing the window: the quit item has saved, and a further call with
    // no edit in between must leave the file missing.
    EXPECT_TRUE(QFile::remove(SkinSlots::projectPath(1)));
    controller.saveBeforeQuit();
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(1)));
}

TEST_F(AppDelegateTest, SessionEndWithoutClosingSavesAndAnEditAfterwardsIsSavedAgain)
{
    StudioController &controller = launch();
    const QString project = SkinSlots::projectPath(1);
    // Nothing has been edited, yet the first call still writes the slot. A later call is skipped
    // only if the design was saved before and hasn't changed since.
    controller.saveBeforeQuit(); // logging out: commitDataRequest
    ASSERT_TRUE(QFileInfo::exists(project));
    QFile::remove(project);
    // The logout was cancelled and the user edits on; the next quit saves that edit.
    QTest::mouseClick(controller.controls().addRegionBtn, Qt::LeftButton);
    controller.saveBeforeQuit();
    EXPECT_TRUE(QFileInfo::exists(project));
}

TEST_F(AppDelegateTest, ClosingWhileAnExportRunsWaitsForItsReportThenSavesAndQuits)
{
    StudioController &controller = launch();
    controller.saveSkin();
    ASSERT_TRUE(controller.isExporting());
    controller.window()->close();
    // No event loop is run here after close(), so the export must have ended and been reported
    // before close() returned.
    EXPECT_FALSE(controller.isExporting());
    EXPECT_EQ(SkinSlots::defaultSkinName(), "自定义皮肤1");
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(1)));
    EXPECT_EQ(quitRequests, 1);
}
