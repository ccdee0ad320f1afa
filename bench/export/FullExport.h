#pragma once

#include "export/ExportResult.h"

#include <QString>
#include <QStringList>

struct ReferenceDesign;

// Where the time of one full export went, in milliseconds.
struct FullExportTimes
{
    double photo = 0;
    double still = 0;
    double exportSkin = 0;
};

// One full export of the design: an empty picture cache, the photo and the library still
// decoded with loadCGImage, then Exporter::exportSkin into exportRoot. Adds its times to times.
ExportResult fullExport(const ReferenceDesign &design, const QString &exportRoot,
                        FullExportTimes *times = nullptr);

// When arguments hold "--peak-export <design folder> <export root>": runs one full export of
// the design already written there, prints "export_ms <wall time>" and "peak_MB <VmHWM>" and
// returns 0 (1 when the export fails). Otherwise returns -1 and does nothing.
int runPeakExportChild(const QStringList &arguments);
