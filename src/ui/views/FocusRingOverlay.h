#pragma once

#include <QWidget>

// The ring of the keyboard focus, laid over the focused control as a sibling of it: it takes no
// input and draws only the ring, a 2-point stroke in accentBright along the control's rounded
// outline, inside its bounds.
class FocusRingOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr double ringWidth = 2;

    explicit FocusRingOverlay(QWidget *parent = nullptr);

    // The corner radius of the control's outline.
    double radius() const { return m_radius; }
    void setRadius(double radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius = 6;
};
