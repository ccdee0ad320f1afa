/*
 * Presents the status label to screen readers and gives it at most one child, the notification
 * that announce creates at the first text and reuses afterwards. The child is kept by id and
 * looked up on every use, so an interface that Qt has already dropped reads as null and the next
 * announce registers a new one.
 */
#include "ui/StatusLineAccessible.h"

#include "ui/StatusAnnouncementAccessible.h"
#include "ui/StatusTextLabel.h"

StatusLineAccessible::StatusLineAccessible(StatusTextLabel *label)
    : QAccessibleWidget(label, QAccessible::StatusBar)
{}

StatusLineAccessible::~StatusLineAccessible()
{
    // The notification has no QObject whose end would remove it from Qt's registry, so it is
    // deleted here, if it is still registered.
    if (m_announcement != 0 && QAccessible::accessibleInterface(m_announcement)) {
        QAccessible::deleteAccessibleInterface(m_announcement);
    }
}

void StatusLineAccessible::announce(const QString &text)
{
    const bool created = announcement() == nullptr;
    if (created) {
        m_announcement =
            QAccessible::registerAccessibleInterface(new StatusAnnouncementAccessible(widget()));
    }
    auto *notification = static_cast<StatusAnnouncementAccessible *>(announcement());
    notification->setSpokenText(text);
    // A new child is reported as created, a reused one only as renamed; the text is set before
    // either event, so a reader that asks at once gets the new one.
    if (created) {
        QAccessibleEvent added(notification, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&added);
    } else {
        QAccessibleEvent renamed(notification, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    // A screen reader speaks a notification as it shows.
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QAccessibleInterface *StatusLineAccessible::announcement() const
{
    return m_announcement != 0 ? QAccessible::accessibleInterface(m_announcement) : nullptr;
}

QString StatusLineAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        return static_cast<const StatusTextLabel *>(widget())->text();
    }
    return QAccessibleWidget::text(t);
}

int StatusLineAccessible::childCount() const
{
    return announcement() ? 1 : 0;
}

QAccessibleInterface *StatusLineAccessible::child(int index) const
{
    return index == 0 ? announcement() : nullptr;
}

int StatusLineAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return child && child == announcement() ? 0 : -1;
}
