/*
 * Draws the drop target's outline over the parent widget. outline() stores the shape and shows the
 * layer, paintEvent() draws it, and clear() empties and hides it.
 */
#include "ui/views/CanvasDropOverlay.h"

#include "ui/views/Theme.h"

#include <QPainter>

CanvasDropOverlay::CanvasDropOverlay(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CanvasDropOverlay::outline(const QRectF &rect, bool ellipse)
{
    // The pen lies inside the outlined shape, so a target flush with the edge shows all of it.
    const double inset = outlineWidth / 2;
    // With a width of 2 the inset is 1: a 100 by 50 target at 0, 0 gives a 98 by 48 path at 1, 1.
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    QPainterPath shape;
    if (ellipse) {
        shape.addEllipse(inner);
    } else {
        shape.addRect(inner);
    }
    // Repeated calls with the same target cost no repaint.
    if (shape == m_shape && isVisible()) {
        return;
    }
    m_shape = shape;
    if (parentWidget() != nullptr) {
        // Covering the parent exactly makes its coordinates the layer's own.
        setGeometry(parentWidget()->rect());
    }
    raise();
    show();
    update();
}

void CanvasDropOverlay::clear()
{
    m_shape = QPainterPath();
    hide();
}

void CanvasDropOverlay::paintEvent(QPaintEvent *)
{
    if (m_shape.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::accent;
    fill.setAlphaF(float(fillAlpha));
    painter.fillPath(m_shape, fill);
    painter.setPen(QPen(Theme::accentBright, outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_shape);
}
