/*
 * Answers a tooltip event with the caller's text, or hides the tooltip and ignores the event when
 * that text is empty; other events are declined.
 */
#include "ui/views/HoverText.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

bool HoverText::answer(QWidget *widget, QEvent *event, const QString &whole)
{
    if (event->type() != QEvent::ToolTip || !widget->toolTip().isEmpty()) {
        return false;
    }
    if (whole.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), whole, widget);
    }
    return true;
}
