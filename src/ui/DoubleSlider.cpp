/*
 * Translates between a real value and the whole steps of an inner QSlider. A user's move arrives
 * in stepChanged, is turned into a real value, stored and emitted. setValue goes the other way: it
 * stores the exact value and moves the knob while m_setting silences stepChanged. Both refresh the
 * spoken description.
 */
#include "ui/DoubleSlider.h"

#include "ui/views/FocusRing.h"
#include "ui/views/TabStops.h"

#include "model/NumberText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QSlider>

#include <algorithm>
#include <cmath>

DoubleSlider::DoubleSlider(double minimum, double maximum, double value, QWidget *parent)
    : QWidget(parent)
    , m_minimum(minimum)
    , m_maximum(maximum)
    , m_value(std::clamp(value, minimum, maximum))
{
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, steps);
    // A page is 50 steps and a single step 10, so over a range of 0 to 1 they move by 0.05 and
    // 0.01.
    m_slider->setPageStep(steps / 20);
    m_slider->setSingleStep(steps / 100);
    // Done before stepChanged is connected, so the exact starting value is not replaced by its
    // rounded step.
    m_slider->setValue(stepFor(m_value));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_slider);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_slider);
    // The sliders sit in a scrolling panel: a wheel turned over one that the user has not
    // clicked or tabbed to scrolls the panel instead of changing the value on the way.
    m_slider->setFocusPolicy(TabStops::clickableControl);
    m_slider->setProperty(FocusRing::radiusProperty, 6.0);
    m_slider->installEventFilter(this);
    connect(m_slider, &QSlider::valueChanged, this, &DoubleSlider::stepChanged);
    describeValue();
}

void DoubleSlider::setSpokenName(const QString &name)
{
    setAccessibleName(name);
    m_slider->setAccessibleName(name);
}

void DoubleSlider::describeValue()
{
    const QString text = NumberText::fixed(m_value, 2);
    setAccessibleDescription(text);
    m_slider->setAccessibleDescription(text);
}

bool DoubleSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider && event->type() == QEvent::Wheel && !m_slider->hasFocus()) {
        // Ignored, the wheel event goes on to the panel.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int DoubleSlider::stepFor(double value) const
{
    // An empty range would divide by zero below.
    if (m_maximum <= m_minimum) {
        return 0;
    }
    // For a range of -0.5 to 0.5, the value 0.25 gives 0.75 × 1000 = step 750, and valueFor(750)
    // gives 0.25 back.
    return int(std::lround((value - m_minimum) / (m_maximum - m_minimum) * steps));
}

double DoubleSlider::valueFor(int step) const
{
    return m_minimum + (m_maximum - m_minimum) * step / steps;
}

void DoubleSlider::setValue(double value)
{
    // NaN would pass through the clamp and has no step to round to.
    if (std::isnan(value)) {
        return;
    }
    const double shown = std::clamp(value, m_minimum, m_maximum);
    if (shown == m_value) {
        return;
    }
    m_value = shown;
    // Without the flag, setting 0.1234 on a 0 to 1 range would come back from step 123 as 0.123
    // and be emitted as a user's move.
    m_setting = true;
    m_slider->setValue(stepFor(shown));
    m_setting = false;
    describeValue();
}

void DoubleSlider::stepChanged(int step)
{
    if (m_setting) {
        return;
    }
    m_value = valueFor(step);
    describeValue();
    emit valueChanged(m_value);
}
