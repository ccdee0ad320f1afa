#pragma once

#include <QObject>
#include <QPointer>

class FocusRingOverlay;
class QWidget;

// Shows where the keyboard focus is, only while it came from the keyboard: the control that got
// the focus by Tab, Shift+Tab, a shortcut, or a key that moved it (Return, Escape, the arrows of
// the cards) gets a ring along its rounded outline; focus given by a click or by a program before
// any key was pressed draws none. Text fields show their own accent border and get no ring. A
// window that comes back to the front shows the ring again where it was.
//
// One per window: it watches the application's input and the focus of the window's widgets and
// lays one FocusRingOverlay over the focused control.
class FocusRing : public QObject
{
    Q_OBJECT

public:
    // The dynamic property a control may carry with its corner radius (6 when it has none).
    static constexpr const char *radiusProperty = "focusRingRadius";
    // The dynamic property set on each control as it gets the focus: true when the focus came
    // from the keyboard.
    static constexpr const char *keyboardProperty = "keyboardFocus";

    explicit FocusRing(QWidget *window);

    // The control the ring is drawn around; null while none shows.
    QWidget *target() const;
    // True while the widget holds the focus and shows the ring.
    bool shows(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusIn(QWidget *widget, int reason);
    void showOn(QWidget *widget);
    void hide();
    void place();

    QWidget *m_window;
    QPointer<QWidget> m_target;
    QPointer<FocusRingOverlay> m_overlay;
    bool m_lastInputWasKey = false;
};
