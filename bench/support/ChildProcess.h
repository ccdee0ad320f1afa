#pragma once

#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <optional>

// Memory figures need a fresh process: the benchmark program runs itself again with a private
// option, and the child prints "name value" lines that the parent collects.

// The peak resident size of this process (VmHWM) in megabytes; 0 when it cannot be read.
double peakResidentMegabytes();

// Runs this program with the arguments and returns the "name value" lines it printed, or
// nothing when it did not finish normally with exit code 0 within the time.
std::optional<QMap<QByteArray, double>> runSelfAsChild(const QStringList &arguments, int timeoutMs);
