// The studio controller's keyboard, clipboard and drop editing on the canvas.

#include "ui/StudioController.h"

#include "ui/InspectorPanel.h"
#include "ui/MainWindow.h"
#include "ui/StatusAnnouncer.h"
#include "ui/views/CanvasDropTarget.h"
#include "ui/views/CanvasView.h"

#include "studio/RegionClipboard.h"

#include "model/RegionSpokenText.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>

namespace {

// The slot image key performDrop hands to pickSlotImage for a dropped library background.
const QString libraryKey = QStringLiteral("library");

} // namespace

void StudioController::canvasDidFinishRegionDrag(CanvasView *, int index)
{
    // Ends the drag's continuous edit first, so the list read below already holds the finished
    // region and the place spoken is the one the design keeps.
    show(m_design.finishContinuousEdit());
    const QList<SkinRegion> &regions = m_design.regions().list();
    // The announcer is null until buildAndShow, and the canvas's index is checked against the list
    // as it stands after the edit: with two regions, index 2 speaks nothing.
    if (m_announcer && index >= 0 && index < regions.size()) {
        m_announcer->announcePlace(RegionSpokenText::settledPlace(regions.at(index)));
    }
}

void StudioController::canvasNudge(CanvasView *, int dxPoints, int dyPoints)
{
    // A copy, not a reference: the nudge changes the design's own list, and speakMovedPlace needs
    // the old places to tell whether a region moved.
    const QList<SkinRegion> before = m_design.regions().list();
    show(m_design.nudgeSelected(dxPoints, dyPoints));
    speakMovedPlace(before);
}

void StudioController::speakMovedPlace(const QList<SkinRegion> &before)
{
    if (m_announcer) {
        m_announcer->announcePlace(RegionSpokenText::movedPlace(
            before, m_design.regions().list(), m_design.regions().selectedIndex()));
    }
}

void StudioController::canvasDeleteRequested(CanvasView *)
{
    deleteRegion();
}

void StudioController::canvasDuplicateRequested(CanvasView *)
{
    show(m_design.duplicateSelected());
}

void StudioController::canvasSelectNext(CanvasView *, int step)
{
    show(m_design.selectNextRegion(step));
}

void StudioController::canvasClearSelection(CanvasView *)
{
    show(m_design.clearSelection());
}

void StudioController::canvasEditSelected(CanvasView *)
{
    // With no region selected the focus stays where it is, on the canvas that asked.
    if (m_window && m_design.regions().selectedRegion()) {
        QLineEdit *name = m_window->controls().inspector->nameField();
        // Reached by a key, as Tab reaches a control.
        name->setFocus(Qt::ShortcutFocusReason);
        // The whole name is selected, so typing replaces it at once.
        name->selectAll();
    }
}

bool StudioController::canvasEditAction(const QByteArray &slot)
{
    // Compares the focused widget itself, so focus on any other widget, or on none, leaves the
    // command to the caller.
    if (!m_window || QApplication::focusWidget() != m_window->controls().canvas) {
        return false;
    }
    if (slot == "cut") {
        cutRegion();
    } else if (slot == "copy") {
        copyRegion();
    } else if (slot == "paste") {
        pasteRegion();
    } else {
        return false;
    }
    // The command counts as handled even when the cut or copy yielded no bytes or the paste was
    // turned down; the operation's own result reports that.
    return true;
}

namespace {

void putOnClipboard(const QByteArray &bytes)
{
    auto data = std::make_unique<QMimeData>();
    // Only the region's own type is set, with no plain text beside it; pasteRegion looks for this
    // same type.
    data->setData(RegionClipboard::mimeType, bytes);
    // The clipboard takes the data over.
    QGuiApplication::clipboard()->setMimeData(data.release());
}

} // namespace

void StudioController::cutRegion()
{
    // The design returns the region's bytes and the result to show together. Without bytes the
    // clipboard keeps what it held before, but the result is still shown.
    const ClipboardOutcome outcome = m_design.cutSelected();
    if (outcome.bytes) {
        putOnClipboard(*outcome.bytes);
    }
    show(outcome.result);
}

void StudioController::copyRegion()
{
    const ClipboardOutcome outcome = m_design.copySelected();
    if (outcome.bytes) {
        putOnClipboard(*outcome.bytes);
    }
    show(outcome.result);
}

void StudioController::pasteRegion()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // A missing clipboard object and one without this type both give an empty array, so the
    // design's pasteRegion must cope with empty bytes.
    const QByteArray bytes = data ? data->data(RegionClipboard::mimeType) : QByteArray();
    show(m_design.pasteRegion(bytes));
}

void StudioController::installDropTargets()
{
    // Uses the window unchecked, so it may only run once m_window is set.
    CanvasView *canvas = m_window->controls().canvas;
    // The target belongs to the canvas and ends with it.
    auto *target = new CanvasDropTarget(canvas, m_window.get());
    connect(target, &CanvasDropTarget::dropped, this, &StudioController::performDrop);
}

void StudioController::performDrop(const DropDecision &decision)
{
    // A refusal without an alert passes silently, like an ignored drop. A region picture goes to
    // the region named in the decision, not to the selected one. There is no default branch, so a
    // compiler that checks switches can point out a newly added action.
    switch (decision.action) {
    case DropDecision::Action::Ignore:
        break;
    case DropDecision::Action::Refuse:
        if (decision.alert) {
            alert(decision.alert->title, decision.alert->message);
        }
        break;
    case DropDecision::Action::SetLibraryBackground:
        show(m_design.pickSlotImage(libraryKey, decision.path));
        break;
    case DropDecision::Action::SetRegionPicture:
        show(m_design.setRegionPicture(decision.region, decision.path));
        break;
    case DropDecision::Action::LoadPhoto:
        loadPhoto(decision.path);
        break;
    case DropDecision::Action::OpenProject:
        openProjectFile(decision.path);
        break;
    case DropDecision::Action::ImportPack:
        importSkinPackFile(decision.path);
        break;
    }
}
