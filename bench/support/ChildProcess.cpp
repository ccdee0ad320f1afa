/*
 * Measures memory in a process of its own: the parent starts its own executable again, waits, and
 * parses what the child printed, while the child can read its peak from the kernel's status file.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>

double peakResidentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return 0;
    }
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:")) {
            // The kernel gives kilobytes after the six-character label: "VmHWM: 204800 kB" yields
            // 200.
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

std::optional<QMap<QByteArray, double>> runSelfAsChild(const QStringList &arguments, int timeoutMs)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        return std::nullopt;
    }
    QMap<QByteArray, double> values;
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> words = line.split(' ');
        // Skips the empty piece after the last newline; a repeated name keeps its last value.
        if (words.size() >= 2) {
            values.insert(words.at(0), words.at(1).toDouble());
        }
    }
    return values;
}
