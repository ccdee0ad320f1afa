/*
 * Remembers whether the latest input was a key or a pointer press, and turns focus changes in the
 * window into showing or hiding one overlay. An application-wide event filter drives it: focusIn()
 * decides from the focus reason, showOn() puts the overlay beside the control, and place() keeps
 * it aligned as the control moves or resizes. The filter only observes, so events still reach
 * their receivers.
 */
#include "ui/views/FocusRing.h"

#include "ui/views/FocusRingOverlay.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Controls that show the focus by their own border.
bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

constexpr double defaultRadius = 6;

} // namespace

FocusRing::FocusRing(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

QWidget *FocusRing::target() const
{
    // m_target outlives hide(), so the overlay's visibility decides.
    return m_overlay && m_overlay->isVisible() ? m_target.data() : nullptr;
}

bool FocusRing::shows(const QWidget *widget) const
{
    return widget && widget == target() && widget->hasFocus();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    // ShortcutOverride comes before KeyPress, and a key that triggers a shortcut may bring no
    // KeyPress at all.
    case QEvent::ShortcutOverride:
        m_lastInputWasKey = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_lastInputWasKey = false;
        break;
    case QEvent::FocusIn:
        if (auto *widget = qobject_cast<QWidget *>(watched);
            widget && widget != m_overlay && widget->window() == m_window) {
            focusIn(widget, static_cast<QFocusEvent *>(event)->reason());
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_target) {
            hide();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
        if (watched == m_target && target()) {
            place();
        }
        break;
    case QEvent::Hide:
        if (watched == m_target) {
            hide();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::focusIn(QWidget *widget, int reason)
{
    // The value from the last focus is the fallback: Tab to a button stores true, and a return
    // with ActiveWindowFocusReason keeps it, so the ring comes back.
    bool keyboard = widget->property(keyboardProperty).toBool();
    switch (Qt::FocusReason(reason)) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        keyboard = true;
        break;
    case Qt::MouseFocusReason:
        keyboard = false;
        break;
    case Qt::OtherFocusReason:
        // Moved by the program: on behalf of the key just pressed, or of a click.
        keyboard = m_lastInputWasKey;
        break;
    default:
        // The window or a pop-up gave the focus back: it looks as it did before.
        break;
    }
    widget->setProperty(keyboardProperty, keyboard);
    if (keyboard && !isTextField(widget)) {
        showOn(widget);
    } else {
        hide();
    }
}

void FocusRing::showOn(QWidget *widget)
{
    QWidget *parent = widget->parentWidget();
    // A control without a parent has no place for a sibling overlay.
    if (!parent) {
        hide();
        return;
    }
    m_target = widget;
    // The overlay dies with the parent it lies in; the QPointer then reads null and a new one is
    // made.
    if (!m_overlay) {
        m_overlay = new FocusRingOverlay(parent);
    } else if (m_overlay->parentWidget() != parent) {
        m_overlay->setParent(parent);
    }
    const QVariant radius = widget->property(radiusProperty);
    m_overlay->setRadius(radius.isValid() ? radius.toDouble() : defaultRadius);
    place();
    // setParent() hides a widget, so a moved overlay needs this call to reappear.
    m_overlay->show();
}

void FocusRing::hide()
{
    if (m_overlay) {
        m_overlay->hide();
    }
}

void FocusRing::place()
{
    if (!m_overlay || !m_target) {
        return;
    }
    // showOn() calls place() again, but with the parents now equal, so it nests only once.
    if (m_overlay->parentWidget() != m_target->parentWidget()) {
        showOn(m_target);
        return;
    }
    // Both share a parent, so the geometry needs no mapping.
    m_overlay->setGeometry(m_target->geometry());
    m_overlay->raise();
}
