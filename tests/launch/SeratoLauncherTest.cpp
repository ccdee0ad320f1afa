/*
 * Runs SeratoLauncher against fake command-line tools and compares the exact calls those tools
 * record. The fixture builds a bundle, an engine file and a saved skin on disk and a request that
 * passes the launcher's checks; a test then spoils one part or tells the fakes how to answer. A
 * launch first runs its checks, then stops a running Serato through launchctl, pgrep and kill, and
 * last calls open. Since most tests compare whole call lists, the number and order of tool calls
 * are part of what is pinned here. The tests at the end cover the parsing of pgrep output and the
 * default environment.
 */
#include "LaunchFixtures.h"

#include "launch/LaunchRequest.h"
#include "launch/SeratoLauncher.h"
#include "platform/Preferences.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

namespace {

// Expected whenever the path of the open tool is empty, whichever operation was asked for. A path
// that is set but leads nowhere takes another route and gives the system's description instead.
const QString noOpenTool =
    QStringLiteral("这台电脑上没有 /usr/bin/open（只有 macOS 提供），无法启动 Serato。");

// Builds one expected call in the form the fakes record it: the bare tool name first, then one
// element per argument.
QStringList call(std::initializer_list<const char *> words)
{
    QStringList result;
    for (const char *word : words) {
        result.append(QString::fromUtf8(word));
    }
    return result;
}

// The first call of each stop, made before anything looks for a process.
const QStringList launchctlRemove = call({"launchctl", "remove", "local.lumeshade.serato"});

// One round of pgrep over the three patterns, each finding nothing, or the first one finding a
// running Serato.
const QList<QStringList> noneRunning = {
    call({"pgrep", "-f", "Serato DJ Pro"}),
    call({"pgrep", "-f", "Serato DJ Pro.app"}),
    call({"pgrep", "-f", "Contents/MacOS/Serato"}),
};
// A check whose first pattern matches asks no further, so it costs one call while Serato runs and
// three once it is gone. This equals the first entry of noneRunning, so only the calls that follow
// tell the two apart.
const QStringList stillRunning = call({"pgrep", "-f", "Serato DJ Pro"});

// The stop of a Serato that is not running: the launchd job goes, the look-up for TERM finds
// nothing to signal, and the first check finds nothing running.
QList<QStringList> stopWhenNoneRuns()
{
    // Seven calls: one for launchctl, three for the look-up and three for the check. There is no
    // kill, because the look-up gave no process ids.
    return QList<QStringList>{launchctlRemove} + noneRunning + noneRunning;
}

// Holds a setup in which a launch succeeds, so that a test has to change only the part it is
// about.
class SeratoLauncherTest : public TempHomeTest
{
protected:
    SeratoLauncherTest()
    {
        // The paths in this environment lead to the fakes, so a launcher built from it leaves its
        // calls in m_tools.
        m_environment = m_tools.environment();
        m_bundle = makeBundle(m_environment.applicationsDir, QStringLiteral("Serato DJ Pro 10.app"),
                              QStringLiteral("5.0.1"));
        // The folder name holds a blank on purpose, as the path later travels inside an --env
        // argument.
        m_engine =
            writeTestFile(m_home.path(QStringLiteral("kit dir/bin/lumeshade.dylib")), "engine");
        m_request.app = SeratoApp{m_bundle};
        m_request.engine = m_engine;
        // Quotes, a dollar sign and blanks: each path must reach open as one argument, unchanged.
        m_request.skinName = QStringLiteral("Skin \"$HOME\" 'x' 1");
        // The skin is written below exportRoot only; homeSkinsRoot is the second place a skin may
        // be found in.
        m_request.exportRoot = m_home.path(QStringLiteral("export root"));
        m_request.homeSkinsRoot = m_home.home() + QStringLiteral("/Lumeshade/skins");
        m_skinDir = m_request.exportRoot + QLatin1Char('/') + m_request.skinName;
        // One region line is enough for the skin to count as visible, so no background file is
        // needed.
        writeTestFile(m_skinDir + QStringLiteral("/regions.txt"), "# header\nkey 0 0 0.5 0.5 1\n");
    }

    // Built from m_environment as it stands at the call, so a test must set its timeouts before
    // calling this.
    SeratoLauncher launcher() const { return SeratoLauncher(m_environment); }

    // The one open call that carries the engine. The lists are compared element by element, so the
    // order of the --env pairs matters, and each NAME=value pair has to stay a single argument
    // even when the path holds quotes or blanks.
    QStringList openWithEngine() const
    {
        return QStringList{QStringLiteral("open")} +
               QStringList{
                   QStringLiteral("-a"),
                   m_bundle,
                   QStringLiteral("--env"),
                   QStringLiteral("LUMESHADE_DIR=") + m_skinDir,
                   QStringLiteral("--env"),
                   QStringLiteral("DYLD_INSERT_LIBRARIES=") + m_engine,
                   QStringLiteral("--env"),
                   QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                   QStringLiteral("--env"),
                   QStringLiteral("QTWEBENGINE_RESOURCES_PATH=") + m_bundle +
                       QStringLiteral(
                           "/Contents/qt/lib/QtWebEngineCore.framework/Versions/A/Resources"),
               };
    }

    // Keeps recording for the whole test. A test that launches more than once has to cut off the
    // earlier calls itself.
    FakeTools m_tools;
    LaunchEnvironment m_environment;
    // Passes each check of launchSerato as the constructor leaves it; tables copy it and spoil the
    // copy.
    LaunchRequest m_request;
    QString m_bundle;
    QString m_engine;
    // The folder the launcher should resolve from exportRoot and skinName, and the value expected
    // in LUMESHADE_DIR.
    QString m_skinDir;
};

TEST_F(SeratoLauncherTest, LaunchStopsSeratoThenOpensTheBundleWithTheEngineAndTheSkin)
{
    const LaunchOutcome outcome = launcher().launchSerato(m_request);

    // The streamed text is evaluated only if the assertion fails, so the alert is dereferenced
    // only then.
    ASSERT_TRUE(outcome.succeeded()) << outcome.alert->message.toStdString();
    EXPECT_EQ(outcome.status,
              QStringLiteral("已启动 Serato DJ Pro 10，皮肤：Skin \"$HOME\" 'x' 1"));
    // Comparing the full list also proves the order: open must not start before the stop has
    // ended.
    EXPECT_EQ(m_tools.calls(), stopWhenNoneRuns() + QList<QStringList>{openWithEngine()});
}

// The first two cases break several things at once to pin which check comes first: bundle before
// engine, engine before skin. The others break one thing each. All of them must be refused before
// the stop begins, so that a launch that cannot work does not close a Serato that is running.
TEST_F(SeratoLauncherTest, EachFailedCheckShowsItsAlertAndTouchesNothing)
{
    using Setup = std::function<void(LaunchRequest &, LaunchEnvironment &)>;
    // Locals, because a plain lambda capture cannot name a data member, and Setup receives only
    // the request and the environment.
    const QString bundle = m_bundle;
    const QString exportRoot = m_request.exportRoot;
    const QString skinDir = m_skinDir;
    const struct
    {
        const char *label;
        Setup setup;
        Alert alert;
    } cases[] = {
        {"nothing set up: the bundle is checked first",
         [](LaunchRequest &r, LaunchEnvironment &e) {
             r = LaunchRequest{};
             // Would be refused by itself too; getting the bundle alert shows that the open tool
             // is looked at later.
             e.open.clear();
         },
         {QStringLiteral("没有可用的 Serato"),
          QStringLiteral("在 /Applications 里没有找到 Serato*.app。")}},
        {"no engine and no saved skin: the engine comes next",
         [](LaunchRequest &r, LaunchEnvironment &) {
             r.engine.reset();
             r.skinName = QStringLiteral("Missing");
         },
         {QStringLiteral("缺少注入引擎"),
          QStringLiteral("未找到 bin/lumeshade.dylib。\n可点顶部「引擎…」手动指定路径。")}},
        {"skin never saved",
         [](LaunchRequest &r, LaunchEnvironment &) { r.skinName = QStringLiteral("Missing"); },
         {QStringLiteral("还没有保存皮肤"),
          QStringLiteral("找不到默认皮肤目录：\n") + exportRoot +
              QStringLiteral("/Missing\n\n请先点顶部「保存皮肤」（成功后会设为默认皮肤），或点「取"
                             "消自定义（用默认皮肤）」以原版启动。")}},
        {"nothing visible",
         [skinDir](LaunchRequest &, LaunchEnvironment &) {
             // A comment and a blank line count as zero regions, so what is visible now depends on
             // the background files alone.
             writeTestFile(skinDir + QStringLiteral("/regions.txt"), "# header\n\n");
             // 0.01 is too faint to count as a background, so the file exists and the skin still
             // has nothing to show.
             writeTestFile(skinDir + QStringLiteral("/background.opacity"), "0.01\n");
         },
         {QStringLiteral("这个皮肤没有可见内容"),
          QStringLiteral("导出的皮肤目录里没有区域、全屏底图或原生背景图。\n\n请先载入歌单背景并保"
                         "存皮肤，或添加区域后重新导出。\n\n目录：") +
              skinDir}},
        {"no executable in the bundle",
         [bundle](LaunchRequest &, LaunchEnvironment &) {
             // The bundle folder stays, so the first check still passes and only the search for a
             // binary fails.
             QFile::remove(bundle + QStringLiteral("/Contents/MacOS/Serato DJ Pro"));
         },
         {QStringLiteral("找不到可执行文件"),
          bundle + QStringLiteral("/Contents/MacOS 里没有可执行的 Serato 二进制。")}},
        {"no open tool on this system",
         [](LaunchRequest &, LaunchEnvironment &e) { e.open.clear(); },
         {QStringLiteral("启动失败"), noOpenTool}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Copies, so that what a setup changes in the request or the environment ends with its
        // case. Changes on disk do not, hence the two writes below: one case blanks regions.txt
        // and another deletes the executable.
        LaunchRequest request = m_request;
        LaunchEnvironment environment = m_environment;
        writeTestFile(m_skinDir + QStringLiteral("/regions.txt"), "key 0 0 1 1 1\n");
        makeBundle(m_environment.applicationsDir, QStringLiteral("Serato DJ Pro 10.app"),
                   QStringLiteral("5.0.1"));
        c.setup(request, environment);

        // Uses the changed copy; launcher() would take m_environment and miss what the setup did.
        const LaunchOutcome outcome = SeratoLauncher(environment).launchSerato(request);

        // An outcome without an alert compares unequal too, so this also fails if the launch went
        // through.
        EXPECT_EQ(outcome.alert, c.alert);
        EXPECT_TRUE(outcome.status.isEmpty());
        // m_tools is not reset between cases, so an empty list means that no case up to this one
        // has run a tool.
        EXPECT_TRUE(m_tools.calls().isEmpty());
        // The writes at the head of the loop do not replace this file, so it would otherwise stay
        // for the next case.
        QFile::remove(m_skinDir + QStringLiteral("/background.opacity"));
    }
}

// Lets a table row name the launcher method that run() should call.
enum class Operation { Launch, Restore, CancelRestart };

// Only a launch reads the whole request; the other two operations need nothing but the bundle.
LaunchOutcome run(Operation operation, const SeratoLauncher &launcher, const LaunchRequest &request)
{
    switch (operation) {
    case Operation::Launch:
        return launcher.launchSerato(request);
    case Operation::Restore:
        return launcher.restoreSerato(request.app);
    case Operation::CancelRestart:
        return launcher.cancelCustomSkinRestart(request.app);
    }
    // Each enumerator returns above; this satisfies the compiler for a value outside the enum.
    return {};
}

// A tool path that is empty is refused before the stop, while one that is set but missing is
// noticed only when open is started, after Serato has been stopped. The stopsSerato column holds
// that difference.
TEST_F(SeratoLauncherTest, FailuresToStartSeratoAreReportedWithTheOperationsTitle)
{
    const QString missingOpen = m_tools.dir() + QStringLiteral("/no such open");
    const struct
    {
        const char *label;
        Operation operation;
        // Three states: {} leaves the fake in place, QString() is a present but empty path meaning
        // no open tool, and missingOpen is a path at which nothing exists.
        std::optional<QString> open; // the open tool; nothing keeps the fake
        // The exit status of the fake open. A launch waits for it and reports it, so 3 must appear
        // in the message.
        int openStatus;
        bool noBundle;
        QString title;
        std::optional<QString> message; // nothing: the system's description, not empty
        bool stopsSerato;
    } cases[] = {
        {"launch, open missing",
         Operation::Launch,
         missingOpen,
         0,
         false,
         QStringLiteral("启动失败"),
         {},
         true},
        {"launch, open fails",
         Operation::Launch,
         {},
         3,
         false,
         QStringLiteral("启动失败"),
         QStringLiteral("open 返回 3。"),
         true},
        {"restore, open missing",
         Operation::Restore,
         missingOpen,
         0,
         false,
         QStringLiteral("恢复失败"),
         {},
         true},
        {"restore, no open tool", Operation::Restore, QString(), 0, false,
         QStringLiteral("恢复失败"), noOpenTool, false},
        {"restore, no bundle",
         Operation::Restore,
         {},
         0,
         true,
         QStringLiteral("没有可用的 Serato"),
         QStringLiteral("在 /Applications 里没有找到 Serato*.app。"),
         false},
        {"cancel, open missing",
         Operation::CancelRestart,
         missingOpen,
         0,
         false,
         QStringLiteral("启动原版失败"),
         {},
         true},
        {"cancel, no open tool", Operation::CancelRestart, QString(), 0, false,
         QStringLiteral("启动原版失败"), noOpenTool, false},
        {"cancel, no bundle",
         Operation::CancelRestart,
         {},
         0,
         true,
         QStringLiteral("没有可用的 Serato"),
         QStringLiteral("在 /Applications 里没有找到 Serato*.app。已清除默认皮肤设置。"),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // New tools for each case, so that an exit status or a recorded launchctl call cannot leak
        // into the next one.
        FakeTools tools;
        LaunchEnvironment environment = tools.environment();
        if (c.open) {
            environment.open = *c.open;
        }
        tools.setOpenStatus(c.openStatus);
        LaunchRequest request = m_request;
        if (c.noBundle) {
            request.app.reset();
        }

        const LaunchOutcome outcome = run(c.operation, SeratoLauncher(environment), request);

        ASSERT_TRUE(outcome.alert.has_value());
        EXPECT_EQ(outcome.alert->title, c.title);
        if (c.message) {
            EXPECT_EQ(outcome.alert->message, *c.message);
        } else {
            // The wording comes from the system and differs between platforms, so only its
            // presence is checked.
            EXPECT_FALSE(outcome.alert->message.isEmpty());
        }
        // launchctl is the first call of a stop, so whether it was recorded tells whether the stop
        // began.
        EXPECT_EQ(!tools.calls(QStringLiteral("launchctl")).isEmpty(), c.stopsSerato);
    }
}

TEST_F(SeratoLauncherTest, RestoreOpensTheBundleUntouchedAndIgnoresOpensStatus)
{
    // A launch turns a non-zero status into an alert; a restore must still succeed with one.
    m_tools.setOpenStatus(5);

    const LaunchOutcome outcome = launcher().restoreSerato(m_request.app);

    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.status, QStringLiteral("已以原版方式启动 Serato DJ Pro 10"));
    EXPECT_TRUE(m_tools.openDone()); // waited for open
    // No --env pairs: without them Serato starts with neither engine nor skin.
    const QStringList open = {QStringLiteral("open"), QStringLiteral("-a"), m_bundle};
    EXPECT_EQ(m_tools.calls(), stopWhenNoneRuns() + QList<QStringList>{open});
}

TEST_F(SeratoLauncherTest, TheRestartAfterCancellingTheCustomSkinDoesNotWaitForOpen)
{
    // Keeps the fake open from finishing until release(), so returning while it is unfinished
    // shows that the launcher did not wait.
    m_tools.blockOpen();

    const LaunchOutcome outcome = launcher().cancelCustomSkinRestart(m_request.app);

    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.status,
              QStringLiteral("已清除默认皮肤，并以原版方式启动 Serato DJ Pro 10（未注入）"));
    // Has to come before release(), after which open may finish at any moment.
    EXPECT_FALSE(m_tools.openDone());
    m_tools.release();
    // Open now runs on its own, so the test waits for it before reading what it was called with.
    ASSERT_TRUE(m_tools.waitForOpenDone());
    const QStringList open = {QStringLiteral("open"), QStringLiteral("-a"), m_bundle};
    EXPECT_EQ(m_tools.calls(QStringLiteral("open")), QList<QStringList>{open});
}

TEST_F(SeratoLauncherTest, TheWaitAfterTermEndsAtTheFirstCheckThatFindsNoneRunning)
{
    // Three answers for the look-up before TERM, two more for the checks after it.
    m_tools.setRunning(QStringLiteral("5"));

    launcher().killSerato();

    // The look-up asks all three patterns even when the first one matches, because it collects
    // ids; the checks only need a yes or no. Of the five answers three go here and two to the
    // checks, so the sixth pgrep finds nothing and that check goes on through its other patterns.
    const QList<QStringList> lookUp = noneRunning;
    const QList<QStringList> twoChecksRunning = {stillRunning, stillRunning};
    // Each pattern returned 4242 and 4243, yet kill receives each id once.
    EXPECT_EQ(m_tools.calls(), QList<QStringList>{launchctlRemove} + lookUp +
                                   QList<QStringList>{call({"kill", "-TERM", "4242", "4243"})} +
                                   twoChecksRunning + noneRunning);
}

TEST_F(SeratoLauncherTest, AProcessIgnoringTermIsKilledAndAwaitedBeforeOpenStarts)
{
    m_tools.setRunning(QStringLiteral("forever"));
    m_tools.setAfterKill(QStringLiteral("2")); // the killed process lingers for two checks
    // Short, so that the wait after TERM runs out quickly and the launcher goes on to KILL.
    m_environment.stopTimeout = std::chrono::milliseconds(30);

    ASSERT_TRUE(launcher().launchSerato(m_request).succeeded());

    const QList<QStringList> calls = m_tools.calls();
    const QStringList term = call({"kill", "-TERM", "4242", "4243"});
    const QStringList kill = call({"kill", "-KILL", "4242", "4243"});
    const qsizetype firstKill = calls.indexOf(kill);
    // The least that can precede KILL: launchctl, three look-up calls, TERM, one check and three
    // look-up calls, nine in all. It also stops the test when indexOf gave -1, which the index
    // arithmetic below could not bear.
    ASSERT_GE(firstKill, 1 + 3 + 1 + 1 + 3);
    EXPECT_EQ(calls.mid(0, 5),
              QList<QStringList>{launchctlRemove} + noneRunning + QList<QStringList>{term});
    // The checks after TERM, then the look-up for KILL.
    for (qsizetype i = 5; i < firstKill - 3; ++i) {
        // How many checks fit into the timeout depends on timing, so each is tested instead of
        // their number. With KILL at index 9 the only check is index 5, and 6 to 8 are the
        // look-up.
        EXPECT_EQ(calls.at(i), stillRunning);
    }
    EXPECT_EQ(calls.mid(firstKill - 3, 3), noneRunning);
    // Two checks still see the killed process, the third finds none, and only then does open
    // follow. The outer parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(calls.mid(firstKill), (QList<QStringList>{kill, stillRunning, stillRunning} +
                                     noneRunning + QList<QStringList>{openWithEngine()}));
}

TEST_F(SeratoLauncherTest, AProcessThatSurvivesKillDelaysOpenOnlyUpToTheSettleTimeout)
{
    m_tools.setRunning(QStringLiteral("forever"));
    m_tools.setAfterKill(QStringLiteral("forever"));
    m_environment.stopTimeout = std::chrono::milliseconds(20);
    // Limits the wait after KILL, as stopTimeout limits the one after TERM.
    m_environment.killSettleTimeout = std::chrono::milliseconds(20);

    ASSERT_TRUE(launcher().launchSerato(m_request).succeeded());

    const QList<QStringList> calls = m_tools.calls();
    EXPECT_EQ(calls.last(), openWithEngine());
    // A round that found nothing would end with the third pattern. Ending with the first one means
    // that Serato still counted as running when the wait ran out.
    EXPECT_EQ(calls.at(calls.size() - 2), stillRunning);
}

TEST_F(SeratoLauncherTest, AHangingPgrepIsKilledAtItsBoundAndCountsAsNoMatch)
{
    m_tools.setRunning(QStringLiteral("forever")); // what pgrep would answer if left to finish
    m_tools.hang(QStringLiteral("pgrep"));
    // Applies to each pgrep by itself, so the six of them take about 1.8 seconds together.
    m_environment.toolTimeout = std::chrono::milliseconds(300);

    ASSERT_TRUE(launcher().launchSerato(m_request).succeeded());

    // Nothing signalled: the look-up and the first round of checks found nothing, each pgrep
    // cut off at the bound.
    EXPECT_EQ(m_tools.calls(), stopWhenNoneRuns() + QList<QStringList>{openWithEngine()});
    const QList<qint64> hung = m_tools.hungProcesses();
    // Three from the look-up and three from the check, six in all.
    EXPECT_EQ(hung.size(), 2 * noneRunning.size());
    for (const qint64 pid : hung) {
        // Signal 0 sends nothing and only asks whether the process exists. A child that was killed
        // but not reaped would still answer 0, so this covers both steps.
        EXPECT_NE(::kill(pid_t(pid), 0), 0) << "pgrep " << pid << " still exists";
    }
}

TEST_F(SeratoLauncherTest, MissingStopToolsCountAsNothingToStop)
{
    // An empty path and a path to nothing must behave alike here, unlike for the open tool.
    for (const QString &missing : {QString(), m_tools.dir() + QStringLiteral("/absent")}) {
        FakeTools tools;
        LaunchEnvironment environment = tools.environment();
        environment.launchctl = environment.pgrep = environment.kill = missing;

        const LaunchOutcome outcome = SeratoLauncher(environment).launchSerato(m_request);

        EXPECT_TRUE(outcome.succeeded()) << missing.toStdString();
        // With none of the stop tools available, open is the only call left.
        EXPECT_EQ(tools.calls(), QList<QStringList>{openWithEngine()});
    }
}

TEST_F(SeratoLauncherTest, TheCurrentRequestReadsEngineDefaultSkinAndExportRoot)
{
    // No preference names this file; it must be found by its place below the home folder.
    const QString engine =
        writeTestFile(m_home.home() + QStringLiteral("/Lumeshade/bin/lumeshade.dylib"), "x");
    Preferences::setText(QStringLiteral("defaultSkin"), QStringLiteral("Stored"));
    Preferences::setText(QStringLiteral("exportRoot"), QStringLiteral("/somewhere/skins"));

    // The second argument is the text of the name field, which the stored default skin must beat.
    const LaunchRequest request =
        LaunchRequest::current(SeratoApp{m_bundle}, QStringLiteral("Field"));

    EXPECT_EQ(request.app, SeratoApp{m_bundle});
    EXPECT_EQ(request.engine, engine);
    EXPECT_EQ(request.skinName, QStringLiteral("Stored"));
    EXPECT_EQ(request.exportRoot, QStringLiteral("/somewhere/skins"));
    // Follows the home folder and is not moved by the exportRoot preference.
    EXPECT_EQ(request.homeSkinsRoot, m_home.home() + QStringLiteral("/Lumeshade/skins"));
}

TEST_F(SeratoLauncherTest, OurOwnProcessIsNeverSignalledNorWaitedFor)
{
    // pgrep lists this program too, as it does when our command line holds "Serato DJ Pro".
    m_tools.listOwnProcess();
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QStringList term = call({"kill", "-TERM", "4242", "4243"});
    // With "3" the look-up uses up all the answers for Serato, so the first check after TERM sees
    // only our own process and must take that as none running.
    const struct
    {
        const char *label;
        QString running;
        QList<QStringList> stop;
    } cases[] = {
        {"only we match: nothing is signalled and nothing counts as running", QStringLiteral("0"),
         stopWhenNoneRuns()},
        {"Serato runs beside us: only Serato is signalled", QStringLiteral("3"),
         QList<QStringList>{launchctlRemove} + noneRunning + QList<QStringList>{term} +
             noneRunning},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        m_tools.setRunning(c.running);
        // The recorded calls pile up over both cases; this marks where the current launch begins.
        const qsizetype before = m_tools.calls().size();

        ASSERT_TRUE(launcher().launchSerato(m_request).succeeded());

        const QList<QStringList> calls = m_tools.calls().mid(before);
        EXPECT_EQ(calls, c.stop + QList<QStringList>{openWithEngine()});
        for (const QStringList &kill : m_tools.calls(QStringLiteral("kill"))) {
            EXPECT_FALSE(kill.contains(own));
        }
    }
}

// The second argument, 77, plays our own process id and must be left out. Order follows first
// appearance, duplicates fall away, and a last line without a newline still counts. Zero and
// negative numbers must not come through, since kill takes those for process groups.
TEST(SeratoLauncherProcessIds, PgrepOutputGivesEachOtherProcessOnce)
{
    const struct
    {
        QByteArray output;
        QList<qint64> ids;
    } cases[] = {
        {"", {}},
        {"4242\n", {4242}},
        {"4242\n77\n4243\n", {4242, 4243}},
        {"77\n", {}},
        {" 12 \n12\nabc\n-5\n0\n\n13", {12, 13}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SeratoLauncher::processIds(c.output, 77), c.ids) << c.output.toStdString();
    }
}

TEST(LaunchEnvironmentTest, OnlyMacOSHasAnOpenToolByDefault)
{
    const LaunchEnvironment environment = LaunchEnvironment::systemDefault();
    EXPECT_EQ(environment.applicationsDir, QStringLiteral("/Applications"));
    // Together with the interval of 200 ms this allows at most about 40 checks after TERM.
    EXPECT_EQ(environment.stopTimeout, std::chrono::milliseconds(8000));
    EXPECT_EQ(environment.pollInterval, std::chrono::milliseconds(200));
    EXPECT_EQ(environment.pgrep, QStringLiteral("/usr/bin/pgrep"));
    EXPECT_EQ(environment.kill, QStringLiteral("/bin/kill"));
#ifdef Q_OS_MACOS
    EXPECT_EQ(environment.open, QStringLiteral("/usr/bin/open"));
    EXPECT_EQ(environment.launchctl, QStringLiteral("/bin/launchctl"));
#else
    // An empty path is what makes a launch end with the alert that there is no open tool, and an
    // empty launchctl counts as nothing to stop.
    EXPECT_TRUE(environment.open.isEmpty());
    EXPECT_TRUE(environment.launchctl.isEmpty());
#endif
}

} // namespace
