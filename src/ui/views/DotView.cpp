/*
 * Paints a borderless circle centred in the widget, measuring it from the current size at each
 * paint.
 */
#include "ui/views/DotView.h"

#include <QPainter>

#include <algorithm>

DotView::DotView(QWidget *parent)
    : QWidget(parent)
{}

void DotView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

double DotView::diameter(const QSizeF &size)
{
    return std::max(std::min(size.width(), size.height()), 4.0);
}

void DotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    const double d = diameter(size());
    // A 20 by 10 widget gives d = 10 at (5, 0); a 2 by 2 one gives 4 at (-1, -1).
    painter.drawEllipse(QRectF((width() - d) / 2, (height() - d) / 2, d, d));
}
