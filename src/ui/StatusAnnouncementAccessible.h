#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QString>

class QWidget;

// The last spoken status text as a notification inside the status bar. Screen readers on
// AT-SPI speak a notification when it shows, whether or not it has the focus; the status bar
// itself is read only on request.
class StatusAnnouncementAccessible : public QAccessibleInterface
{
public:
    explicit StatusAnnouncementAccessible(QWidget *statusLine);

    void setSpokenText(const QString &text) { m_text = text; }

    bool isValid() const override { return !m_statusLine.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    QPointer<QWidget> m_statusLine;
    QString m_text;
};
