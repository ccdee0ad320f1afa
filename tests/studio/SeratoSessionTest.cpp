// The top bar's Serato decisions without a window: the pop-up, the engine indicator and the
// starts and stops of Serato, run against a temporary Applications folder and fake tools.

#include "../launch/LaunchFixtures.h"
#include "TempHome.h"

#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "studio/SeratoSession.h"
#include "studio/StudioDesign.h"

#include <QDir>

namespace {

class SeratoSessionTest : public TempHomeTest
{
protected:
    // The default version 5.0 lies above the cut at 4, so a test that doesn't care about versions
    // gets a bundle the list accepts. The returned path is what the tests compare with the item's
    // bundlePath and with the arguments of open.
    QString bundle(const QString &name, const QString &version = QStringLiteral("5.0"))
    {
        return makeBundle(tools.environment().applicationsDir, name, version);
    }

    // The engine library where AppPaths::dylib() looks first in the home folder.
    QString installEngine()
    {
        return writeTestFile(m_home.home() + QStringLiteral("/Lumeshade/bin/lumeshade.dylib"), "x");
    }

    // Must stay declared before session: members are initialised in declaration order, and
    // session's initialiser calls tools.environment().
    FakeTools tools;
    SeratoSession session{tools.environment()};
};

QStringList titles(const SeratoPopup &popup)
{
    QStringList list;
    for (const SeratoPopupItem &item : popup.items) {
        list.append(item.title);
    }
    return list;
}

} // namespace

TEST_F(SeratoSessionTest, PopupKeepsThePickedBundleClampedAcrossRescans)
{
    // A version before 4 is not served.
    bundle("Serato DJ Pro.app", "3.1");
    // Version 4.2 passes the cut that drops 3.1. The expected order has 9 before 10, which a plain
    // ascending text sort of the names would turn round, since "1" sorts before "9".
    const QString nine = bundle("Serato DJ Pro 9.app", "4.2");
    bundle("Serato DJ Pro 10.app");

    SeratoPopup popup = session.refreshSeratoList();
    EXPECT_EQ(titles(popup), QStringList({"Serato DJ Pro 9", "Serato DJ Pro 10"}));
    EXPECT_EQ(popup.items.first().bundlePath, nine);
    EXPECT_TRUE(popup.enabled);
    EXPECT_EQ(popup.currentIndex, 0);

    // The pop-up's own index wins over the one picked before.
    session.select(0);
    // Index 0 was stored by select(), yet the refresh is given 1 and must end on 1, both in the
    // pop-up and in the selection that later launches read.
    popup = session.refreshSeratoList(1);
    EXPECT_EQ(popup.currentIndex, 1);
    EXPECT_EQ(session.selection().selectedSeratoApp()->name(), "Serato DJ Pro 10");

    // Two entries become one, so the index 1 passed next lies past the end and is pulled back to
    // 0.
    QDir(tools.environment().applicationsDir + "/Serato DJ Pro 10.app").removeRecursively();
    popup = session.refreshSeratoList(1);
    EXPECT_EQ(titles(popup), QStringList({"Serato DJ Pro 9"}));
    EXPECT_EQ(popup.currentIndex, 0);

    QDir(nine).removeRecursively();
    // With no bundle left the pop-up still holds one item, a placeholder without a path. Index 0
    // therefore stays valid, and enabled is what tells the placeholder from a real choice.
    popup = session.refreshSeratoList(0);
    ASSERT_EQ(popup.items.size(), 1);
    EXPECT_EQ(popup.items.first(), (SeratoPopupItem{"未找到 Serato", std::nullopt}));
    EXPECT_FALSE(popup.enabled);
    EXPECT_EQ(popup.currentIndex, 0);
}

TEST_F(SeratoSessionTest, LaunchNeedsAnEngineABundleAndNoRunningExport)
{
    session.refreshSeratoList();
    EXPECT_FALSE(session.engineState().found);
    EXPECT_FALSE(session.launchEnabled(false));

    installEngine();
    // The engine was written after the session was built, so its state is read again before the
    // test looks at it.
    session.refreshEngineState();
    EXPECT_TRUE(session.engineState().found);
    EXPECT_FALSE(session.launchEnabled(false)); // no Serato yet

    bundle("Serato DJ Pro.app");
    session.refreshSeratoList();
    EXPECT_TRUE(session.launchEnabled(false));
    // The argument says whether an export is running. Engine and bundle are both present here, so
    // the export alone turns the button off.
    EXPECT_FALSE(session.launchEnabled(true));
}

TEST_F(SeratoSessionTest, LaunchIsRefusedWhileAnExportRunsAndChecksBeforeAnyToolRuns)
{
    StudioDesign design;
    installEngine();
    bundle("Serato DJ Pro.app");
    session.refreshSeratoList();

    const StudioResult busy = session.launchSerato(design, true);
    // A running export is reported in the status line only. The missing skin further down raises
    // an alert and leaves the status unset.
    EXPECT_EQ(busy.status, "正在导出，请等待当前导出完成");
    EXPECT_FALSE(busy.alert);

    // Without a default skin the design's own name, cleaned, names the skin directory.
    design.setSkinName(" a/b:c ");
    // The name " a/b:c " loses its outer spaces, and the slash and the colon each become an
    // underscore, giving a_b_c.
    const StudioResult missing = session.launchSerato(design, false);
    ASSERT_TRUE(missing.alert);
    EXPECT_EQ(missing.alert->title, "还没有保存皮肤");
    // The line break at the end of the searched text pins the end of the path, so a directory such
    // as a_b_c_2 would not match.
    EXPECT_TRUE(missing.alert->message.contains(m_home.home() + "/Lumeshade/skins/a_b_c\n"))
        << missing.alert->message.toStdString();
    EXPECT_FALSE(missing.status);
    // Counts the calls of both attempts: neither refusal may come after a tool has already run.
    EXPECT_TRUE(tools.calls().isEmpty());
}

TEST_F(SeratoSessionTest, RestoreAndTheUntouchedRestartStartThePickedBundle)
{
    // No bundle exists yet. The message still reports the default skin as cleared, so the clearing
    // does not depend on finding something to start.
    const StudioResult none = session.cancelCustomSkinRestart();
    ASSERT_TRUE(none.alert);
    EXPECT_EQ(none.alert->message, "在 /Applications 里没有找到 Serato*.app。已清除默认皮肤设置。");
    EXPECT_TRUE(tools.calls("open").isEmpty());

    const QString app = bundle("Serato DJ Pro.app");
    session.refreshSeratoList();
    const StudioResult untouched = session.cancelCustomSkinRestart();
    EXPECT_EQ(untouched.status, "已清除默认皮肤，并以原版方式启动 Serato DJ Pro（未注入）");
    EXPECT_FALSE(untouched.alert);
    // The recorded calls are counted after the fake open is done, otherwise the size could be read
    // too early.
    ASSERT_TRUE(tools.waitForOpenDone());
    ASSERT_EQ(tools.calls("open").size(), 1);
    EXPECT_EQ(tools.calls("open").last(), QStringList({"open", "-a", app}));

    const StudioResult restored = session.restoreSerato();
    EXPECT_EQ(restored.status, "已以原版方式启动 Serato DJ Pro");
    EXPECT_FALSE(restored.alert);
    ASSERT_EQ(tools.calls("open").size(), 2);
    // The untouched restart and the restore must hand open the same arguments: the application's
    // path and nothing that would inject the engine.
    EXPECT_EQ(tools.calls("open").last(), QStringList({"open", "-a", app}));
}

TEST_F(SeratoSessionTest, ChoosingAnEngineStoresItAndReadsTheEngineStateAgain)
{
    const OpenPanel panel = SeratoSession::enginePanel();
    EXPECT_EQ(panel.title, "选择注入引擎（lumeshade.dylib）");
    EXPECT_EQ(panel.prompt, "使用");
    EXPECT_TRUE(panel.allowFiles);
    EXPECT_TRUE(panel.allowFolders);
    EXPECT_EQ(panel.startDir, AppPaths::enginePickerStartDir());

    const QString missing = m_home.path("nowhere/lumeshade.dylib");
    // A path that does not exist is refused before anything is stored: the preference stays unset
    // and the engine state stays not found.
    const StudioResult refused = session.chooseEngine(missing);
    ASSERT_TRUE(refused.alert);
    EXPECT_EQ(refused.alert->title, "不是有效路径");
    EXPECT_FALSE(session.engineState().found);
    EXPECT_FALSE(Preferences::text(AppPaths::keyEnginePath));

    const QString kit = m_home.path("kit");
    const QString engine = writeTestFile(kit + "/bin/lumeshade.dylib", "x");
    // The folder is passed, not the library. The engine is found below it in bin, and the path of
    // that file, not of the folder, goes into the status, the preference and the tooltip.
    const StudioResult chosen = session.chooseEngine(kit);
    EXPECT_EQ(chosen.status, "已指定注入引擎：" + engine);
    EXPECT_FALSE(chosen.alert);
    EXPECT_EQ(Preferences::text(AppPaths::keyEnginePath), engine);
    EXPECT_TRUE(session.engineState().found);
    EXPECT_EQ(session.engineState().tooltip, engine);
}
