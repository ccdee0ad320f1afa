/*
 * Drives a widget with synthetic input and records what a canvas reports back, so tests can
 * compare the two. Each input helper builds an event on the stack and sends it directly, so the
 * widget's handlers have run, and their delegate calls are in the recorder's list, when the helper
 * returns. No held-button state is kept between helpers, so a caller must pass the same button to
 * a press, its moves and its release. The list grows until a test clears it.
 */
#pragma once

#include "ui/views/CanvasView.h"
#include "ui/views/CanvasViewDelegate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <algorithm>
#include <ostream>
#include <vector>

// Records every delegate call in order.
class RecordingDelegate : public CanvasViewDelegate
{
public:
    struct Call
    {
        enum Kind { Select, ChangeRegion, ChangeZoom } kind;
        // Stays -1 for calls that carry no region, such as a zoom change.
        int index = -1;
        bool operator==(const Call &) const = default;
        // GoogleTest finds this by argument-dependent lookup and uses it to print calls when a
        // comparison fails.
        friend void PrintTo(const Call &call, std::ostream *out)
        {
            // Indexed by kind, so the order must match the enum's.
            static const char *const names[] = {"select", "changeRegion", "changeZoom"};
            *out << names[call.kind] << "(" << call.index << ")";
        }
    };

    void canvasDidSelect(CanvasView *, int index) override
    {
        calls.push_back({Call::Select, index});
    }
    void canvasDidChangeRegion(CanvasView *, int index) override
    {
        calls.push_back({Call::ChangeRegion, index});
    }
    void canvasDidChangeZoom(CanvasView *) override { calls.push_back({Call::ChangeZoom, -1}); }

    int count(Call::Kind kind) const
    {
        return int(std::count_if(calls.begin(), calls.end(),
                                 [kind](const Call &call) { return call.kind == kind; }));
    }

    std::vector<Call> calls;
};

// Synthetic input for a widget, delivered synchronously.
namespace Input {

// In Qt's terms, button is the one that caused the event and buttons are those held after it: a
// move has no cause, and a release no longer lists its button.
inline void mouse(QWidget *widget, QEvent::Type type, const QPointF &point, Qt::MouseButton button,
                  Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void press(QWidget *widget, const QPointF &point, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonPress, point, button, button);
}

inline void move(QWidget *widget, const QPointF &point, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseMove, point, Qt::NoButton, button);
}

inline void release(QWidget *widget, const QPointF &point, Qt::MouseButton button = Qt::LeftButton)
{
    mouse(widget, QEvent::MouseButtonRelease, point, button, Qt::NoButton);
}

// Press at from, one move event per step towards to, release at to.
inline void drag(QWidget *widget, const QPointF &from, const QPointF &to, int steps = 1,
                 Qt::MouseButton button = Qt::LeftButton)
{
    press(widget, from, button);
    // With 4 steps the moves land at 0.25, 0.5, 0.75 and 1 of the way, so the last is exactly at
    // the end point; 0 steps makes a plain click.
    for (int i = 1; i <= steps; ++i) {
        move(widget, from + (to - from) * (double(i) / steps), button);
    }
    release(widget, to, button);
}

// A notched mouse wheel: 120 per notch.
inline void wheelNotches(QWidget *widget, const QPointF &point, int angleDeltaY)
{
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), QPoint(0, angleDeltaY),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// A trackpad scroll with precise pixel deltas.
inline void wheelPixels(QWidget *widget, const QPointF &point, int pixelDeltaY)
{
    // Both deltas are set: 90 pixels also carry an angle of 180, so a handler that read the angle
    // first would take this for 1.5 notches.
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(0, pixelDeltaY),
                      QPoint(0, pixelDeltaY * 2), Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate,
                      false, Qt::MouseEventSynthesizedBySystem);
    QCoreApplication::sendEvent(widget, &event);
}

inline void pinch(QWidget *widget, const QPointF &point, double magnification)
{
    QNativeGestureEvent event(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              point, point, widget->mapToGlobal(point), magnification, QPointF());
    QCoreApplication::sendEvent(widget, &event);
}

// Sends a key event; returns whether the widget accepted it.
inline bool key(QWidget *widget, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier,
                    key == Qt::Key_Space ? QStringLiteral(" ") : QString(), autoRepeat);
    // Qt creates events accepted, so the flag is cleared to make true mean that a handler accepted
    // it explicitly.
    event.setAccepted(false);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace Input
