#pragma once

#include <QPainterPath>
#include <QWidget>

// A transparent layer over its parent widget that outlines where dragged files will go: a
// 2-point accent outline with a faint accent fill. It takes no input; it hides itself when
// there is nothing to outline.
class CanvasDropOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasDropOverlay(QWidget *parent);

    static constexpr double outlineWidth = 2;
    static constexpr double fillAlpha = 0.12;

    // Outlines a rectangle (an ellipse in it when `ellipse`) given in the parent's coordinates;
    // the layer covers the parent and comes to the front.
    void outline(const QRectF &rect, bool ellipse = false);
    // Nothing outlined, the layer hidden.
    void clear();

    // What is outlined, in the parent's coordinates; empty when nothing is.
    const QPainterPath &shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPainterPath m_shape;
};
