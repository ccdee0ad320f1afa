#include "ToolRunner.h"

#include <QProcess>

namespace ToolRunner {

namespace Internal {

void prepare(QProcess &process, const QString &program, const QStringList &arguments, Output output)
{
    process.setProgram(program);
    process.setArguments(arguments);
    if (output == Output::Discard) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // Nothing is ever written to a tool.
    process.setStandardInputFile(QProcess::nullDevice());
}

} // namespace Internal

Result run(const QString &program, const QStringList &arguments, Output output)
{
    Result result;
    if (program.isEmpty()) {
        result.error = QStringLiteral("No program defined");
        return result;
    }
    QProcess process;
    Internal::prepare(process, program, arguments, output);
    process.start();
    if (!process.waitForStarted(-1)) {
        result.error = process.errorString();
        return result;
    }
    result.started = true;
    process.waitForFinished(-1);
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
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
    Internal::prepare(process, program, arguments, output);
    result.started = process.startDetached();
    if (!result.started) {
        result.error = process.errorString();
    }
    return result;
}

} // namespace ToolRunner
