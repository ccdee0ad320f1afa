#pragma once

#include <QPushButton>

class QGraphicsDropShadowEffect;

// The theme's push button, drawn by hand in one of three looks. It stays a real push button:
// clicked() fires on a mouse click, or on Space or Return while it has focus, and a disabled one
// ignores both.
class ThemeButton : public QPushButton
{
    Q_OBJECT

public:
    enum class Style { Primary, Secondary, Ghost };

    explicit ThemeButton(const QString &title, Style style = Style::Secondary,
                         QWidget *parent = nullptr);

    // QWidget::style() names the widget style, so the look is buttonStyle().
    Style buttonStyle() const { return m_style; }
    void setButtonStyle(Style style);

    double horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(double padding);

    // The pointer is over the button in the active window.
    bool hovering() const { return m_hovering; }

    // Width: the title's width in the button's font, rounded up, plus twice the padding;
    // height 30.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int buttonHeight = 30;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateGlow();
    void setHovering(bool hovering);

    Style m_style;
    double m_horizontalPadding = 14;
    bool m_hovering = false;
    QGraphicsDropShadowEffect *m_glow = nullptr;
};
