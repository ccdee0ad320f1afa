// The top bar's Serato pop-up, the engine indicator and the launches they lead to.

#include "UiFixture.h"

#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/DotView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include <QComboBox>
#include <QDir>

namespace {

// Reads the titles in row order, so one comparison checks the content, the order and the number of
// rows.
QStringList items(const QComboBox *popup)
{
    QStringList titles;
    for (int i = 0; i < popup->count(); ++i) {
        titles << popup->itemText(i);
    }
    return titles;
}

} // namespace

TEST_F(ControllerTest, PopupListsServedBundlesInFinderOrderAndKeepsThePickedIndexOnRescan)
{
    const QString apps = tools.environment().applicationsDir;
    // Version 3.1 is missing from the expected titles below, while 4.2 and 5.0 are listed.
    makeBundle(apps, "Serato DJ Pro.app", "3.1");
    makeBundle(apps, "Serato DJ Pro 10.app", "5.0");
    const QString nine = makeBundle(apps, "Serato DJ Pro 9.app", "4.2");
    start();
    QComboBox *popup = c().seratoPopup;
    // 9 stands before 10 because the digits compare as a number; plain text order would put "10"
    // first.
    EXPECT_EQ(items(popup), QStringList({"Serato DJ Pro 9", "Serato DJ Pro 10"}));
    EXPECT_TRUE(popup->isEnabled());
    // The row's data carries the bundle's path, which the title alone does not give.
    EXPECT_EQ(popup->itemData(0).toString(), nine);

    popup->setCurrentIndex(1);
    click(c().rescanBtn);
    // The bundles have not changed, so index 1 must survive the rescan both in the pop-up and in
    // the session's selection.
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_EQ(controller->seratoSession().selection().selectedSeratoApp()->name(),
              "Serato DJ Pro 10");

    // The picked bundle is gone: the last one left is picked.
    QDir(apps + "/Serato DJ Pro 10.app").removeRecursively();
    click(c().rescanBtn);
    EXPECT_EQ(items(popup), QStringList({"Serato DJ Pro 9"}));
    // A list of one has no index 1, so the pick moves down to 0.
    EXPECT_EQ(popup->currentIndex(), 0);

    // Now just the 3.1 bundle is left on disk. It does not count, so the pop-up shows a
    // placeholder row and is disabled.
    QDir(nine).removeRecursively();
    click(c().rescanBtn);
    EXPECT_EQ(items(popup), QStringList({"未找到 Serato"}));
    EXPECT_FALSE(popup->isEnabled());
}

TEST_F(ControllerTest, EngineIndicatorAndLaunchButtonFollowTheEngineAndTheBundles)
{
    start();
    // No engine is installed yet, so text, tool tip and both colours must give the warning
    // together.
    EXPECT_EQ(c().engineStatusLabel->text(), "未找到 lumeshade.dylib");
    EXPECT_EQ(c().engineStatusLabel->toolTip(), "点「引擎…」手动指定 bin/lumeshade.dylib");
    EXPECT_EQ(c().engineStatusLabel->palette().color(QPalette::WindowText), Theme::warn);
    EXPECT_EQ(c().engineDot->color(), Theme::warn);
    EXPECT_FALSE(c().launchBtn->isEnabled());

    const QString engine = installEngine();
    click(c().rescanBtn);
    EXPECT_EQ(c().engineStatusLabel->text(), "引擎已就绪");
    // The tool tip changes from the hint to the path of the engine that was found.
    EXPECT_EQ(c().engineStatusLabel->toolTip(), engine);
    EXPECT_EQ(c().engineStatusLabel->palette().color(QPalette::WindowText), Theme::textDim);
    EXPECT_EQ(c().engineDot->color(), Theme::accentBright);
    EXPECT_FALSE(c().launchBtn->isEnabled()); // no Serato yet

    makeBundle(tools.environment().applicationsDir, "Serato DJ Pro.app", "5.0.2");
    click(c().rescanBtn);
    // Launching needs both an engine and a listed bundle; the rescan after the second of them
    // enables the button.
    EXPECT_TRUE(c().launchBtn->isEnabled());
}

TEST_F(ControllerTest, EnginePickerStoresAnExistingEngineAndRefusesOtherPaths)
{
    start();
    const QString kit = m_home.path("kit");
    const QString engine = writeTestFile(kit + "/bin/lumeshade.dylib", "x");
    // Read before the click, because the click stores a new engine path.
    const QString startDir = AppPaths::enginePickerStartDir();
    // The answer is the folder, not the file: the stored path must come out as
    // kit/bin/lumeshade.dylib, found through the bin/ below the picked folder.
    dialogs.paths = {kit};
    click(c().engineBtn);
    // A copy, so it stays valid while later clicks append to calls.
    const ScriptedDialogs::Call panel = dialogs.calls.last();
    EXPECT_EQ(panel.title, "选择注入引擎（lumeshade.dylib）");
    EXPECT_EQ(panel.panel.prompt, "使用");
    EXPECT_TRUE(panel.panel.allowFiles);
    EXPECT_TRUE(panel.panel.allowFolders);
    EXPECT_EQ(panel.startDir, startDir);
    EXPECT_EQ(Preferences::text(AppPaths::keyEnginePath), engine);
    EXPECT_EQ(controller->statusText(), "已指定注入引擎：" + engine);
    EXPECT_EQ(c().engineStatusLabel->text(), "引擎已就绪");

    // Nothing is written at this path. The refusal must name it in the alert and leave the engine
    // stored above in place.
    const QString missing = m_home.path("nowhere/lumeshade.dylib");
    dialogs.paths = {missing};
    click(c().engineBtn);
    EXPECT_EQ(dialogs.alerts().last(),
              "不是有效路径: 找不到 " + missing + "\n请选择 lumeshade.dylib，或包含 bin/ 的目录。");
    EXPECT_EQ(Preferences::text(AppPaths::keyEnginePath), engine);

    dialogs.paths = {std::nullopt}; // cancelled
    // A cancelled panel must not even change the status line, so the text from before the click is
    // kept for comparison.
    const QString status = controller->statusText();
    click(c().engineBtn);
    EXPECT_EQ(controller->statusText(), status);
}

// The checks come in the order bundle, engine, skin directory. Each step supplies what the last
// alert asked for, so that the next check is reached.
TEST_F(ControllerTest, LaunchChecksShowTheirAlertsBeforeAnyToolRuns)
{
    start();
    click(c().launchBtn); // disabled: nothing happens
    // Calling the controller directly goes past the disabled button and reaches the first check.
    controller->launchSerato();
    EXPECT_EQ(dialogs.alerts().last(),
              "没有可用的 Serato: 在 /Applications 里没有找到 Serato*.app。");

    makeBundle(tools.environment().applicationsDir, "Serato DJ Pro.app", "5.0");
    click(c().rescanBtn);
    controller->launchSerato();
    EXPECT_EQ(dialogs.alerts().last(),
              "缺少注入引擎: 未找到 bin/lumeshade.dylib。\n可点顶部「引擎…」手动指定路径。");

    installEngine();
    click(c().rescanBtn);
    // The name field decides the skin when no default skin is stored.
    c().skinNameField->selectAll();
    // The typed name " a/b:c " becomes the folder a_b_c: the outer spaces are dropped, and the
    // slash and the colon each turn into an underscore.
    QTest::keyClicks(c().skinNameField, " a/b:c ");
    click(c().launchBtn);
    const QString dir = m_home.home() + "/Lumeshade/skins/a_b_c";
    EXPECT_EQ(
        dialogs.alerts().last(),
        "还没有保存皮肤: 找不到默认皮肤目录：\n" + dir +
            "\n\n请先点顶部「保存皮肤」（成功后会设为默认皮肤），或点「取消自定义（用默认皮肤）」"
            "以原版启动。");
    // Covers all the attempts above: a launch that fails a check must not have run any external
    // tool.
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST_F(ControllerTest, RestoreRestartsTheSelectedBundleUntouched)
{
    const QString bundle =
        makeBundle(tools.environment().applicationsDir, "Serato DJ Pro.app", "5.0");
    start();
    click(c().restoreBtn);
    const QList<QStringList> opens = tools.calls("open");
    ASSERT_EQ(opens.size(), 1);
    // The whole argument list is compared, so an added --env pair, as in a launch with a skin,
    // would fail here.
    EXPECT_EQ(opens.first(), QStringList({"open", "-a", bundle}));
    EXPECT_FALSE(tools.calls("pgrep").isEmpty());
    EXPECT_EQ(controller->statusText(), "已以原版方式启动 Serato DJ Pro");
}
