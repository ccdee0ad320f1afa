#include "ToolRunner.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>
#include <limits>

namespace ToolRunner {

namespace {

void prepare(QProcess &process, const QString &program, const QStringList &arguments, Output output)
{
    process.setProgram(program);
    process.setArguments(arguments);
    if (output == Output::Discard) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else if (output == Output::Capture) {
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // Nothing is ever written to a tool.
    process.setStandardInputFile(QProcess::nullDevice());
}

// Milliseconds left until deadline for QProcess's waits: -1 for no limit, at least 0.
int remaining(const QDeadlineTimer &deadline)
{
    if (deadline.isForever()) {
        return -1;
    }
    return int(std::min<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max()));
}

// How long a killed tool gets to be reaped; KILL cannot be ignored, so this is only a safeguard.
constexpr int reapMilliseconds = 1000;

} // namespace

Result run(const QString &program, const QStringList &arguments, Output output,
           std::optional<std::chrono::milliseconds> timeout)
{
    Result result;
    if (program.isEmpty()) {
        result.error = QStringLiteral("No program defined");
        return result;
    }
    const QDeadlineTimer deadline =
        timeout ? QDeadlineTimer(*timeout) : QDeadlineTimer(QDeadlineTimer::Forever);
    QProcess process;
    prepare(process, program, arguments, output);
    process.start();
    const bool started = process.waitForStarted(remaining(deadline));
    if (!started && process.state() == QProcess::NotRunning) {
        result.error = process.errorString();
        return result;
    }
    result.started = true;
    if (!started || !process.waitForFinished(remaining(deadline))) {
        if (process.state() != QProcess::NotRunning) {
            result.timedOut = true;
            process.kill();
            process.waitForFinished(reapMilliseconds);
        }
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    if (output == Output::Capture) {
        result.standardOutput = process.readAllStandardOutput();
    }
    return result;
}

Result startDetached(const QString &program, const QStringList &arguments, Output output)
{
    Result result;
    if (program.isEmpty()) {
        result.error = QStringLiteral("No program defined");
        return result;
    }
    QProcess process;
    prepare(process, program, arguments, output);
    result.started = process.startDetached();
    if (!result.started) {
        result.error = process.errorString();
    }
    return result;
}

} // namespace ToolRunner
