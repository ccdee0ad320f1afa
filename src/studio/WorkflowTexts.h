#pragma once

#include <QString>

// The texts of running an export and of the panels of the save flow.
namespace WorkflowTexts {

QString exportBusy();
QString exporting(const QString &name);
QString exportDirPanelTitle();
QString exportDirPanelPrompt();
QString saveProjectPanelTitle();
QString openProjectPanelTitle();
QString openProjectPanelPrompt();

} // namespace WorkflowTexts
