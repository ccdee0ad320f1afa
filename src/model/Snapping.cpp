/*
 * Brings a moved or resized rectangle onto nearby lines and works out the guides to draw. Both
 * entry points normalize the rectangle, collect the candidate lines of each axis, snap the axes
 * separately and pass everything to finish. That step rebuilds the rectangle and looks for guides
 * in the same candidate lists. No state is kept between calls. Limits are tested in negated form,
 * as in !(distance <= threshold), so that a NaN fails the test and causes no snap.
 */
#include "Snapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Snapping {

namespace {

// Two lines closer than this are one line: far below anything visible, far above the rounding
// error of adding and subtracting canvas coordinates.
constexpr double sameLine = 1e-6;

enum class Axis { X, Y };

// An interval on one axis.
struct Span
{
    double low = 0;
    double high = 0;

    double mid() const { return (low + high) / 2; }
    double size() const { return high - low; }
};

// A line a snapping line can be brought onto: its position on one axis and the extent, along the
// other axis, of what it belongs to.
struct Candidate
{
    double position = 0;
    Span extent;
};

// One axis of a snap: the new span and the rectangle's lines that snapped on it.
struct AxisSnap
{
    Span span;
    bool snapped = false;
    // Positions after the snap, empty when nothing snapped: low, middle and high for a move, only
    // the moving edges for a resize.
    QList<double> lines;
};

Span along(const QRectF &r, Axis axis)
{
    return axis == Axis::X ? Span{r.left(), r.right()} : Span{r.top(), r.bottom()};
}

Span across(const QRectF &r, Axis axis)
{
    return along(r, axis == Axis::X ? Axis::Y : Axis::X);
}

double lengthOf(const QSizeF &canvas, Axis axis)
{
    return axis == Axis::X ? canvas.width() : canvas.height();
}

QList<Candidate> candidates(const Scene &scene, Axis axis)
{
    const double length = lengthOf(scene.canvas, axis);
    const Span whole{0, lengthOf(scene.canvas, axis == Axis::X ? Axis::Y : Axis::X)};
    // The canvas lines come first, which settles ties: a later candidate replaces an earlier one
    // only when it is strictly nearer.
    QList<Candidate> list{{0, whole}, {length / 2, whole}, {length, whole}};
    list.reserve(3 + 3 * scene.others.size());
    for (const QRectF &other : scene.others) {
        // The snapping code relies on low being no greater than high, so rectangles with negative
        // sides are turned round first.
        const QRectF r = other.normalized();
        const Span s = along(r, axis);
        const Span extent = across(r, axis);
        list.append({s.low, extent});
        list.append({s.mid(), extent});
        list.append({s.high, extent});
    }
    return list;
}

// How far the span reaches beyond either end of 0 … length.
double outside(const Span &s, double length)
{
    // A span from -5 to 110 on a length of 100 gives 5 + 10 = 15; a span within the canvas gives
    // 0.
    return std::max(0.0, -s.low) + std::max(0.0, s.high - length);
}

// Compares the low edge, middle and high edge with every candidate and keeps the shortest shift.
// With a threshold of 6, a span from 103 to 203 and a candidate at 100, the low edge is 3 away and
// the span becomes 100 to 200.
AxisSnap snapMoveAxis(const Span &span, const QList<Candidate> &cands, double length,
                      double threshold)
{
    AxisSnap result{span, false, {}};
    const double size = span.size();
    const double wasOutside = outside(span, length);
    double best = std::numeric_limits<double>::infinity();
    const double features[] = {span.low, span.mid(), span.high};
    for (int k = 0; k < 3; ++k) {
        for (const Candidate &c : cands) {
            const double distance = std::abs(c.position - features[k]);
            if (!(distance <= threshold) || !(distance < best)) {
                continue;
            }
            const Span moved = k == 0   ? Span{c.position, c.position + size}
                               : k == 1 ? Span{c.position - size / 2, c.position + size / 2}
                                        : Span{c.position - size, c.position};
            // The limit is the overhang before the snap, not zero, so a rectangle already partly
            // outside can still snap. A refused candidate leaves best untouched, so a farther one
            // that is allowed can still win.
            if (outside(moved, length) > wasOutside + sameLine) {
                continue;
            }
            best = distance;
            result.span = moved;
            result.snapped = true;
        }
    }
    if (result.snapped) {
        // One shift may bring several lines onto candidates at once, so all three are handed on
        // for guides, not just the winner.
        result.lines = {result.span.low, result.span.mid(), result.span.high};
    }
    return result;
}

AxisSnap snapResizeAxis(const Span &span, bool lowMoves, bool highMoves,
                        const QList<Candidate> &cands, double length, double minSize,
                        double threshold)
{
    AxisSnap result{span, false, {}};
    // A rectangle already below the minimum (one pressed against the canvas edge) may keep its
    // size but not shrink further.
    const double floor = std::min(minSize, span.size());
    const double wasOutside = outside(span, length);
    double best = std::numeric_limits<double>::infinity();
    // The low edge is tried first and so keeps a tie when both edges move.
    for (const bool low : {true, false}) {
        if (!(low ? lowMoves : highMoves)) {
            continue;
        }
        const double edge = low ? span.low : span.high;
        for (const Candidate &c : cands) {
            const double distance = std::abs(c.position - edge);
            if (!(distance <= threshold) || !(distance < best)) {
                continue;
            }
            // Built from the original span each time, so a nearer snap replaces the earlier one
            // and never adds to it.
            const Span moved = low ? Span{c.position, span.high} : Span{span.low, c.position};
            // This also refuses a candidate well past the opposite edge, where the size would turn
            // negative.
            if (moved.size() < floor - sameLine || outside(moved, length) > wasOutside + sameLine) {
                continue;
            }
            best = distance;
            result.span = moved;
            result.snapped = true;
        }
    }
    // With both edges moving, both are listed although only one was shifted; the other gets a
    // guide only if it lies on a candidate too.
    if (result.snapped) {
        if (lowMoves) {
            result.lines.append(result.span.low);
        }
        if (highMoves) {
            result.lines.append(result.span.high);
        }
    }
    return result;
}

// Adds a guide for every candidate that one of the snapped lines lies on; candidates on the same
// line make one guide covering them all.
void addGuides(QList<Guide> &guides, const AxisSnap &snap, const QList<Candidate> &cands, Axis axis,
               const Span &rectAcross)
{
    if (!snap.snapped) {
        return;
    }
    const Qt::Orientation orientation = axis == Axis::X ? Qt::Vertical : Qt::Horizontal;
    for (const double line : snap.lines) {
        for (const Candidate &c : cands) {
            if (!(std::abs(c.position - line) <= sameLine)) {
                continue;
            }
            // The guide reaches over both parties: a rectangle at 10 to 50 and a candidate at 80
            // to 120 give 10 to 120.
            const double from = std::min(rectAcross.low, c.extent.low);
            const double to = std::max(rectAcross.high, c.extent.high);
            const auto same = std::find_if(guides.begin(), guides.end(), [&](const Guide &g) {
                return g.orientation == orientation &&
                       std::abs(g.position - c.position) <= sameLine;
            });
            if (same == guides.end()) {
                guides.append(Guide{orientation, c.position, from, to});
            } else {
                same->from = std::min(same->from, from);
                same->to = std::max(same->to, to);
            }
        }
    }
}

Result finish(const AxisSnap &x, const AxisSnap &y, const QList<Candidate> &xCands,
              const QList<Candidate> &yCands)
{
    Result result;
    result.rect = QRectF(QPointF(x.span.low, y.span.low), QPointF(x.span.high, y.span.high));
    // Each axis takes the other axis's span after its snap, so the guides end at the rectangle's
    // final edges.
    addGuides(result.guides, x, xCands, Axis::X, y.span);
    addGuides(result.guides, y, yCands, Axis::Y, x.span);
    std::sort(result.guides.begin(), result.guides.end(), [](const Guide &a, const Guide &b) {
        if (a.orientation != b.orientation) {
            return a.orientation == Qt::Vertical;
        }
        return a.position < b.position;
    });
    return result;
}

} // namespace

double canvasThreshold(double screenPointsPerCanvasPoint)
{
    // The negated comparison also catches NaN, which would pass a plain "<= 0" test.
    if (!(screenPointsPerCanvasPoint > 0) || !std::isfinite(screenPointsPerCanvasPoint)) {
        return 0;
    }
    // At a scale of 0.5 the threshold is 12 canvas points, at 2 it is 3, so the reach on screen
    // stays the same.
    return screenDistance / screenPointsPerCanvasPoint;
}

QLineF Guide::line() const
{
    if (orientation == Qt::Vertical) {
        return QLineF(position, from, position, to);
    }
    return QLineF(from, position, to, position);
}

Result snapMove(const QRectF &rect, const Scene &scene)
{
    const QRectF r = rect.normalized();
    if (!(scene.threshold > 0)) {
        return Result{r, {}};
    }
    const QList<Candidate> xCands = candidates(scene, Axis::X);
    const QList<Candidate> yCands = candidates(scene, Axis::Y);
    const AxisSnap x =
        snapMoveAxis(along(r, Axis::X), xCands, scene.canvas.width(), scene.threshold);
    const AxisSnap y =
        snapMoveAxis(along(r, Axis::Y), yCands, scene.canvas.height(), scene.threshold);
    return finish(x, y, xCands, yCands);
}

Result snapResize(const QRectF &rect, Edges moving, const QSizeF &minSize, const Scene &scene)
{
    const QRectF r = rect.normalized();
    if (!(scene.threshold > 0)) {
        return Result{r, {}};
    }
    const QList<Candidate> xCands = candidates(scene, Axis::X);
    const QList<Candidate> yCands = candidates(scene, Axis::Y);
    // An axis without a moving edge comes back unchanged and unsnapped, so it adds no guides.
    const AxisSnap x = snapResizeAxis(along(r, Axis::X), moving.left, moving.right, xCands,
                                      scene.canvas.width(), minSize.width(), scene.threshold);
    const AxisSnap y = snapResizeAxis(along(r, Axis::Y), moving.top, moving.bottom, yCands,
                                      scene.canvas.height(), minSize.height(), scene.threshold);
    return finish(x, y, xCands, yCands);
}

} // namespace Snapping
