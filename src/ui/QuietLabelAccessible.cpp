/*
 * Answers accessibility queries for a label with an empty text and a state marked invisible.
 */
#include "ui/QuietLabelAccessible.h"

#include <QLabel>

QuietLabelAccessible::QuietLabelAccessible(QLabel *label)
    : QAccessibleWidget(label, QAccessible::StaticText)
{}

QString QuietLabelAccessible::text(QAccessible::Text) const
{
    // Empty for whichever text role is asked.
    return {};
}

QAccessible::State QuietLabelAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    return state;
}
