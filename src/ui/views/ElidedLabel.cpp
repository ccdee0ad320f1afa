/*
 * Replaces QLabel's painting with text elided at paint time, so the stored text stays whole and a
 * resize needs no bookkeeping. Painting and the hover decision both go through displayedText(), so
 * they agree on whether the text is cut.
 */
#include "ui/views/ElidedLabel.h"

#include "ui/views/HoverText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, Qt::TextElideMode mode, QWidget *parent)
    : QLabel(text, parent)
    , m_elideMode(mode)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setWordWrap(false);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_elideMode = mode;
    update();
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(text(), m_elideMode, contentsRect().width());
}

QString ElidedLabel::hoverText() const
{
    if (!toolTip().isEmpty()) {
        return toolTip();
    }
    return displayedText() == text() ? QString() : text();
}

bool ElidedLabel::event(QEvent *event)
{
    return HoverText::answer(this, event, hoverText()) || QLabel::event(event);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the label below its text; QLabel's own hint would hold it
    // at the text's width.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(area, int(alignment()) | Qt::TextSingleLine, displayedText());
}
