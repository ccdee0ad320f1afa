#include "ui/StatusLineAccessible.h"

#include "ui/StatusTextLabel.h"

StatusLineAccessible::StatusLineAccessible(StatusTextLabel *label)
    : QAccessibleWidget(label, QAccessible::StatusBar)
{}

QString StatusLineAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        return static_cast<const StatusTextLabel *>(widget())->text();
    }
    return QAccessibleWidget::text(t);
}
