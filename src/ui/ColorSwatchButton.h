#pragma once

#include <QAbstractButton>
#include <QColor>

// A small button that shows a colour as a rounded swatch; clicking it is left to its owner
// (which opens a colour chooser).
class ColorSwatchButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ColorSwatchButton(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Redraws; does not emit anything.
    void setColor(const QColor &color);

    QSize sizeHint() const override { return {44, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor m_color = Qt::white;
    bool m_hovering = false;
};
