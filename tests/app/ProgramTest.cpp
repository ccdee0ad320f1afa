/*
 * Runs the built executable as a child process and checks its exit status, its two output streams
 * and the files it leaves behind. Program handles runs that end by themselves, while
 * WindowedProgram keeps instances alive and ends them with signals. A windowed test starts an
 * instance, waits until the lock file names it, sends the signal and only then reads the saved
 * slot. The processes of one test share its temporary home, which is how two instances meet at the
 * same lock.
 */
#include "Fixtures.h"
#include "TempHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <signal.h>

// The built program, run as a script would run it: no display, a temporary home and a working
// directory of its own (the first icon folder is <working directory>/skins/default).
namespace {

// The result of one finished child process. The streams stay raw bytes, so a test can compare the
// encoding itself and not just the decoded text.
struct Outcome
{
    // A Unix exit code lies between 0 and 255, so -1 cannot be mistaken for one.
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList outLines() const { return Fixtures::lines(QString::fromUtf8(out)); }
};

// Googletest builds a new fixture object for each test, so the folders and the cached photo are
// never shared between tests.
class Program : public TempHomeTest
{
protected:
    // Starts from the tester's own environment, so that things like library paths still reach the
    // child, and then replaces what would make results depend on the machine.
    QProcessEnvironment environment(const QByteArray &locale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"}) {
            // LC_ALL overrides LANG and LC_NUMERIC, but LANGUAGE can still influence the choice of
            // language, so it has to go as well.
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        // These two keep the child away from the tester's own data: the lock, the slots and the
        // default export root then lie in the temporary home.
        env.insert(QStringLiteral("VELLACOR_HOME"), m_home.home());
        env.insert(QStringLiteral("VELLACOR_SETTINGS"), m_home.settingsFile());
        return env;
    }

    // Blocks until the child has ended. QProcess buffers both streams meanwhile, so they can be
    // read afterwards. The program parameter exists for runs of a copy in another folder.
    Outcome launch(const QStringList &args, const QByteArray &locale = "C.UTF-8",
                   const QString &program = QStringLiteral(VELLACOR_PROGRAM))
    {
        QProcess process;
        process.setProcessEnvironment(environment(locale));
        process.setWorkingDirectory(m_cwd.path());
        process.start(program, args);
        EXPECT_TRUE(process.waitForFinished(120000)) << args.join(' ').toStdString();
        Outcome result;
        // An exit code means something only after a normal exit; a crash is reported as -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    // Puts the flag first, because the program ignores words that come before it.
    Outcome selfTest(const QStringList &args, const QByteArray &locale = "C.UTF-8")
    {
        return launch(QStringList{QStringLiteral("--selftest")} + args, locale);
    }

    QString photo()
    {
        // The picture is written on the first call only. Later calls return the same path, so a
        // test can pass photo() as an argument and compare against it afterwards.
        if (m_photo.isEmpty()) {
            m_photo = Fixtures::writePicture(m_home.path(QStringLiteral("in/photo.jpg")));
        }
        return m_photo;
    }
    QString out() const { return m_home.root() + QStringLiteral("/out"); }
    QString defaultRoot() const { return m_home.home() + QStringLiteral("/Lumeshade/skins"); }

    // The opacity 0.5 and the transform 1.5, 0.3, 0.2 differ from what runs without a project show
    // (0.35 and 1, 0, 0), so a test can tell whether the project's values were used. The photo
    // path is inserted without JSON escaping and must hold no quote or backslash.
    QString project()
    {
        return writeTestFile(m_home.path(QStringLiteral("in/p.skinproj")), QStringLiteral(R"({
  "skinName": "工程", "photoPath": "%1", "backgroundOpacity": 0.5,
  "photoScale": 1.5, "photoOffsetX": 0.3, "photoOffsetY": 0.2,
  "regions": [
    {"name": "deck", "x": 0, "y": 0.1, "w": 0.5, "h": 0.3, "opacity": 0.7},
    {"name": "mixer", "x": 0.5, "y": 0.1, "w": 0.5, "h": 0.3, "opacity": 0.7},
    {"name": "library", "x": 0, "y": 0.5, "w": 1, "h": 0.5, "opacity": 0.4}
  ]
})")
                                                                               .arg(photo())
                                                                               .toUtf8());
    }

    // Outlives the children working in it: a test's local QProcess objects are destroyed before
    // the fixture, and the QProcess destructor kills a child that still runs.
    QTemporaryDir m_cwd;
    QString m_photo;
};

// Compared byte for byte, including the final line feed, so a change to the program's usage text
// needs the same change here.
const QByteArray usage =
    "用法：--selftest [--photo <图片> | --project 工程.skinproj] [--name 名称] [--out 目录] "
    "[--regions N] [--scale S] [--offx X] [--offy Y] [--icon 模板=图片] "
    "[--region-image 区域名=图片] [--region-tf 区域名=缩放,偏移X,偏移Y]\n";

TEST_F(Program, WithoutAPhotoPrintsUsageInUtf8AndExitsTwo)
{
    // Plain C locale: the output is UTF-8 all the same.
    const Outcome bare = selfTest({}, "C");
    // Status 2 stands for wrong usage; a failed export gives 1, as
    // UnreadableRegionPictureStopsTheExport shows.
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, usage);
    EXPECT_EQ(bare.out, QByteArray());

    // Words before --selftest are not the self-test's.
    const Outcome after = launch(
        {photo(), QStringLiteral("--selftest"), QStringLiteral("--name"), QStringLiteral("A")});
    // This run goes through launch directly, since selfTest would have put the flag in front of
    // the photo.
    EXPECT_EQ(after.status, 2);
    EXPECT_EQ(after.err, usage);
}

// Once --name and its value are taken out, the remaining words count by position: photo, skin
// name, export root.
TEST_F(Program, FreeArgumentsNamePhotoSkinAndRoot)
{
    // The second free argument wins over --name.
    const Outcome result = selfTest(
        {QStringLiteral("--name"), QStringLiteral("X"), photo(), QStringLiteral("MySkin"), out()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("导出根目录: ") + out()));
    EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 2  导出名: MySkin")));
    EXPECT_TRUE(lines.contains(QStringLiteral("导出目录: ") + out() + QStringLiteral("/MySkin")));
    EXPECT_EQ(Fixtures::readFile(out() + "/MySkin/background.opacity"), "0.35\n");
    EXPECT_EQ(Fixtures::readFile(out() + "/MySkin/font.color"), "#F2F5F7\n");
    // With a root given, the default one must not even be created.
    EXPECT_FALSE(QFileInfo::exists(defaultRoot()));
}

// A count of 3 gives a grid named zone1 to zone3 and 0 gives no regions, but 4 gives the two
// default regions topbar and library, not four zones.
TEST_F(Program, RegionCountChoosesTheDefaultsAGridOrNothing)
{
    struct Case
    {
        QString count;
        QStringList keys;
    };
    const QList<Case> cases = {
        {QStringLiteral("0"), {}},
        {QStringLiteral("3"), {"zone1", "zone2", "zone3"}},
        {QStringLiteral("4"), {"topbar", "library"}},
    };
    for (const Case &c : cases) {
        const QString name = QStringLiteral("n") + c.count;
        const Outcome result =
            selfTest({QStringLiteral("--photo"), photo(), QStringLiteral("--regions"), c.count,
                      QStringLiteral("--name"), name});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QString n = QString::number(c.keys.size());
        // arg() replaces both %1 with the same number, so the counted and the expected lines must
        // agree.
        EXPECT_TRUE(result.outLines().contains(
            QStringLiteral("校验 regions 行数: %1（期望 %1） OK").arg(n)))
            << result.out.toStdString();
        // Exported under the home folder's kit when no root is given.
        const QStringList lines = Fixtures::lines(
            QString::fromUtf8(Fixtures::readFile(defaultRoot() + '/' + name + "/regions.txt")));
        // Two lines precede the regions in regions.txt: a count of 4 yields two regions and
        // therefore 2 + 2 = 4 lines.
        ASSERT_EQ(lines.size(), 2 + c.keys.size()) << c.count.toStdString();
        for (qsizetype i = 0; i < c.keys.size(); ++i) {
            // The region's key is the first word of its line.
            EXPECT_EQ(lines[2 + i].section(' ', 0, 0), c.keys[i]);
        }
    }
}

// The three values stand or fall together: --scale 2 also drops the project's offsets, giving 2,
// 0, 0 and not 2, 0.3, 0.2. An option whose value is no number counts too: --offx abc gives offset
// 0 and resets the scale from 1.5 to 1.
TEST_F(Program, AnyTransformOptionReplacesTheWholeProjectTransform)
{
    struct Case
    {
        QStringList options;
        QString transformLine;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("照片变换: scale=1.50 offx=0.30 offy=0.20")},
        {{"--scale", "2"}, QStringLiteral("照片变换: scale=2.00 offx=0.00 offy=0.00")},
        {{"--offx", "abc"}, QStringLiteral("照片变换: scale=1.00 offx=0.00 offy=0.00")},
    };
    const QString file = project();
    for (const Case &c : cases) {
        const Outcome result = selfTest(QStringList{QStringLiteral("--project"), file} + c.options);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QStringList lines = result.outLines();
        EXPECT_EQ(lines.value(0), QStringLiteral("工程: ") + file);
        EXPECT_TRUE(lines.contains(c.transformLine)) << result.out.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 3  导出名: 工程")));
        EXPECT_TRUE(lines.contains(QStringLiteral("校验 regions 行数: 3（期望 3） OK")));
    }
    // Opacity is not part of the transform, so the project's 0.5 survives the options. The three
    // runs export under the same name, so this file is the one left by the last run, which had
    // --offx.
    EXPECT_EQ(Fixtures::readFile(defaultRoot() + QStringLiteral("/工程/background.opacity")),
              "0.50\n");
}

// The unreadable picture shows up twice: as a warning on standard output while the arguments are
// handled, and as the error that ends the export with status 1.
TEST_F(Program, UnreadableRegionPictureStopsTheExport)
{
    const Outcome result = selfTest(
        {photo(), QStringLiteral("--region-image"), QStringLiteral("topbar=/missing.png")});
    EXPECT_EQ(result.status, 1);
    const QStringList lines = result.outLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(0, 2),
              QStringList({QStringLiteral(
                               "  [warn] 读不到区域图片 /missing.png（区域 topbar），导出会中止"),
                           QStringLiteral("区域图片: topbar ← /missing.png")}));
    // The whole stream is compared, so nothing else may be printed to standard error.
    EXPECT_EQ(QString::fromUtf8(result.err),
              QStringLiteral("导出失败: 区域「topbar」的单独图片无法读取：/missing.png\n"));
}

// A wrong region name in --region-tf is only a warning on standard output: the export still
// succeeds, and no line reports a transformed region picture.
TEST_F(Program, UnknownRegionTransformChangesNothing)
{
    const Outcome result = selfTest({photo(), QStringLiteral("--regions"), QStringLiteral("4"),
                                     QStringLiteral("--region-tf"), QStringLiteral("zone9=1,0,0")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_EQ(lines.value(0), QStringLiteral("  [warn] 找不到区域 zone9，忽略 --region-tf"));
    EXPECT_TRUE(lines.filter(QStringLiteral("区域图片变换")).isEmpty());
}

// The template is 12 pixels wide with 48 bytes per row, 4 per pixel, and has 10 rows: 16 + 10 * 48
// = 496 bytes, the size the check line must report. The unknown template comes first to show that
// it does not stop the one after it.
TEST_F(Program, IconTemplatesAreWrittenAndChecked)
{
    // The second icon folder, under the home's kit; the first (<cwd>/skins/default) is empty.
    Fixtures::writeIconTemplate(m_home.home() + QStringLiteral("/Lumeshade/skins/default/play.bin"),
                                12, 10, 18, 48);
    const Outcome result =
        selfTest({photo(), QStringLiteral("Icons"), out(), QStringLiteral("--icon"),
                  QStringLiteral("nobody.bin=") + photo(), QStringLiteral("--icon"),
                  QStringLiteral("play.bin=") + photo()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("  [warn] 找不到模板 nobody.bin")));
    // Comparing the whole filtered list also proves that nobody.bin got no check line.
    EXPECT_EQ(lines.filter(QStringLiteral("校验图标")),
              QStringList(
                  {QStringLiteral("校验图标 play.bin: 12x10 fmt=18 bpl=48 size=496 期望=496 OK")}));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/Icons/nobody.bin")));
}

// A decimal comma could slip in at two places: when --scale 1.25 is parsed and when numbers are
// written. The printed transform covers both, the exported files cover the writing.
TEST_F(Program, NumbersUseAFullStopUnderADecimalCommaLocale)
{
    const Outcome result = selfTest({photo(), QStringLiteral("Komma"), out(),
                                     QStringLiteral("--scale"), QStringLiteral("1.25")},
                                    "de_DE.UTF-8");
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(
        result.outLines().contains(QStringLiteral("照片变换: scale=1.25 offx=0.00 offy=0.00")));
    const QString dir = out() + QStringLiteral("/Komma");
    EXPECT_EQ(Fixtures::readFile(dir + "/background.opacity"), "0.35\n");
    EXPECT_TRUE(Fixtures::readFile(dir + "/bg_slots.txt").contains("library 0.640 1.000 1.00\n"));
    EXPECT_TRUE(Fixtures::readFile(dir + "/regions.txt").contains("0.495 1.000 0.505 0.40\n"));
}

TEST_F(Program, SelfTestTakesRelativePicturesFromTheWorkingDirectory)
{
    Fixtures::writePicture(m_cwd.path() + QStringLiteral("/pics/p.jpg"));
    Fixtures::writePicture(m_cwd.path() + QStringLiteral("/pics/r.png"), QSize(40, 30));
    // The temporary folder may be reached through a symbolic link, while a process asking for its
    // working directory gets the resolved path, so the expected path is resolved too.
    const QString cwd = QDir(m_cwd.path()).canonicalPath();

    const Outcome result =
        selfTest({QStringLiteral("pics/p.jpg"), QStringLiteral("Rel"), out(),
                  QStringLiteral("--region-image"), QStringLiteral("topbar=./pics/r.png")});

    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // The leading ./ of the argument must be gone from the reported path.
    EXPECT_TRUE(result.outLines().contains(QStringLiteral("区域图片: topbar ← ") + cwd +
                                           QStringLiteral("/pics/r.png")))
        << result.out.toStdString();
}

// The windowed program on the offscreen platform, started and ended the way a session or a
// terminal does it.
class WindowedProgram : public Program
{
protected:
    // Returns as soon as the child runs, which is before it is ready; callers go on with
    // waitForLock or waitForError. Since the caller owns the process, a test that stops at a
    // failed assertion leaves no child behind.
    std::unique_ptr<QProcess> start(const QStringList &args = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = environment("C.UTF-8");
        // environment() removed this variable, so it has to be set after that call.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(m_cwd.path());
        process->start(QStringLiteral(VELLACOR_PROGRAM), args);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    QString lockPath() const { return m_home.home() + QStringLiteral("/Lumeshade/vellacor.lock"); }

    // The process id in the first line of the lock file, -1 without one.
    qint64 lockOwner() const
    {
        QFile file(lockPath());
        if (!file.open(QIODevice::ReadOnly)) {
            return -1;
        }
        bool ok = false;
        const qint64 pid = file.readLine().trimmed().toLongLong(&ok);
        // An empty first line or one that is no number counts as no owner.
        return ok ? pid : -1;
    }

    // Waits until the lock names the process as its owner: it then handles termination signals.
    // False when the process ended first (or after a bound far beyond any start-up).
    bool waitForLock(QProcess &process)
    {
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            // The file's existence alone proves nothing, since a killed instance leaves its lock
            // behind. Only the child's own process id shows that this child has taken it.
            if (lockOwner() == process.processId()) {
                return true;
            }
            // Also serves as the 20 ms pause between two looks at the file.
            if (process.waitForFinished(20)) {
                return false;
            }
        }
        return false;
    }

    // Collects standard error until it holds text; false when the process ended without it.
    static bool waitForError(QProcess &process, const QByteArray &text, QByteArray &collected)
    {
        // Text read here is gone from the process, so a caller that needs all of it must join
        // collected with what it reads later, as handOverWithOpen does.
        const QDeadlineTimer deadline(120000);
        while (!collected.contains(text) && !deadline.hasExpired() &&
               process.state() != QProcess::NotRunning) {
            // The short bound returns control to the loop's checks, and lets standard error be
            // picked up even when nothing arrives on standard output, the default read channel.
            process.waitForReadyRead(50);
            collected += process.readAllStandardError();
        }
        // Catches text written between the last read and the end of the process.
        collected += process.readAllStandardError();
        return collected.contains(text);
    }

    // Sends the signal and waits for the end: the exit status, or -1 when a signal ended it.
    static int endWith(QProcess &process, int number)
    {
        ::kill(pid_t(process.processId()), number);
        EXPECT_TRUE(process.waitForFinished(120000));
        // A handled signal lets the program return its own code, while SIGKILL cannot be handled
        // and so gives -1.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Without a readable slot file the object is empty and its values read as empty strings, so a
    // comparison with an expected text fails cleanly. Tests call this after the instance has
    // ended, when the slot has been saved.
    QJsonObject savedSlot() const
    {
        const QByteArray bytes = Fixtures::readFile(
            m_home.home() + QStringLiteral("/Lumeshade/projects/slot1.skinproj"));
        return QJsonDocument::fromJson(bytes).object();
    }

    QString cwd() const { return QDir(m_cwd.path()).canonicalPath(); }

    // Starts a second instance with --open and waits for its end. The running one answers once
    // its event loop runs; one still busy starting up does not answer yet, and the second then
    // shows the alert: it is closed and the hand-over tried again, a bounded number of times.
    Outcome handOverWithOpen(const QString &path)
    {
        static const QByteArray alert = "Vellacor 已在运行：";
        for (int attempt = 0; attempt < 30; ++attempt) {
            const std::unique_ptr<QProcess> second = start({QStringLiteral("--open"), path});
            QByteArray error;
            // True means the alert came up and the file was not taken. The instance waits for its
            // alert to be closed, so it is ended by signal before the next try.
            if (waitForError(*second, alert, error)) {
                endWith(*second, SIGTERM);
                continue;
            }
            Outcome outcome;
            // waitForError also gives up at its deadline, so the process may still be running
            // here.
            if (second->state() != QProcess::NotRunning) {
                EXPECT_TRUE(second->waitForFinished(120000));
            }
            outcome.status = second->exitStatus() == QProcess::NormalExit ? second->exitCode() : -1;
            outcome.out = second->readAllStandardOutput();
            // The part waitForError already consumed comes first, which keeps the text complete
            // and in order.
            outcome.err = error + second->readAllStandardError();
            return outcome;
        }
        ADD_FAILURE() << "the running instance never took the file";
        // The default status of -1 makes the caller's check for 0 fail as well.
        return {};
    }
};

// Ends with its line feed, so a match means the whole message has come out.
const QByteArray alreadyRunning =
    "Vellacor 已在运行：另一个 Vellacor 窗口正在编辑这些皮肤，请先退出它。\n";

// Each of the three signals must lead to an orderly end: status 0, the slot saved and the lock
// removed.
TEST_F(WindowedProgram, TerminationSignalsSaveTheSlotAsQuittingDoes)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        // Otherwise a slot saved in the previous round could pass for the result of this one.
        QDir(m_home.home() + QStringLiteral("/Lumeshade/projects")).removeRecursively();
        const std::unique_ptr<QProcess> program = start({QStringLiteral("--photo"), photo()});
        // A signal sent before the program handles it would end the process at once, with nothing
        // saved.
        ASSERT_TRUE(waitForLock(*program)) << program->readAllStandardError().toStdString();

        EXPECT_EQ(endWith(*program, number), 0);

        EXPECT_EQ(savedSlot().value(QStringLiteral("photoPath")).toString(), photo());
        EXPECT_FALSE(QFileInfo::exists(lockPath()));
    }
}

// The paths are relative on the command line but must be absolute in the saved project. The region
// picture's detour through pics/../pics must be resolved as well.
TEST_F(WindowedProgram, RelativePicturePathsAreStoredAbsolute)
{
    Fixtures::writePicture(m_cwd.path() + QStringLiteral("/pics/p.jpg"));
    Fixtures::writePicture(m_cwd.path() + QStringLiteral("/pics/r.png"), QSize(40, 30));
    const std::unique_ptr<QProcess> program = start(
        {QStringLiteral("--photo"), QStringLiteral("pics/p.jpg"), QStringLiteral("--preview-demo"),
         QStringLiteral("--region-image"), QStringLiteral("topbar=pics/../pics/r.png")});
    ASSERT_TRUE(waitForLock(*program));
    ASSERT_EQ(endWith(*program, SIGTERM), 0);

    const QJsonObject project = savedSlot();
    EXPECT_EQ(project.value(QStringLiteral("photoPath")).toString(),
              cwd() + QStringLiteral("/pics/p.jpg"));
    QStringList pictures;
    for (const QJsonValue &region : project.value(QStringLiteral("regions")).toArray()) {
        pictures.append(region.toObject().value(QStringLiteral("imagePath")).toString());
    }
    // Regions without a picture of their own add empty strings, so the list is searched and not
    // compared as a whole.
    EXPECT_TRUE(pictures.contains(cwd() + QStringLiteral("/pics/r.png")))
        << pictures.join(' ').toStdString();
}

// The upper-case extension must still be recognised as a project. The skin name can only come from
// inside the file, so finding it in the slot proves the file was read as one.
TEST_F(WindowedProgram, AFileManagersProjectOpensIntoTheSlot)
{
    writeTestFile(
        m_cwd.path() + QStringLiteral("/in/handed.SKINPROJ"),
        QStringLiteral(
            R"({"skinName": "交接工程", "photoPath": "", "backgroundOpacity": 0.5, "regions": []})")
            .toUtf8());
    const std::unique_ptr<QProcess> program =
        start({QStringLiteral("--open"), QStringLiteral("in/handed.SKINPROJ")});
    ASSERT_TRUE(waitForLock(*program)) << program->readAllStandardError().toStdString();
    ASSERT_EQ(endWith(*program, SIGTERM), 0);
    EXPECT_EQ(savedSlot().value(QStringLiteral("skinName")).toString(), QStringLiteral("交接工程"));
}

TEST_F(WindowedProgram, ASecondInstanceSaysSoAndEndsWhileTheFirstKeepsTheSlots)
{
    const std::unique_ptr<QProcess> first = start();
    // The first instance must hold the lock before the second starts, or the second could take it.
    ASSERT_TRUE(waitForLock(*first));

    const std::unique_ptr<QProcess> second = start();
    QByteArray error;
    // The alert is up once this line is out; a termination signal closes it like its button.
    ASSERT_TRUE(waitForError(*second, alreadyRunning, error)) << error.toStdString();
    // Being turned away gives status 1, unlike a successful hand-over, which ends with 0.
    EXPECT_EQ(endWith(*second, SIGTERM), 1);
    EXPECT_EQ(lockOwner(), first->processId());

    // The self-test takes no lock: it runs beside the editor.
    const Outcome beside = selfTest({photo(), QStringLiteral("Beside"), out()});
    EXPECT_EQ(beside.status, 0) << beside.err.toStdString();

    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(endWith(*first, SIGTERM), 0);
}

// Covers both kinds of file: a project is recognised by its skin name in the slot, a picture by
// its absolute path as the slot's photo.
TEST_F(WindowedProgram, ASecondInstanceHandsItsFileToTheRunningOneAndEndsSilently)
{
    writeTestFile(
        m_cwd.path() + QStringLiteral("/in/handed.skinproj"),
        QStringLiteral(
            R"({"skinName": "交接工程", "photoPath": "", "backgroundOpacity": 0.5, "regions": []})")
            .toUtf8());
    Fixtures::writePicture(m_cwd.path() + QStringLiteral("/in/handed.jpg"));
    const struct
    {
        const char *path;
        const char *key;
        QString expected;
    } cases[] = {
        {"in/handed.skinproj", "skinName", QStringLiteral("交接工程")},
        {"in/handed.jpg", "photoPath", cwd() + QStringLiteral("/in/handed.jpg")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts without a slot, so the checked value must come from the file handed
        // over in this round.
        QDir(m_home.home() + QStringLiteral("/Lumeshade/projects")).removeRecursively();
        const std::unique_ptr<QProcess> first = start();
        ASSERT_TRUE(waitForLock(*first));

        const Outcome second = handOverWithOpen(QString::fromLatin1(c.path));
        EXPECT_EQ(second.status, 0) << second.err.toStdString();
        EXPECT_TRUE(second.out.isEmpty()) << second.out.toStdString();
        // Standard error is only searched for the alert; other messages there do not fail the
        // test.
        EXPECT_FALSE(second.err.contains(alreadyRunning)) << second.err.toStdString();

        EXPECT_EQ(lockOwner(), first->processId());
        // The first instance has to end before the slot is read, since ending is what saves it.
        ASSERT_EQ(endWith(*first, SIGTERM), 0);
        EXPECT_EQ(savedSlot().value(QString::fromLatin1(c.key)).toString().toStdString(),
                  c.expected.toStdString());
    }
}

// A file that does not exist is not handed over, so the second instance behaves as if started
// without one: alert, then status 1.
TEST_F(WindowedProgram, ASecondInstanceWithAMissingFileSaysThatTheFirstRuns)
{
    const std::unique_ptr<QProcess> first = start();
    ASSERT_TRUE(waitForLock(*first));

    const std::unique_ptr<QProcess> second =
        start({QStringLiteral("--open"), QStringLiteral("in/missing.skinproj")});
    QByteArray error;
    ASSERT_TRUE(waitForError(*second, alreadyRunning, error)) << error.toStdString();
    EXPECT_EQ(endWith(*second, SIGTERM), 1);
    EXPECT_EQ(endWith(*first, SIGTERM), 0);
}

TEST_F(WindowedProgram, TheLockOfAKilledInstanceIsTakenOver)
{
    const std::unique_ptr<QProcess> killed = start();
    ASSERT_TRUE(waitForLock(*killed));
    // Kept now, because processId() no longer gives the number once the process has ended.
    const qint64 killedPid = killed->processId();
    ASSERT_EQ(endWith(*killed, SIGKILL), -1);
    // Makes sure there is a stale lock; without one the rest of the test would prove nothing about
    // taking it over.
    ASSERT_EQ(lockOwner(), killedPid); // left behind

    const std::unique_ptr<QProcess> next = start();
    // Succeeds only when the new process id has replaced the killed one's in the file.
    ASSERT_TRUE(waitForLock(*next)) << next->readAllStandardError().toStdString();
    EXPECT_EQ(endWith(*next, SIGTERM), 0);
    EXPECT_FALSE(next->readAllStandardError().contains(alreadyRunning));
}

// Damaged picture files as they come from broken downloads or disks.
QByteArray damaged(const QByteArray &valid, const char *how)
{
    if (qstrcmp(how, "truncated") == 0) {
        return valid.left(valid.size() / 2);
    }
    // Garbage after the first 40 bytes: the header reads, the data does not.
    QByteArray bytes = valid;
    // Changes bytes 40, 43, 46 and so on; XOR with a non-zero value alters each byte it touches.
    // In a PNG the signature and the IHDR chunk fill the first 33 bytes and stay whole.
    for (qsizetype i = 40; i < bytes.size(); i += 3) {
        bytes[i] = char(bytes[i] ^ 0x5A);
    }
    return bytes;
}

// Image decoders may print warnings of their own about damaged data. Each line on standard error
// must instead start with one of the program's two prefixes. The exit status is left open, since a
// decoder may still deliver part of a damaged picture.
TEST_F(Program, SelfTestStandardErrorHoldsOnlyItsOwnLinesForDamagedPictures)
{
    const QByteArray png = Fixtures::readFile(
        Fixtures::writePicture(m_home.path(QStringLiteral("in/good.png")), QSize(120, 80)));
    const QByteArray jpeg = Fixtures::readFile(
        Fixtures::writePicture(m_home.path(QStringLiteral("in/good.jpg")), QSize(120, 80)));
    const struct
    {
        const char *name;
        QByteArray bytes;
    } pictures[] = {
        {"truncated.png", damaged(png, "truncated")},
        {"scrambled.png", damaged(png, "scrambled")},
        {"truncated.jpg", damaged(jpeg, "truncated")},
        {"scrambled.jpg", damaged(jpeg, "scrambled")},
    };
    const QStringList ownPrefixes = {QStringLiteral("读取照片失败: "),
                                     QStringLiteral("导出失败: ")};
    for (const auto &picture : pictures) {
        const QString path = writeTestFile(
            m_home.path(QStringLiteral("in/") + QString::fromUtf8(picture.name)), picture.bytes);
        // Each damaged file is used once as the photo and once as a region's picture beside a good
        // photo, so both ways of loading are covered.
        const QList<QStringList> runs = {
            {QStringLiteral("--photo"), path, QStringLiteral("--out"), out()},
            {QStringLiteral("--photo"), photo(), QStringLiteral("--out"), out(),
             QStringLiteral("--region-image"), QStringLiteral("topbar=") + path},
        };
        for (const QStringList &args : runs) {
            const Outcome result = selfTest(args);
            SCOPED_TRACE(args.join(' ').toStdString());
            for (const QString &line : Fixtures::lines(QString::fromUtf8(result.err))) {
                EXPECT_TRUE(line.startsWith(ownPrefixes[0]) || line.startsWith(ownPrefixes[1]))
                    << line.toStdString();
            }
        }
    }
}

// Copies the program into an otherwise empty folder: the self-test must work there, while a normal
// start must fail with a message naming the editor it looked for.
TEST_F(Program, WithoutTheEditorBesideItOnlyTheSelfTestRuns)
{
    const QString alone = m_home.path(QStringLiteral("alone/vellacor"));
    // QFile::copy does not create folders, so the target folder must exist first.
    QDir().mkpath(QFileInfo(alone).path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELLACOR_PROGRAM), alone));

    const Outcome selfTest = launch({QStringLiteral("--selftest"), QStringLiteral("--photo"),
                                     photo(), QStringLiteral("--out"), out()},
                                    "C.UTF-8", alone);
    EXPECT_EQ(selfTest.status, 0) << selfTest.err.constData();

    const Outcome editor = launch({QStringLiteral("--photo"), photo()}, "C.UTF-8", alone);
    // The editor is looked for beside the program that was started, so the message must name the
    // copy's folder and not that of the built program.
    EXPECT_EQ(editor.status, 1);
    // Only the text up to the opening bracket is fixed; what follows it is not compared.
    EXPECT_TRUE(
        editor.err.startsWith((QStringLiteral("无法启动编辑器：") + QFileInfo(alone).path() +
                               QStringLiteral("/vellacor-editor（"))
                                  .toUtf8()))
        << editor.err.constData();
}

} // namespace
