/*
 * Strokes a rounded outline and leaves the rest of its area unpainted, so the control beneath
 * shows through.
 */
#include "ui/views/FocusRingOverlay.h"

#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

FocusRingOverlay::FocusRingOverlay(QWidget *parent)
    : QWidget(parent)
{
    // The overlay is raised above the control, so without this it would take the clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
}

void FocusRingOverlay::setRadius(double radius)
{
    m_radius = radius;
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke's middle runs half its width inside the bounds, so all of it stays inside.
    constexpr double inset = ringWidth / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Radius 6 gives 5 along the stroke's middle; radius 0 stays 0 instead of becoming -1.
    const double corner = std::max(m_radius - inset, 0.0);
    QPainterPath path;
    path.addRoundedRect(ring, corner, corner);
    painter.strokePath(path, QPen(Theme::accentBright, ringWidth));
}
