#pragma once

#include "studio/ExportJob.h"

#include "export/ExportResult.h"

#include <QString>

#include <optional>

// What happens after a successful export, besides the report.
enum class ExportCompletion {
    // exportSkin: the report stays in the status line.
    None,
    // saveSkin: the status line says that the skin was saved to the list.
    Save,
    // applySkinAndRestart: Serato is started with the skin (launchSerato).
    Restart,
};

// One export as it travels from the preparation through the worker to the report.
struct ExportTask
{
    ExportJob job;
    ExportCompletion completion = ExportCompletion::None;
};

// How the worker's run of the Exporter ended: its result, or the message of the error that
// stopped it.
struct ExportOutcome
{
    std::optional<ExportResult> result;
    QString error;

    bool succeeded() const { return result.has_value(); }
};
