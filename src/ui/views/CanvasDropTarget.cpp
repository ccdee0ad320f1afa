/*
 * Filters the drag events of the canvas and the window around it, turns files and pointer position
 * into a DropDecision, and either outlines the area concerned or, on release, emits dropped().
 * Moves and drops are judged by the same decisionFor(), so the outline and the result follow one
 * rule. showHighlight() and clearHighlight() keep m_pending and the two overlay layers in step,
 * with at most one layer left showing. A drag that leaves, drops or carries no local file clears
 * both.
 */
#include "ui/views/CanvasDropTarget.h"

#include "ui/views/CanvasView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

using Target = DropDecision::Target;

bool isDragEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave ||
           type == QEvent::Drop;
}

} // namespace

CanvasDropTarget::CanvasDropTarget(CanvasView *canvas, QWidget *window)
    : QObject(canvas)
    , m_canvas(canvas)
    , m_window(window)
{
    if (canvas != nullptr) {
        canvas->setAcceptDrops(true);
        canvas->installEventFilter(this);
        m_canvasOverlay = new CanvasDropOverlay(canvas);
    }
    // A window that is the canvas itself gets no second layer; m_windowOverlay then stays null and
    // showHighlight() uses the canvas layer for window drops.
    if (window != nullptr && window != canvas) {
        window->setAcceptDrops(true);
        window->installEventFilter(this);
        m_windowOverlay = new CanvasDropOverlay(window);
    }
}

CanvasDropTarget::~CanvasDropTarget()
{
    // The window's event filter goes with this object; its layer would stay behind, hidden.
    if (m_windowOverlay != nullptr) {
        m_windowOverlay->deleteLater();
    }
}

DropSpot CanvasDropTarget::spotAt(const CanvasView &canvas, const QPointF &point)
{
    // The view can be larger than the canvas drawn in it, so a point in the margin around the
    // canvas counts as the window.
    if (!canvas.canvasRect().contains(point)) {
        return DropSpot::window();
    }
    int region = -1;
    const QList<SkinRegion> &regions = canvas.regions();
    // Backwards, because later regions lie on top: with regions 0 and 2 both under the point, 2 is
    // found. Without a hit the region stays -1.
    for (qsizetype i = regions.size() - 1; i >= 0; --i) {
        if (canvas.rect(regions.at(i)).contains(point)) {
            region = int(i);
            break;
        }
    }
    return DropSpot::canvas(region, canvas.libraryBand().contains(point));
}

QStringList CanvasDropTarget::localFiles(const QMimeData *data)
{
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

bool CanvasDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    // Events that are not drags go on to the widget as usual. The drag events handled below return
    // true, so the widget's own drag handlers do not see them.
    if ((watched != m_canvas && watched != m_window) || !isDragEvent(event->type())) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
        // Enter and move events both derive from QDropEvent, so one reference type serves all
        // three handlers.
        return dragOver(watched, *static_cast<QDropEvent *>(event), true);
    case QEvent::DragMove:
        return dragOver(watched, *static_cast<QDropEvent *>(event), false);
    case QEvent::DragLeave:
        clearHighlight();
        return true;
    default:
        return drop(watched, *static_cast<QDropEvent *>(event));
    }
}

DropDecision CanvasDropTarget::decisionFor(QObject *watched, const QDropEvent &event) const
{
    const QStringList paths = localFiles(event.mimeData());
    // A drag over the window reaches it only away from the canvas (the canvas takes its own).
    const DropSpot spot = watched == m_canvas && m_canvas != nullptr
                              ? spotAt(*m_canvas, event.position())
                              : DropSpot::window();
    // Shift is read from each event, so pressing or releasing it during a drag can change the
    // decision at the next move.
    return DropPlan::decide(paths, spot, event.modifiers().testFlag(Qt::ShiftModifier));
}

bool CanvasDropTarget::dragOver(QObject *watched, QDropEvent &event, bool entering)
{
    if (localFiles(event.mimeData()).isEmpty()) {
        clearHighlight();
        event.ignore();
        return true;
    }
    const DropDecision decision = decisionFor(watched, event);
    if (decision.takesDrop()) {
        showHighlight(decision);
        // Answers with a copy, whatever the source proposed: a source told that its files were
        // moved may delete the originals.
        event.setDropAction(Qt::CopyAction);
        event.accept();
        return true;
    }
    clearHighlight();
    // Files are taken on entering wherever they enter, so the moves keep coming and a part of
    // the canvas that takes them can still answer; a move over a place that does not take them
    // says no there.
    if (entering) {
        event.setDropAction(Qt::CopyAction);
        event.accept();
    } else {
        event.ignore();
    }
    return true;
}

bool CanvasDropTarget::drop(QObject *watched, QDropEvent &event)
{
    const DropDecision decision = decisionFor(watched, event);
    // Cleared before the signal, so a slot that opens a dialog does not leave the outline standing
    // behind it. The decision is a local copy and survives the reset of m_pending.
    clearHighlight();
    if (!decision.takesDrop()) {
        event.ignore();
        return true;
    }
    event.setDropAction(Qt::CopyAction);
    event.accept();
    emit dropped(decision);
    return true;
}

void CanvasDropTarget::showHighlight(const DropDecision &decision)
{
    m_pending = decision;
    CanvasDropOverlay *shown = nullptr;
    if (m_canvas != nullptr && m_canvasOverlay != nullptr) {
        switch (decision.target()) {
        case Target::Region:
            // An index outside the present list leaves shown null, and the loop at the end then
            // clears both layers.
            if (decision.region >= 0 && decision.region < m_canvas->regions().size()) {
                const SkinRegion &region = m_canvas->regions().at(decision.region);
                m_canvasOverlay->outline(m_canvas->rect(region), region.isCircle);
                shown = m_canvasOverlay;
            }
            break;
        case Target::LibraryBand:
            m_canvasOverlay->outline(m_canvas->libraryBand());
            shown = m_canvasOverlay;
            break;
        case Target::Canvas:
            m_canvasOverlay->outline(m_canvas->canvasRect());
            shown = m_canvasOverlay;
            break;
        case Target::Window:
            if (m_windowOverlay != nullptr) {
                m_windowOverlay->outline(m_window->rect());
                shown = m_windowOverlay;
            } else {
                // Without a window layer the whole view is outlined, not only the canvas drawn in
                // it.
                m_canvasOverlay->outline(m_canvas->rect());
                shown = m_canvasOverlay;
            }
            break;
        case Target::None:
            break;
        }
    }
    // Clears the layer not in use, as when a drag passes from the canvas to the window; with
    // Target::None that is both.
    for (CanvasDropOverlay *overlay : {m_canvasOverlay.data(), m_windowOverlay.data()}) {
        if (overlay != nullptr && overlay != shown) {
            overlay->clear();
        }
    }
}

void CanvasDropTarget::clearHighlight()
{
    m_pending = DropDecision::ignore();
    for (CanvasDropOverlay *overlay : {m_canvasOverlay.data(), m_windowOverlay.data()}) {
        if (overlay != nullptr) {
            overlay->clear();
        }
    }
}
