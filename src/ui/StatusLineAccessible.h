#pragma once

#include <QAccessibleWidget>

class StatusTextLabel;

// The status line under the panel as a status bar, whose name is its whole text (not the part
// drawn when the text is cut), so a screen reader's read-status command finds and reads it.
class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(StatusTextLabel *label);

    QString text(QAccessible::Text t) const override;
};
