// The controller's Serato, skin-library, saving and quitting operations.

#include "ui/StudioController.h"

#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/MainWindow.h"
#include "ui/views/CanvasView.h"
#include "ui/views/DotView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include "studio/ExportFlow.h"
#include "studio/ExportRunner.h"
#include "studio/Pickers.h"
#include "studio/SlotWorkflow.h"
#include "studio/WorkflowTexts.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// A frame count drawn at least as wide as any the video conversion reaches (it writes at most a
// few hundred frames).
constexpr int widestFrameCount = 888;

// The return after the switch catches every value without a case of its own and gives it the faint
// text colour.
QColor themeColor(EngineChoice::ThemeColor color)
{
    switch (color) {
    case EngineChoice::ThemeColor::Warn:
        return Theme::warn;
    case EngineChoice::ThemeColor::AccentBright:
        return Theme::accentBright;
    case EngineChoice::ThemeColor::TextDim:
        return Theme::textDim;
    }
    return Theme::textFaint;
}

// Stopping Serato can block for seconds: the pointer says so meanwhile.
class BusyCursor
{
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Tying the
    // pair to a scope keeps that balance on every way out, also when one busy scope opens inside
    // another.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would run the destructor twice for one cursor set and restore one too many.
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

// ---- Serato ----

void StudioController::refreshSeratoList()
{
    QComboBox *popup = m_window ? m_window->controls().seratoPopup : nullptr;
    // The popup's selection is handed over before the popup is cleared below; without a window
    // there is none, and the session gets nullopt.
    const SeratoPopup shown = m_serato.refreshSeratoList(
        popup ? std::optional<int>(popup->currentIndex()) : std::nullopt);
    if (popup) {
        // Clearing, filling and selecting would each emit index changes that look like the user's
        // choice, so the popup's signals are held back until the block ends.
        const QSignalBlocker blocker(popup);
        popup->clear();
        for (const SeratoPopupItem &item : shown.items) {
            // An entry without a bundle path carries an invalid QVariant, which tells it apart
            // from an entry with a path.
            popup->addItem(item.title, item.bundlePath ? QVariant(*item.bundlePath) : QVariant());
        }
        popup->setEnabled(shown.enabled);
        popup->setCurrentIndex(shown.currentIndex);
    }
    showEngineState();
}

void StudioController::refreshEngineState()
{
    m_serato.refreshEngineState();
    showEngineState();
}

void StudioController::showEngineState()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    const EngineChoice::EngineState &state = m_serato.engineState();
    // Asked afresh with the export state, so refreshing the engine state during an export takes
    // the export into account again.
    c.launchBtn->setEnabled(m_serato.launchEnabled(isExporting()));
    c.engineDot->setColor(themeColor(state.dotColor));
    c.engineStatusLabel->setText(state.text);
    // The label's palette is changed on a copy and set back, so its other colours stay as they
    // were.
    QPalette palette = c.engineStatusLabel->palette();
    palette.setColor(QPalette::WindowText, themeColor(state.textColor));
    c.engineStatusLabel->setPalette(palette);
    c.engineStatusLabel->setToolTip(state.tooltip);
}

void StudioController::launchSerato()
{
    const BusyCursor busy;
    show(m_serato.launchSerato(m_design, isExporting()));
}

void StudioController::restoreSerato()
{
    const BusyCursor busy;
    show(m_serato.restoreSerato());
}

void StudioController::chooseEngine()
{
    // A cancelled panel returns no path, and the engine stays as it is.
    if (const std::optional<QString> chosen = m_dialogs.openFile(SeratoSession::enginePanel())) {
        show(m_serato.chooseEngine(*chosen));
        showEngineState();
    }
}

// ---- Skin library ----

void StudioController::show(const SlotResult &result)
{
    // The order matters: the studio result first, then the cards are rebuilt before they are
    // refreshed, so the refresh finds the new ones. The restart comes last because it can block,
    // and by then the cards and status texts are set.
    show(result.studio);
    if (result.rebuildCards) {
        rebuildSkinCards();
    }
    if (result.refreshCards) {
        refreshSlotCards();
    }
    if (result.refreshStatusBar) {
        refreshStatusBar();
    }
    if (result.restartUntouched) {
        const BusyCursor busy;
        show(m_serato.cancelCustomSkinRestart());
    }
}

void StudioController::loadInitialSlot()
{
    show(SlotWorkflow::loadInitialSlot(m_design));
}

void StudioController::applyLaunchSlot(const QString &id)
{
    show(SlotWorkflow::applyLaunchSlot(m_design, id));
}

void StudioController::rebuildSkinCards()
{
    if (!m_window) {
        return;
    }
    QVBoxLayout *stack = m_window->controls().skinListStack;
    for (SkinCardView *card : std::as_const(m_skinCards)) {
        stack->removeWidget(card);
        // Deleted later, not at once: a click on a card leads through selectSlot and show to this
        // point, so the card may still be emitting its signal. Hiding it keeps it out of sight
        // until the event loop removes it.
        card->deleteLater();
        card->hide();
    }
    // Emptied before the new cards go in, so refreshSlotCards cannot reach a card that awaits
    // deletion or a slot that is gone.
    m_skinCards.clear();
    for (const SlotCard &entry : SlotWorkflow::slotCards(m_design)) {
        auto *card = new SkinCardView(entry.slotID, m_window->controls().skinList);
        card->setFixedSize(SkinCardView::cardWidth, SkinCardView::cardHeight);
        // The lambda keeps its own copy of the id, since the entry ends with this loop while the
        // card lives on.
        const QString id = entry.slotID;
        connect(card, &SkinCardView::selected, this, [this, id] { selectSlot(id); });
        m_skinCards.insert(id, card);
        stack->addWidget(card);
    }
    refreshSlotCards();
}

void StudioController::refreshSlotCards()
{
    for (const SlotCard &entry : SlotWorkflow::slotCards(m_design)) {
        // A slot without a card gives null and is skipped. Before the window exists the map is
        // empty, so this method needs no window check of its own.
        SkinCardView *card = m_skinCards.value(entry.slotID);
        if (!card) {
            continue;
        }
        card->setTitle(entry.texts.title);
        card->setSubtitle(entry.texts.subtitle);
        card->setBadge(entry.texts.badge);
        // A slot without thumbnail colours of its own gets the theme's line and card colours.
        card->setThumbColors(entry.thumbColors.value_or(std::make_pair(Theme::line, Theme::card)));
        card->setActive(entry.isActive);
        card->update();
    }
}

void StudioController::refreshStatusBar()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    const StatusBarTexts texts = m_design.statusBar();
    c.statusSkinLabel->setText(texts.skin);
    c.statusMetaLabel->setText(texts.meta);
    c.statusDefaultBadge->setVisible(texts.showDefaultBadge);
    // The zoom comes from the canvas, unlike the other texts, which the design supplies.
    c.statusZoomLabel->setText(
        DisplayText::previewZoomText(DisplayText::zoomPercent(c.canvas->zoom())));
}

void StudioController::selectSlot(const QString &id)
{
    // Must come before the switch: a value still being typed belongs to the slot being left, and
    // applied later it would land in the newly selected one.
    applyTypedFields();
    show(SlotWorkflow::selectSlot(m_design, id));
}

void StudioController::addCustomSkin()
{
    // As in selectSlot, the typed value goes into the current slot before a new one takes its
    // place.
    applyTypedFields();
    show(SlotWorkflow::addCustomSkin(m_design));
}

void StudioController::deleteCurrentCustomSkin()
{
    // The running export may be writing into the very folder the deletion would remove.
    if (isExporting()) {
        setStatus(WorkflowTexts::exportBusy());
        return;
    }
    show(SlotWorkflow::deleteCurrentCustomSkin(m_design, m_prompts.ask));
}

void StudioController::cancelCustomSkin()
{
    show(SlotWorkflow::cancelCustomSkin(m_design));
}

// ---- Saving ----

void StudioController::exportSkin()
{
    runExport(ExportCompletion::None);
}

void StudioController::saveSkin()
{
    runExport(ExportCompletion::Save);
}

void StudioController::applySkinAndRestart()
{
    runExport(ExportCompletion::Restart);
}

void StudioController::runExport(ExportCompletion completion)
{
    // Typed values go in before the preparation, so the export includes them. The preparation then
    // returns a result to show and, if an export is to run, a task; without a task nothing starts.
    applyTypedFields();
    ExportFlow::Preparation preparation =
        ExportFlow::prepare(m_design, completion, isExporting(), m_prompts);
    show(preparation.studio);
    if (preparation.task) {
        // Read before start(), because exportRunningUpdate(true) overwrites the button's text; at
        // the end the title comes back from the runner's savedButtonTitle().
        const QString title =
            m_window ? m_window->controls().exportBtn->text() : ExportFlow::defaultButtonTitle;
        // The task is moved into the runner, so the preparation's task must not be used after this
        // call.
        m_runner->start(std::move(*preparation.task), title);
    }
}

void StudioController::enableSavingControls(bool enabled)
{
    const MainWindowControls &c = m_window->controls();
    // launchEnabled takes the busy state, the opposite of enabled: while a job runs, enabled is
    // false and it gets true. The launch button is left out of the list below because the session
    // has a say in it even when no job runs. The window is used unchecked, so callers test it
    // first.
    c.launchBtn->setEnabled(m_serato.launchEnabled(!enabled));
    // A keyboard user who pressed one of them finds the focus on it again once the job is over.
    m_savingFocus.setEnabled(
        {c.exportBtn, c.saveSkinBtn, c.applySkinBtn, c.panelExportBtn, c.deleteSkinBtn}, enabled);
}

void StudioController::exportRunningUpdate(bool running)
{
    if (m_window) {
        const MainWindowControls &c = m_window->controls();
        if (running) {
            // Wide enough for every progress text, so the top bar does not shift as it counts.
            c.exportBtn->setText(WorkflowTexts::exportProgress(
                {ExportProgress::Stage::VideoFrames, widestFrameCount, widestFrameCount}));
            // The size hint follows the current text, so the widest progress text is set just to
            // be measured; the busy title replaces it below while the minimum width stays.
            c.exportBtn->setMinimumWidth(c.exportBtn->sizeHint().width());
        } else {
            // Drops the width reserved for the progress texts, so the button fits its normal title
            // again.
            c.exportBtn->setMinimumWidth(0);
        }
        c.exportBtn->setText(running ? ExportFlow::busyButtonTitle : m_runner->savedButtonTitle());
        enableSavingControls(!running);
    }
    // Emitted without a window too, so listeners hear of every start and end passed on here.
    emit exportRunningChanged(running);
}

void StudioController::exportFinished(const ExportTask &task, const ExportOutcome &outcome)
{
    // The design takes in the outcome first, and the report says what must follow. Launching comes
    // last: it can block for seconds, and the cards, the status bar and the Serato list are
    // refreshed by then.
    const ExportFlow::Report report = ExportFlow::finish(m_design, task, outcome);
    show(report.studio);
    if (report.refreshSlots) {
        refreshSlotCards();
        refreshStatusBar();
    }
    if (report.refreshSeratoList) {
        refreshSeratoList();
    }
    if (report.launchSerato) {
        launchSerato();
    }
}

void StudioController::chooseExportDir()
{
    if (const std::optional<QString> dir =
            m_dialogs.chooseFolder(Pickers::exportDirTitle(), m_design.exportRoot())) {
        show(m_design.chooseExportDir(*dir));
    }
}

void StudioController::saveProject()
{
    // Applied before the dialog opens, so the value is in the design even if the dialog is
    // cancelled, and the saved file includes it.
    applyTypedFields();
    if (const std::optional<QString> path = m_dialogs.saveFile(
            Pickers::saveProjectTitle(), Pickers::projectFileName(m_design.cleanedSkinName()),
            Pickers::projectExtension())) {
        show(m_design.saveProject(*path));
    }
}

void StudioController::openProject()
{
    const OpenPanel panel = Pickers::openProject();
    if (const std::optional<QString> path = m_dialogs.openFile(panel)) {
        openProjectFile(*path);
    }
}

void StudioController::openProjectFile(const QString &path)
{
    show(m_design.openProject(path));
}

// ---- Quitting ----

bool StudioController::windowShouldClose()
{
    // The status is set only if there is something to wait for. saveBeforeQuit waits again, for
    // the ways of quitting that do not pass through here.
    if (isExporting()) {
        setStatus(QStringLiteral("正在完成导出，完成后自动退出…"));
        m_runner->waitForFinished();
    }
    windowWillClose();
    return true;
}

void StudioController::windowWillClose()
{
    // Saving comes before the preview closes and before quitRequested, whose receiver may end the
    // application.
    saveBeforeQuit();
    if (m_preview) {
        m_preview->close();
        m_preview.reset();
    }
    emit quitRequested();
}

void StudioController::saveBeforeQuit()
{
    // The export's report stores the default skin and re-saves the slot; wait for it first.
    m_runner->waitForFinished();
    // Must precede the test of the flag: designEdited() clears m_savedForQuit, so a value typed
    // after an earlier save can still reach the slot instead of being dropped by the early return.
    applyTypedFields();
    if (m_savedForQuit) {
        return;
    }
    m_design.saveCurrentSlot(true);
    m_savedForQuit = true;
}
