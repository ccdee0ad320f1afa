#pragma once

#include "export/ExportProgress.h"

#include <QString>

// The texts of running an export.
namespace WorkflowTexts {

QString exportBusy();
QString exporting(const QString &name);
// The save button's title while an export runs: "导出中…" (ExportFlow::busyButtonTitle), with
// the frames done of the planned ones while the library video is converted, then "写入中…".
QString exportProgress(const ExportProgress::Snapshot &progress);

} // namespace WorkflowTexts
