#pragma once

#include <QAccessibleWidget>

class StatusTextLabel;

// The status line under the panel as a status bar, whose name is its whole text (not the part
// drawn when the text is cut), so a screen reader's read-status command finds and reads it.
// Once a text has been spoken through it, it holds that text as a notification (see
// StatusAnnouncementAccessible).
class StatusLineAccessible : public QAccessibleWidget
{
public:
    explicit StatusLineAccessible(StatusTextLabel *label);
    ~StatusLineAccessible() override;

    // Shows the text as the status bar's notification, which a screen reader speaks.
    void announce(const QString &text);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QAccessibleInterface *announcement() const;

    QAccessible::Id m_announcement = 0;
};
