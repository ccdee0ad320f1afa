#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QStringList>

// Everything an export needs, copied out of the design so the export can run on a worker.
struct ExportJob
{
    ExportRequest request;
    // The icon names that resolvedIcons() skipped; the editor's export writes no icons.
    QStringList skippedIcons;
    // Texts collected while preparing, for the report.
    QStringList notes;
    // The slot being edited when the export started.
    QString slotID;
};
