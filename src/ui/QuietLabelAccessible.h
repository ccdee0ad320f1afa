#pragma once

#include <QAccessibleWidget>

class QLabel;

// A label that only repeats what the control beside it already reports (a slider's value):
// it has no name and is not shown to a screen reader, so the value is heard once.
class QuietLabelAccessible : public QAccessibleWidget
{
public:
    explicit QuietLabelAccessible(QLabel *label);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
};
