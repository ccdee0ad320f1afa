#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// Switches controls off for a while (the saving buttons while a job runs) without losing the
// keyboard's place: Qt moves the focus away from a control as it is disabled; once the controls
// are on again, the control gets it back, unless the user has moved the focus on meanwhile.
class FocusParking
{
public:
    void setEnabled(const QList<QWidget *> &controls, bool enabled);

private:
    QPointer<QWidget> m_control;
    QPointer<QWidget> m_parkedOn;
};
