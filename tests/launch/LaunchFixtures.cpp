/*
 * Builds the property lists, app bundles and fake command-line tools that the launch tests run
 * against. The fakes are shell scripts that share state with the test program through small files
 * in one temporary folder: setters write files the scripts read, and the scripts append to logs
 * and markers that the query methods read back. Because the state lives in files, a test can
 * change a tool's behaviour after the constructor has written the scripts, and can observe
 * processes it did not start itself.
 */
#include "LaunchFixtures.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <plist/plist.h>

#include <cstdlib>

// GoogleTest finds these overloads by argument-dependent lookup, so they have to stay in the
// global namespace with the types they print.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &list, std::ostream *out)
{
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

void PrintTo(const Alert &alert, std::ostream *out)
{
    *out << "Alert{" << alert.title.toStdString() << " / " << alert.message.toStdString() << '}';
}

QByteArray infoPlist(const std::optional<QString> &version, PlistFormat format)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleName", plist_new_string("Serato DJ Pro"));
    if (version) {
        // The temporary UTF-8 bytes live until the end of this statement, which is enough because
        // plist_new_string copies them.
        plist_dict_set_item(dict, "CFBundleShortVersionString",
                            plist_new_string(version->toUtf8().constData()));
    }
    return serializedPlist(dict, format);
}

QByteArray serializedPlist(plist_t dict, PlistFormat format)
{
    char *data = nullptr;
    uint32_t length = 0;
    if (format == PlistFormat::Xml) {
        plist_to_xml(dict, &data, &length);
    } else {
        plist_to_bin(dict, &data, &length);
    }
    // Copies the bytes, so libplist's buffer can be freed before returning. The dictionary is
    // freed too, and callers must not use it afterwards.
    const QByteArray bytes(data, qsizetype(length));
    free(data);
    plist_free(dict);
    return bytes;
}

void writeScript(const QString &path, const QByteArray &body, bool executable)
{
    writeTestFile(path, body);
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) {
        permissions |= QFile::ExeOwner;
    }
    // Replaces the whole permission set, so a script rewritten with executable false also loses an
    // execute bit it had before.
    QFile::setPermissions(path, permissions);
}

QString makeBundle(const QString &applicationsDir, const QString &name,
                   const std::optional<QString> &version, PlistFormat format)
{
    const QString bundle = applicationsDir + QLatin1Char('/') + name;
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    // Without a version the file is absent altogether, unlike infoPlist called with nothing, which
    // yields a valid list that lacks the version key.
    if (version) {
        writeTestFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(version, format));
    }
    writeScript(bundle + QStringLiteral("/Contents/MacOS/Serato DJ Pro"), "#!/bin/sh\nexit 0\n");
    return bundle;
}

namespace {

// The header every fake shares: logs the call, one line per argument, ended by a line "<end>".
QByteArray logHeader(const QString &tool, const QString &log)
{
    // The braces send the whole entry through a single append redirection, and quoting "$@" keeps
    // an argument with spaces on one line. For example, kill -TERM 4242 is logged as the lines
    // kill, -TERM, 4242 and <end>.
    return "#!/bin/sh\n"
           "{ printf '%s\\n' '" +
           tool.toUtf8() +
           "'; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo '<end>'; } >> '" +
           log.toUtf8() + "'\n";
}

// Makes a stop tool hang once its marker file exists: it notes its process id and sleeps far
// longer than any tool bound of the tests.
QByteArray hangWhenMarked(const QString &marker, const QString &pids)
{
    // exec replaces the shell with sleep, so the id noted through $$ is that of the sleeping
    // process itself, and ending that id leaves no child behind.
    return "if [ -e '" + marker.toUtf8() + "' ]; then echo $$ >> '" + pids.toUtf8() +
           "'; exec sleep 5; fi\n";
}

} // namespace

FakeTools::FakeTools()
{
    const QString log = path(QStringLiteral("calls.log"));
    const QByteArray counter = path(QStringLiteral("running")).toUtf8();
    const QByteArray afterKill = path(QStringLiteral("afterkill")).toUtf8();
    writeTestFile(log, {});
    setRunning(QStringLiteral("0"));
    setAfterKill(QStringLiteral("0"));
    setOpenStatus(0);

    const QString pids = path(QStringLiteral("hung.pids"));
    const auto stopTool = [&](const QString &tool) {
        // Logging comes before the hang, so calls() also shows a run that never finished.
        return logHeader(tool, log) + hangWhenMarked(path(tool + QStringLiteral(".hang")), pids);
    };
    const QByteArray seratoPids = path(QStringLiteral("serato.pids")).toUtf8();
    const QByteArray ownPids = path(QStringLiteral("own.pids")).toUtf8();
    writeTestFile(path(QStringLiteral("serato.pids")), "4242\n4243\n");
    writeScript(path(QStringLiteral("launchctl")), stopTool(QStringLiteral("launchctl")));
    // Only -KILL copies the chosen value over the counter. Any other signal leaves the count as it
    // was, which lets a test simulate a process that ignores a polite request.
    writeScript(path(QStringLiteral("kill")), stopTool(QStringLiteral("kill")) +
                                                  "if [ \"$1\" = -KILL ]; then cp '" + afterKill +
                                                  "' '" + counter + "'; fi\nexit 0\n");
    // With the counter at 2, two calls print the ids and exit 0, leaving 1 and then 0; the third
    // exits with status, which is 1 unless the test's own id was listed. The word forever must be
    // handled before -gt, which accepts only integers.
    writeScript(path(QStringLiteral("pgrep")),
                stopTool(QStringLiteral("pgrep")) + "status=1\nif [ -s '" + ownPids +
                    "' ]; then cat '" + ownPids +
                    "'; status=0; fi\n"
                    "n=$(cat '" +
                    counter +
                    "')\n"
                    "if [ \"$n\" = forever ]; then cat '" +
                    seratoPids +
                    "'; exit 0; fi\n"
                    "if [ \"$n\" -gt 0 ]; then echo $((n - 1)) > '" +
                    counter + "'; cat '" + seratoPids + "'; exit 0; fi\nexit $status\n");
    const QByteArray block = path(QStringLiteral("open.block")).toUtf8();
    const QByteArray release = path(QStringLiteral("open.release")).toUtf8();
    const QByteArray done = path(QStringLiteral("open.done")).toUtf8();
    // A blocked run polls for the release file at most 200 times, 0.05 seconds apart, so it ends
    // by itself after roughly 10 seconds if nobody releases it. The done marker is written before
    // exiting, whatever the status, and also by a run that was not blocked.
    writeScript(path(QStringLiteral("open")),
                logHeader(QStringLiteral("open"), log) + "if [ -e '" + block +
                    "' ]; then i=0; while [ ! -e '" + release +
                    "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done; fi\n"
                    "touch '" +
                    done + "'\nexit $(cat '" + path(QStringLiteral("open.status")).toUtf8() +
                    "')\n");
    QDir().mkpath(path(QStringLiteral("Applications")));
}

LaunchEnvironment FakeTools::environment() const
{
    // Returned by value, so a test can shorten a limit in its own copy without affecting the
    // fakes.
    LaunchEnvironment environment;
    environment.applicationsDir = path(QStringLiteral("Applications"));
    environment.launchctl = path(QStringLiteral("launchctl"));
    environment.pgrep = path(QStringLiteral("pgrep"));
    environment.kill = path(QStringLiteral("kill"));
    environment.open = path(QStringLiteral("open"));
    environment.stopTimeout = std::chrono::milliseconds(10000);
    environment.pollInterval = std::chrono::milliseconds(1);
    environment.killSettleTimeout = std::chrono::milliseconds(10000);
    return environment;
}

void FakeTools::setRunning(const QString &answers)
{
    writeTestFile(path(QStringLiteral("running")), answers.toUtf8() + '\n');
}

void FakeTools::setAfterKill(const QString &answers)
{
    writeTestFile(path(QStringLiteral("afterkill")), answers.toUtf8() + '\n');
}

void FakeTools::setSeratoPids(const QByteArray &pgrepLines)
{
    writeTestFile(path(QStringLiteral("serato.pids")), pgrepLines);
}

void FakeTools::listOwnProcess()
{
    // The closing newline keeps this id on its own line when pgrep prints the simulated ids right
    // after it.
    writeTestFile(path(QStringLiteral("own.pids")),
                  QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

void FakeTools::setOpenStatus(int status)
{
    writeTestFile(path(QStringLiteral("open.status")), QByteArray::number(status) + '\n');
}

void FakeTools::blockOpen()
{
    // The script looks for this marker once, at its start, so it must exist before open is
    // launched.
    writeTestFile(path(QStringLiteral("open.block")), {});
}

void FakeTools::release()
{
    // The file is never removed here, so after one release later blocked runs pass straight
    // through.
    writeTestFile(path(QStringLiteral("open.release")), {});
}

void FakeTools::hang(const QString &tool)
{
    writeTestFile(path(tool + QStringLiteral(".hang")), {});
}

QList<qint64> FakeTools::hungProcesses() const
{
    QFile file(path(QStringLiteral("hung.pids")));
    QList<qint64> result;
    // Until a tool has hung the file does not exist, and the list stays empty.
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                result.append(line.toLongLong());
            }
        }
    }
    return result;
}

bool FakeTools::openDone() const
{
    return QFileInfo::exists(path(QStringLiteral("open.done")));
}

bool FakeTools::waitForOpenDone() const
{
    QElapsedTimer timer;
    timer.start();
    while (!openDone() && timer.elapsed() < 10000) {
        QThread::msleep(10);
    }
    // Looks once more instead of returning the loop's verdict, so a marker that appears just as
    // the 10 seconds run out still counts.
    return openDone();
}

QList<QStringList> FakeTools::calls() const
{
    QFile file(path(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QStringList> result;
    QStringList current;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // An entry is added only when its end line is reached, so a call still being written is
        // left out.
        if (line == QLatin1String("<end>")) {
            result.append(current);
            current.clear();
        } else if (!line.isEmpty() || !current.isEmpty()) {
            current.append(line);
        }
    }
    return result;
}

QList<QStringList> FakeTools::calls(const QString &tool) const
{
    QList<QStringList> result;
    for (const QStringList &call : calls()) {
        // logHeader writes the tool's name ahead of the arguments, so the first element tells
        // which fake ran.
        if (call.first() == tool) {
            result.append(call);
        }
    }
    return result;
}
