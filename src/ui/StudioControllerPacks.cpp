// The controller's skin pack operations: exporting the design to a pack and importing one.

#include "ui/StudioController.h"

#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/views/ThemeButton.h"

#include "studio/Pickers.h"
#include "studio/SkinPackFlow.h"
#include "studio/SkinPackRunner.h"

// Tells the user why when it refuses, so callers simply return.
bool StudioController::skinPackMayStart()
{
    if (isExporting()) {
        setStatus(SkinPackFlow::busyStatus());
        return false;
    }
    return true;
}

void StudioController::exportSkinPack()
{
    // Comes first so that text still being typed is in the design before its name suggests the
    // file name and the job is built from it.
    applyTypedFields();
    if (!skinPackMayStart()) {
        return;
    }
    const std::optional<QString> path = m_dialogs.saveFile(
        Pickers::exportSkinPackTitle(), Pickers::skinPackFileName(m_design.skinName()),
        Pickers::skinPackExtension());
    // Asked again because an export may have started while the dialog was open.
    if (!path || !skinPackMayStart()) {
        return;
    }
    setStatus(QStringLiteral("正在导出皮肤包：") + *path);
    m_packRunner->start(SkinPackFlow::exportJob(m_design, *path));
}

void StudioController::importSkinPack()
{
    if (!skinPackMayStart()) {
        return;
    }
    if (const std::optional<QString> path = m_dialogs.openFile(Pickers::importSkinPack())) {
        importSkinPackFile(*path);
    }
}

void StudioController::importSkinPackFile(const QString &path)
{
    // This can be called with a path directly, so it applies the typed fields and makes the check
    // itself, even after importSkinPack() has checked.
    applyTypedFields();
    if (!skinPackMayStart()) {
        return;
    }
    SkinPackFlow::ImportPreparation preparation = SkinPackFlow::prepareImport(path);
    // Shown with or without a job; without one, the result is all the user gets and nothing is
    // started. The status below is set afterwards so that it is the last one written.
    show(preparation.studio);
    if (preparation.job) {
        setStatus(QStringLiteral("正在导入皮肤包：") + path);
        m_packRunner->start(std::move(*preparation.job));
    }
}

void StudioController::skinPackRunningUpdate(bool running)
{
    if (m_window) {
        const MainWindowControls &c = m_window->controls();
        if (running) {
            // The title is kept at the start and put back at the end, so calls must alternate
            // between true and false. A second true in a row would keep the busy title as the
            // button's own.
            m_packSavedButtonTitle = c.exportBtn->text();
            c.exportBtn->setText(m_packRunner->runningKind() == SkinPackJob::Kind::Import
                                     ? SkinPackFlow::importBusyTitle
                                     : SkinPackFlow::exportBusyTitle);
        } else {
            c.exportBtn->setText(m_packSavedButtonTitle);
        }
        enableSavingControls(!running);
    }
    emit exportRunningChanged(running);
}

void StudioController::skinPackFinished(const SkinPackJob &job, const SkinPackOutcome &outcome)
{
    const StudioResult result = SkinPackFlow::finish(m_design, job, outcome);
    show(result);
    // The cards are rebuilt before refreshSlotCards(), so that the refresh works on cards that
    // match the new slot list.
    if (result.slotListChanged) {
        rebuildSkinCards();
    }
    refreshSlotCards();
    refreshStatusBar();
}
