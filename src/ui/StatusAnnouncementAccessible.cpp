/*
 * Answers accessibility queries for a notification that has no QObject of its own, deriving its
 * window, parent, place and visibility from the status line. The line is held by a guarded
 * pointer, so once the widget is deleted the answers turn null or empty and the state becomes
 * invalid.
 */
#include "ui/StatusAnnouncementAccessible.h"

#include <QWidget>
#include <QWindow>

StatusAnnouncementAccessible::StatusAnnouncementAccessible(QWidget *statusLine)
    : m_statusLine(statusLine)
{}

QWindow *StatusAnnouncementAccessible::window() const
{
    if (!m_statusLine) {
        return nullptr;
    }
    const QWidget *top = m_statusLine->window();
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *StatusAnnouncementAccessible::parent() const
{
    return m_statusLine ? QAccessible::queryAccessibleInterface(m_statusLine.data()) : nullptr;
}

QString StatusAnnouncementAccessible::text(QAccessible::Text t) const
{
    // Text kinds other than Name get an empty string.
    return t == QAccessible::Name ? m_text : QString();
}

QRect StatusAnnouncementAccessible::rect() const
{
    if (!m_statusLine) {
        return {};
    }
    return QRect(m_statusLine->mapToGlobal(QPoint(0, 0)), m_statusLine->size());
}

QAccessible::State StatusAnnouncementAccessible::state() const
{
    QAccessible::State state;
    if (!m_statusLine) {
        state.invalid = true;
    } else if (!m_statusLine->isVisible()) {
        state.invisible = true;
    }
    state.readOnly = true;
    return state;
}
