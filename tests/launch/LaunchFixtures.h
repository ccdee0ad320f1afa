#pragma once

#include "launch/LaunchEnvironment.h"
#include "platform/Alert.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <plist/plist.h>

#include <optional>
#include <ostream>

// Readable failure messages.
void PrintTo(const QString &text, std::ostream *out);
void PrintTo(const QStringList &list, std::ostream *out);
void PrintTo(const Alert &alert, std::ostream *out);

// Property lists made with libplist: a top-level dictionary with CFBundleName and, when given,
// CFBundleShortVersionString.
enum class PlistFormat { Xml, Binary };
QByteArray infoPlist(const std::optional<QString> &version, PlistFormat format);
// The property list in the given format; takes dict over and frees it.
QByteArray serializedPlist(plist_t dict, PlistFormat format);

// An executable shell script (or a plain file when executable is false).
void writeScript(const QString &path, const QByteArray &body, bool executable = true);

// applicationsDir/<name> with Contents/Info.plist holding version (no Info.plist for nothing)
// and an executable Contents/MacOS/Serato DJ Pro. Returns the bundle path.
QString makeBundle(const QString &applicationsDir, const QString &name,
                   const std::optional<QString> &version, PlistFormat format = PlistFormat::Xml);

// Stand-ins for launchctl, pgrep, kill and open in a temporary folder. Every call appends the
// tool's name and its arguments, one per line, to a shared log. kill only logs: it never
// signals anything.
//
// The simulated Serato: pgrep answers "running" (prints Serato's process ids, status 0) while a
// counter of remaining "running" answers is above zero, or always when it is "forever". kill
// -KILL sets the counter to the value chosen by afterKill. After listOwnProcess(), pgrep also
// prints the test program's own process id every time (status 0), as it does when the
// program's command line holds a pattern. open exits with the chosen status; a blocked open
// waits for release() before it exits. A hanging launchctl, pgrep or kill logs its call, then
// sleeps for seconds (and reports 0 if it is left to finish).
class FakeTools
{
public:
    FakeTools();

    QString dir() const { return m_dir.path(); }
    // An environment with the four fakes, an applications folder inside dir() and timings that
    // let a stop finish as soon as the fake processes are gone.
    LaunchEnvironment environment() const;

    void setRunning(const QString &answers);   // a number of calls, or "forever"
    void setAfterKill(const QString &answers); // the same, for the moment after KILL
    // The process ids pgrep prints while Serato runs (4242 and 4243 unless set).
    void setSeratoPids(const QByteArray &pgrepLines);
    // pgrep lists the test program's own process id as well, running Serato or not.
    void listOwnProcess();
    void setOpenStatus(int status);
    void blockOpen();
    // launchctl, pgrep or kill hangs from now on.
    void hang(const QString &tool);
    // The process ids of every hanging run so far.
    QList<qint64> hungProcesses() const;
    void release();
    // True once a blocked open has been released and has exited; waits up to a few seconds.
    bool waitForOpenDone() const;
    bool openDone() const;

    // Each call: the tool's name, then its arguments.
    QList<QStringList> calls() const;
    // Just the calls of one tool.
    QList<QStringList> calls(const QString &tool) const;

private:
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir m_dir;
};
