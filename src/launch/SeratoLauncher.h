#pragma once

#include "launch/LaunchEnvironment.h"
#include "launch/LaunchRequest.h"
#include "launch/SeratoApp.h"
#include "platform/Alert.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a start of Serato ended with: a text for the status line, or an alert to show.
struct LaunchOutcome
{
    QString status;
    std::optional<Alert> alert;

    bool succeeded() const { return !alert.has_value(); }
};

// Stops every running Serato and starts the picked one, with the skin engine or untouched.
// Everything runs synchronously on the calling thread; stopping blocks for up to
// stopTimeout + killSettleTimeout plus the run time of the tools, each run of launchctl, pgrep
// and kill being cut off after toolTimeout. This program's own process is never signalled and
// never counts as a running Serato.
class SeratoLauncher
{
public:
    explicit SeratoLauncher(LaunchEnvironment environment = LaunchEnvironment::systemDefault());

    const LaunchEnvironment &environment() const { return m_environment; }

    // The command-line patterns that identify Serato's processes, in the order they are signalled.
    static const QStringList &processPatterns();
    // The launchd job removed before each start.
    static QString launchdLabel();

    // Checks, in order, the bundle, the engine, the skin directory (regions.txt), its visible
    // content and the bundle's executable; the first failing check returns its alert before any
    // process is touched. Then stops Serato and starts open with the engine and the skin
    // directory in Serato's environment, waits for it and reports "已启动 <name>，皮肤：<skin>".
    LaunchOutcome launchSerato(const LaunchRequest &request) const;

    // The ten arguments of open for a launch with the engine.
    static QStringList openArguments(const QString &bundlePath, const QString &skinDir,
                                     const QString &enginePath);

    // Stops Serato and starts the bundle untouched ("open -a bundle"), waiting for open.
    LaunchOutcome restoreSerato(const std::optional<SeratoApp> &app) const;

    // The untouched restart that follows clearing the default skin: as restoreSerato, with its own
    // texts, and without waiting for open.
    LaunchOutcome cancelCustomSkinRestart(const std::optional<SeratoApp> &app) const;

    // Removes the launchd job, sends TERM to every process matching a pattern, waits up to
    // stopTimeout (checking every pollInterval, first at once) and sends KILL to whatever still
    // runs; after a KILL it waits up to killSettleTimeout for the processes to disappear.
    void killSerato() const;

    // The process ids in pgrep's output (one a line), in order and without repeats; lines that
    // are no process id and the id ownPid are left out.
    static QList<qint64> processIds(const QByteArray &pgrepOutput, qint64 ownPid);

private:
    // The processes whose command line matches pattern, this program's own left out; none when
    // pgrep finds nothing, fails, or cannot be started.
    QList<qint64> matchingProcesses(const QString &pattern) const;
    // Sends signal ("-TERM", "-KILL") with one run of kill to every process that matches any
    // pattern; kill is not run when none does.
    void signalAll(const QString &signal) const;
    bool anyRunning() const;
    // Checks every pollInterval, the first time at once, until nothing runs or timeout passed;
    // true when nothing runs any more.
    bool waitUntilStopped(std::chrono::milliseconds timeout) const;

    LaunchOutcome restartUntouched(const std::optional<SeratoApp> &app, bool waitForOpen) const;

    LaunchEnvironment m_environment;
};
