#pragma once

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>

// Snapping of a region being moved or resized on the design canvas. Everything is in canvas
// points (the canvas is canvasWidth × canvasHeight of PhotoTransform), origin top-left, y growing
// downwards; nothing here depends on zoom except the threshold the caller passes.
//
// Each axis snaps on its own: of the rectangle's snapping lines on that axis, the one nearest to a
// candidate line within the threshold is brought onto it. Candidates are the canvas edges and
// centre lines and every other region's edges and centre lines. A snap never carries the
// rectangle further out of the canvas than it already was, and a resize never makes the
// rectangle smaller than the minimum size (or than it already is, when it is smaller).
namespace Snapping {

// The distance on screen, in screen points, within which an edge or centre line snaps.
inline constexpr double screenDistance = 6;

// The threshold in canvas points for a canvas drawn at this many screen points per canvas point:
// screenDistance ÷ scale. 0 (no snapping) for a scale that is not a positive finite number.
double canvasThreshold(double screenPointsPerCanvasPoint);

// The moving region and what it snaps against.
struct Scene
{
    QSizeF canvas;
    // The other regions' rectangles; the moving region itself is not among them.
    QList<QRectF> others;
    // In canvas points; 0 or less turns snapping off.
    double threshold = 0;
};

// The edges a resize moves: one per axis for a corner handle, one in all for an edge handle.
struct Edges
{
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
};

// A guide line to draw for a snap that holds: the vertical line x = position or the horizontal
// line y = position, drawn from `from` to `to` along the other axis. The extent covers the
// snapped rectangle and whatever it snapped to (the whole canvas for a canvas line).
struct Guide
{
    Qt::Orientation orientation = Qt::Vertical;
    double position = 0;
    double from = 0;
    double to = 0;

    QLineF line() const;
    bool operator==(const Guide &) const = default;
};

struct Result
{
    QRectF rect;
    // Vertical guides first, then horizontal ones, each group by position; one guide per line.
    QList<Guide> guides;
};

// A move: the left edge, centre and right edge (top, centre and bottom) are each tried, the
// nearest snap wins and the rectangle keeps its size. Guides are reported for every candidate
// line that one of the snapped rectangle's edges or centre lines lies on, on an axis that snapped.
Result snapMove(const QRectF &rect, const Scene &scene);

// A resize: only the moving edges snap (on an axis with both edges moving, the nearer snap wins
// and only that edge moves); the other edges stay. Guides are reported for the moving edges.
Result snapResize(const QRectF &rect, Edges moving, const QSizeF &minSize, const Scene &scene);

} // namespace Snapping
