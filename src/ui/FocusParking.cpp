/*
 * Works as a pair of calls: switching off records the focused control and the widget that the
 * focus went to, and switching on uses up that record.
 */
#include "ui/FocusParking.h"

#include <QApplication>

#include <utility>

void FocusParking::setEnabled(const QList<QWidget *> &controls, bool enabled)
{
    if (!enabled) {
        QWidget *focus = QApplication::focusWidget();
        // Checked before the loop, since disabling the control moves the focus away.
        const bool parking = focus && controls.contains(focus);
        for (QWidget *control : controls) {
            control->setEnabled(false);
        }
        if (parking) {
            m_control = focus;
            m_parkedOn = QApplication::focusWidget();
        }
        return;
    }
    for (QWidget *control : controls) {
        control->setEnabled(true);
    }
    // Both pointers are cleared even when the focus is not given back, so a later call cannot act
    // on an old record.
    QWidget *control = std::exchange(m_control, nullptr);
    QWidget *parkedOn = std::exchange(m_parkedOn, nullptr);
    if (control && control->isVisible() && control->window()->focusWidget() == parkedOn) {
        // As when the window comes back to the front: the control looks as it did before.
        control->setFocus(Qt::ActiveWindowFocusReason);
    }
}
