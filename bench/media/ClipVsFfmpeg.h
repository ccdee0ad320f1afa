#pragma once

#include <QStringList>

// When arguments hold "--peak-convert <video> <output folder>": converts the video with the
// defaults, prints "frames <n>", "convert_ms <wall time>" and "peak_MB <VmHWM>" and returns 0
// (1 when the conversion fails). Otherwise returns -1 and does nothing.
int runPeakConvertChild(const QStringList &arguments);
