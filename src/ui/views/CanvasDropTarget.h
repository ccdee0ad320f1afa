#pragma once

#include "studio/DropPlan.h"
#include "ui/views/CanvasDropOverlay.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>

class CanvasView;
class QDropEvent;
class QMimeData;
class QWidget;

// Takes files dragged from outside onto the canvas and the main window: while they are
// dragged it outlines what they would change (a region, the library band, the whole canvas or
// the window), and when they are dropped it reports the decision. The owner carries it out;
// nothing here changes the design.
class CanvasDropTarget : public QObject
{
    Q_OBJECT

public:
    // Watches the canvas and, when given, the window around it (where only project files go).
    // Both are made to accept drops; the target belongs to the canvas.
    explicit CanvasDropTarget(CanvasView *canvas, QWidget *window = nullptr);
    ~CanvasDropTarget() override;

    // Where a point of the canvas lies for a drop: on the canvas or not, the topmost region
    // under it (by the region rectangles the canvas hit-tests with) and the library band.
    static DropSpot spotAt(const CanvasView &canvas, const QPointF &point);
    // The local files a drag carries, in order; other URLs are left out.
    static QStringList localFiles(const QMimeData *data);

    // What the drag in progress would do, and so what is outlined; Ignore outside a drag.
    const DropDecision &pending() const { return m_pending; }
    // The layers drawing the outline over the canvas and over the window (null without one).
    const CanvasDropOverlay *canvasOverlay() const { return m_canvasOverlay; }
    const CanvasDropOverlay *windowOverlay() const { return m_windowOverlay; }

signals:
    // Files were dropped that the window takes: an operation to carry out, or a refusal whose
    // alert is to be shown.
    void dropped(const DropDecision &decision);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DropDecision decisionFor(QObject *watched, const QDropEvent &event) const;
    // A drag entering or moving over a watched widget; the drop itself.
    bool dragOver(QObject *watched, QDropEvent &event, bool entering);
    bool drop(QObject *watched, QDropEvent &event);
    void showHighlight(const DropDecision &decision);
    void clearHighlight();

    QPointer<CanvasView> m_canvas;
    QPointer<QWidget> m_window;
    // Owned by the widgets they lie over.
    QPointer<CanvasDropOverlay> m_canvasOverlay;
    QPointer<CanvasDropOverlay> m_windowOverlay;
    DropDecision m_pending;
};
