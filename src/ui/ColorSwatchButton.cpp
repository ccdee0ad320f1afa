/*
 * Paints a button as a bordered frame with a rounded patch of the current colour inside. The
 * setter and the hover handlers store their state and request a repaint; paintEvent then draws
 * from that state and the button's own pressed and enabled flags.
 */
#include "ui/ColorSwatchButton.h"

#include "ui/views/Theme.h"

#include <QPainter>
#include <QPainterPath>

ColorSwatchButton::ColorSwatchButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

void ColorSwatchButton::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a thin antialiased border on pixel centres: a 44-wide button gets
    // a frame from 0.5 to 43.5.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outer, Theme::radiusSmall / 2.0, Theme::radiusSmall / 2.0);
    painter.fillPath(frame, (m_hovering && isEnabled()) ? Theme::cardHover : Theme::card);
    painter.setPen(QPen(isDown() ? Theme::accent : Theme::line, Theme::hairline));
    painter.drawPath(frame);
    QPainterPath swatch;
    swatch.addRoundedRect(outer.adjusted(3, 3, -3, -3), 3, 3);
    QColor fill = m_color;
    if (!isEnabled()) {
        // Replaces the alpha that the colour carries, in the local copy, so m_color stays as set.
        fill.setAlphaF(0.4f);
    }
    painter.fillPath(swatch, fill);
}

void ColorSwatchButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ColorSwatchButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}
