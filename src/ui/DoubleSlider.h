#pragma once

#include <QWidget>

class QSlider;

// A horizontal slider over a range of real numbers. QSlider counts in whole steps, so this one
// keeps the real value and maps it onto a fixed number of steps. Setting a value outside the
// range shows the nearer end (the value is then that end).
class DoubleSlider : public QWidget
{
    Q_OBJECT

public:
    static constexpr int steps = 1000;

    DoubleSlider(double minimum, double maximum, double value, QWidget *parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double value() const { return m_value; }
    // Moves the knob without emitting valueChanged: only the user's moves are reported.
    void setValue(double value);

    // What a screen reader calls the slider; it also hears the real value (two decimals) as the
    // description, since the step slider inside counts in steps.
    void setSpokenName(const QString &name);

    // The step slider inside (tests move it as a user would).
    QSlider *slider() const { return m_slider; }

    // Any value the control can carry, by an integer tag (the partition or transform row).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    // The user moved the knob (by mouse, keyboard, or wheel while the slider has focus).
    void valueChanged(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int stepFor(double value) const;
    double valueFor(int step) const;
    void stepChanged(int step);
    void describeValue();

    QSlider *m_slider = nullptr;
    double m_minimum;
    double m_maximum;
    double m_value;
    int m_tag = 0;
    // Set while setValue() moves the knob, so the step signal does not round the value.
    bool m_setting = false;
};
