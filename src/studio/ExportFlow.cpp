#include "studio/ExportFlow.h"

#include "studio/StudioTexts.h"
#include "studio/WorkflowTexts.h"

#include "platform/FileOps.h"
#include "platform/OperationError.h"
#include "store/ProjectFile.h"

namespace ExportFlow {

QString busyStatus()
{
    return WorkflowTexts::exportBusy();
}

Preparation prepare(StudioDesign &design, ExportCompletion completion, bool exportRunning,
                    const FlowPrompts &prompts)
{
    Preparation preparation;
    // The Exporter relies on its caller never to run two exports into one directory.
    if (exportRunning) {
        preparation.studio = StudioResult::withStatus(busyStatus());
        return preparation;
    }

    if (completion != ExportCompletion::None) {
        // A slot that cannot be saved is reported; the export goes on all the same.
        if (const StudioResult saved = design.saveCurrentSlot(false); saved.alert) {
            prompts.alert(*saved.alert);
        }
    }

    const Precheck check = design.checkExport();
    if (check.skinNameChanged) {
        preparation.studio.skinNameChanged = true;
        if (prompts.skinNameChanged) {
            prompts.skinNameChanged();
        }
    }
    if (check.stop) {
        prompts.alert(*check.stop);
        return preparation;
    }
    if (check.question && prompts.ask(*check.question) != 0) {
        return preparation;
    }
    // Another slot's skin directory is only overwritten when the user says so.
    if (const std::optional<Question> shared = design.sharedSkinDirQuestion();
        shared && prompts.ask(*shared) != 0) {
        return preparation;
    }

    ExportTask task{design.prepareExport(), completion};
    preparation.studio.status = WorkflowTexts::exporting(task.job.request.skinName);
    preparation.task = std::move(task);
    return preparation;
}

Report finish(StudioDesign &design, const ExportTask &task, const ExportOutcome &outcome)
{
    Report report;
    if (!outcome.succeeded()) {
        report.studio = StudioResult::withAlert(StudioTexts::exportFailed(outcome.error));
        // The line still says the export is running; it now says how it ended.
        report.studio.status = StudioTexts::exportFailed(outcome.error).title;
        return report;
    }

    report.studio = design.finishExport(task.job, *outcome.result);
    report.succeeded = true;
    report.refreshSlots = true;
    report.refreshSeratoList = true;
    switch (task.completion) {
    case ExportCompletion::None:
        break;
    case ExportCompletion::Save:
        report.studio.status = StudioTexts::skinSaved(task.job.request.skinName);
        break;
    case ExportCompletion::Restart:
        report.launchSerato = true;
        break;
    }
    return report;
}

} // namespace ExportFlow
