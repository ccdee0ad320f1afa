#pragma once

#include "studio/StudioResult.h"

#include "export/ExportRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// The checks before an export: either the export stops with an alert, or it may need the user's
// consent to a question (go on only with its first button), or it may go ahead.
struct ExportCheck
{
    std::optional<Alert> stop;
    std::optional<Question> question;
    // The skin-name field must show the cleaned name that the export will use.
    bool skinNameChanged = false;
};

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
