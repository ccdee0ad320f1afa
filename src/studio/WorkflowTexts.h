#pragma once

#include <QString>

// The texts of running an export.
namespace WorkflowTexts {

QString exportBusy();
QString exporting(const QString &name);

} // namespace WorkflowTexts
