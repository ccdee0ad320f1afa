/*
 * Paints a push button from its look, its enabled and pressed state and a hover flag kept here,
 * while click handling stays with QPushButton. Pointer and window activation events drive the
 * hover flag, and a change of it repaints. The glow is not part of painting: updateGlow() has to
 * run after each change of look, enabled state or pressed state, so the style setter,
 * changeEvent() and the pressed and released signals all lead to it.
 */
#include "ui/views/ThemeButton.h"

#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

ThemeButton::ThemeButton(const QString &title, Style style, QWidget *parent)
    : QPushButton(title, parent)
    , m_style(style)
{
    setFlat(true);
    // Push buttons in a QDialog are auto-default otherwise, and Return pressed in another field
    // could click this one.
    setAutoDefault(false);
    setFont(Theme::font(12.5, QFont::Medium));
    setAttribute(Qt::WA_Hover);
    // Its own size unless the owner pins one.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty(FocusRing::radiusProperty, Theme::radiusSmall);
    // isDown() already has its new value when these signals arrive. They also come when a held
    // pointer is dragged off the button and back, so the glow follows that too.
    connect(this, &QAbstractButton::pressed, this, &ThemeButton::updateGlow);
    connect(this, &QAbstractButton::released, this, &ThemeButton::updateGlow);
    updateGlow();
}

void ThemeButton::setButtonStyle(Style style)
{
    if (m_style == style) {
        return;
    }
    m_style = style;
    updateGlow();
    update();
}

void ThemeButton::setHorizontalPadding(double padding)
{
    m_horizontalPadding = padding;
    // Makes the layout ask for the size hint again; repainting alone would leave the button at its
    // old width.
    updateGeometry();
    update();
}

QSize ThemeButton::sizeHint() const
{
    const double titleWidth = QFontMetricsF(font()).horizontalAdvance(text());
    // Rounding up keeps the padding whole: a title 60.2 wide with padding 14 needs 88.2 and gets
    // 89.
    return QSize(int(std::ceil(titleWidth + 2 * m_horizontalPadding)), buttonHeight);
}

QSize ThemeButton::minimumSizeHint() const
{
    // The same as the preferred size, so that a layout does not squeeze the title.
    return sizeHint();
}

void ThemeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool pressed = isDown();
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(bounds, Theme::radiusSmall, Theme::radiusSmall);

    QColor titleColor;
    switch (m_style) {
    case Style::Primary: {
        QColor fill = Theme::accentBright;
        // The order sets the precedence: disabled wins over pressed, and pressed over hover.
        if (!enabled) {
            fill = Theme::line;
        } else if (pressed) {
            fill = Theme::accent;
        } else if (m_hovering) {
            fill = Theme::primaryHover;
        }
        painter.fillPath(path, fill);
        titleColor = enabled ? Theme::onAccent : Theme::textFaint;
        break;
    }
    case Style::Secondary:
        // Pressing drops the hover fill, which is the feedback for a press here; the ghost look
        // below keeps its fill while pressed.
        painter.fillPath(path, m_hovering && enabled && !pressed ? Theme::cardHover : Theme::card);
        painter.strokePath(path, QPen(Theme::line, Theme::hairline));
        titleColor = enabled ? Theme::text : Theme::textFaint;
        break;
    case Style::Ghost:
        if ((m_hovering || pressed) && enabled) {
            painter.fillPath(path, Theme::cardHover);
        }
        titleColor = enabled ? Theme::textDim : Theme::textFaint;
        break;
    }

    const QFontMetricsF metrics(font());
    const double titleWidth = metrics.horizontalAdvance(text());
    const double x = (width() - titleWidth) / 2;
    // drawText() takes the baseline, so the ascent is added below. With height 30 and a font
    // height of 16, the text's top is at 8: 7 for centring and 1 more downwards.
    const double y = (height() - metrics.height()) / 2 + 1;
    painter.setFont(font());
    painter.setPen(titleColor);
    painter.drawText(QPointF(x, y + metrics.ascent()), text());
}

// The keypad's Enter carries KeypadModifier, so that bit is masked out before the test for no
// modifiers. Auto-repeat is excluded so that holding the key clicks once.
void ThemeButton::keyPressEvent(QKeyEvent *event)
{
    // Return clicks as Space does; the buttons are never a window's default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ThemeButton::enterEvent(QEnterEvent *event)
{
    // Hover follows the pointer only in the active window.
    if (window()->isActiveWindow()) {
        setHovering(true);
    }
    QPushButton::enterEvent(event);
}

void ThemeButton::leaveEvent(QEvent *event)
{
    setHovering(false);
    QPushButton::leaveEvent(event);
}

bool ThemeButton::event(QEvent *event)
{
    // Switching windows under a resting pointer brings no enter or leave event, so the flag is
    // corrected here; underMouse() tells whether the pointer is already on the button.
    if (event->type() == QEvent::WindowDeactivate) {
        setHovering(false);
    } else if (event->type() == QEvent::WindowActivate && underMouse()) {
        setHovering(true);
    }
    return QPushButton::event(event);
}

void ThemeButton::setHovering(bool hovering)
{
    if (hovering != m_hovering) {
        m_hovering = hovering;
        update();
    }
}

void ThemeButton::changeEvent(QEvent *event)
{
    // Also arrives when an ancestor is enabled or disabled, which setButtonStyle() and the signals
    // would not notice.
    if (event->type() == QEvent::EnabledChange) {
        updateGlow();
    }
    QPushButton::changeEvent(event);
}

void ThemeButton::updateGlow()
{
    // The primary button's glow reaches beyond its bounds, which a widget's own painting
    // cannot, so it is a drop-shadow effect that follows the pressed state.
    const bool wanted = m_style == Style::Primary && isEnabled();
    if (!wanted) {
        if (m_glow) {
            setGraphicsEffect(nullptr); // deletes the effect
            // Without this the pointer would dangle, and the next switch to the primary look would
            // use a deleted effect.
            m_glow = nullptr;
        }
        return;
    }
    if (!m_glow) {
        m_glow = new QGraphicsDropShadowEffect(this);
        setGraphicsEffect(m_glow);
    }
    const bool pressed = isDown();
    QColor color = Theme::accent;
    color.setAlphaF(pressed ? 0.2f : 0.4f);
    m_glow->setColor(color);
    m_glow->setOffset(0, 2);
    m_glow->setBlurRadius(pressed ? 4 : 9);
}
