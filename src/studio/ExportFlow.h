#pragma once

#include "studio/ExportTask.h"
#include "studio/FlowPrompts.h"
#include "studio/StudioDesign.h"
#include "studio/StudioResult.h"

#include <QString>
#include <QStringList>

#include <optional>

// Saving the design: the checks and questions before an export, its report
// and the stand-alone project files. The export itself runs in an ExportRunner.
namespace ExportFlow {

// The title of the top bar's save button while an export runs.
inline const QString busyButtonTitle = QStringLiteral("导出中…");
// Its title when there is no button to remember it from.
inline const QString defaultButtonTitle = QStringLiteral("保存皮肤");
// The status of a save request while an export runs; nothing else happens.
QString busyStatus();

// The preparation: either a task for ExportRunner::start, or the export does not run.
struct Preparation
{
    // Shown as usual; carries the status while the export runs ("正在导出「name」…") or the
    // refusal while another export runs.
    StudioResult studio;
    // Present when the export goes ahead.
    std::optional<ExportTask> task;
};

// exportSkin (ExportCompletion::None), saveSkin (Save) and applySkinAndRestart (Restart), up to
// the start of the worker. Refused with busyStatus() while exportRunning. Save and Restart first
// save the current slot, not silently (a failure is alerted and the export still goes on). Then,
// in order: the base picture, the cleaned skin name (prompts.skinNameChanged), the design without
// regions, more regions than the engine reads, a skin directory that another slot uses, the
// icons and the library picture. Alerts and
// questions go through prompts at the moment they arise; a stop or a declined question leaves
// no task.
Preparation prepare(StudioDesign &design, ExportCompletion completion, bool exportRunning,
                    const FlowPrompts &prompts);

// The report of a finished export, in the window's order: restore the buttons (already done by
// the runner's exportRunningChanged(false)), show studio (the alert "导出失败", or the report
// in the status line), then when refreshSlots the cards and the status bar, when
// refreshSeratoList the Serato list, and finally when launchSerato the launch with the engine.
struct Report
{
    StudioResult studio;
    bool succeeded = false;
    bool refreshSlots = false;
    bool refreshSeratoList = false;
    // The restart completion: run the controller's launchSerato() now.
    bool launchSerato = false;
};

// On success: the report, the skin becomes the default skin and the task's slot the active one,
// the current slot is saved silently; saveSkin's completion replaces the report by
// "皮肤已保存到列表：…". On failure: the alert "导出失败" and no preference changes.
Report finish(StudioDesign &design, const ExportTask &task, const ExportOutcome &outcome);

} // namespace ExportFlow
