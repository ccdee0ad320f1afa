#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Runs one system tool directly (program and argument list, never through a shell).
namespace ToolRunner {

enum class Output {
    Discard, // standard output and standard error go to the null device
    Inherit, // the tool writes to this program's standard output and standard error
    Capture, // standard output is kept in the result, standard error goes to the null device
};

struct Result
{
    bool started = false;
    // The system's description of why the tool could not be started.
    QString error;
    // The exit status; for a tool ended by a signal, the signal number.
    int exitCode = -1;
    bool crashed = false;
    // The tool did not exit within its time limit and was killed.
    bool timedOut = false;
    // What the tool wrote to standard output, for Output::Capture.
    QByteArray standardOutput;

    bool succeeded() const { return started && !crashed && !timedOut && exitCode == 0; }
};

// Starts the tool and waits for it to exit: without a limit when timeout is nothing, else for
// at most timeout in all (starting included), after which the tool is killed.
// An empty program is not started.
Result run(const QString &program, const QStringList &arguments, Output output,
           std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Starts the tool without waiting for it (started and error are filled in).
Result startDetached(const QString &program, const QStringList &arguments, Output output);

} // namespace ToolRunner
