/*
 * Checks how a moved or resized rectangle is drawn onto nearby edges and centre lines of the
 * canvas and of other regions. Each case puts a rectangle into a scene and states the rectangle
 * and guides that must come out; cases without edges go through snapMove, those with edges through
 * snapResize. Both axes are settled independently, and the guides describe the lines that the
 * snapped rectangle lies on. Their order counts in the comparison, with vertical guides ahead of
 * horizontal ones.
 */
#include "model/Snapping.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

using Snapping::Edges;
using Snapping::Guide;
using Snapping::Scene;

// Its centre lines are x 756 and y 466, which many expected values below refer to.
const QSizeF canvas(1512, 932);
// Two hundredths of the canvas each way: 30.24 by 18.64 points.
const QSizeF minSize(0.02 * 1512, 0.02 * 932);

// A vertical guide has a fixed x, and its ends are y values.
Guide vertical(double x, double from, double to)
{
    return Guide{Qt::Vertical, x, from, to};
}

// The counterpart: a fixed y, with x values as ends.
Guide horizontal(double y, double from, double to)
{
    return Guide{Qt::Horizontal, y, from, to};
}

std::string describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .toStdString();
}

// Compares with a small tolerance, because snapped positions come from floating-point sums.
void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << describe(actual);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << describe(actual);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << describe(actual);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << describe(actual);
}

void expectGuides(const QList<Guide> &actual, const QList<Guide> &expected)
{
    // A failed ASSERT leaves only this helper. It keeps the loop from reading past the end of the
    // shorter list, and the calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].orientation, expected[i].orientation) << i;
        EXPECT_NEAR(actual[i].position, expected[i].position, 1e-9) << i;
        EXPECT_NEAR(actual[i].from, expected[i].from, 1e-9) << i;
        EXPECT_NEAR(actual[i].to, expected[i].to, 1e-9) << i;
    }
}

struct Case
{
    const char *name;
    QRectF rect;
    QList<QRectF> others;
    // The reach in canvas points, with the limit itself included: 6 still snaps at a reach of 6, 7
    // does not. Zero turns snapping off.
    double threshold;
    // The edges being dragged, in the order left, right, top, bottom. The others must stay where
    // they are.
    std::optional<Edges> resize; // none: a move
    QRectF expected;
    // A guide on a canvas line spans the whole canvas. One on a region's line spans both
    // rectangles: with the other at y 100 to 200 and the moved one at 400 to 430, it runs from 100
    // to 430.
    QList<Guide> guides;
};

} // namespace

TEST(Snapping, PositionsAndTheirGuides)
{
    // A region whose right edge is x 700, centre x 600, y 100 … 200.
    const QRectF other(500, 100, 200, 100);
    const Edges rightBottom{false, true, false, true};
    // In the tie, the left edge is 3 from x 500 and the right edge 3 from x 600, so one shift
    // satisfies both. In the case about pushing out, the right edge at 96 is only 2 from x 94, but
    // that would move x from -4 to -6, so the edge 4 away at x 0 wins. The centre then happens to
    // lie on x 50, which adds the second guide.
    const Case cases[] = {
        {"near the canvas's left edge",
         QRectF(4, 300, 100, 50),
         {},
         6,
         {},
         QRectF(0, 300, 100, 50),
         {vertical(0, 0, 932)}},
        {"exactly at the threshold",
         QRectF(6, 300, 100, 50),
         {},
         6,
         {},
         QRectF(0, 300, 100, 50),
         {vertical(0, 0, 932)}},
        {"beyond the threshold", QRectF(7, 300, 100, 50), {}, 6, {}, QRectF(7, 300, 100, 50), {}},
        {"centre near the canvas centre",
         QRectF(703, 200, 100, 40),
         {},
         6,
         {},
         QRectF(706, 200, 100, 40),
         {vertical(756, 0, 932)}},
        {"left edge near another's right edge",
         QRectF(703, 400, 80, 30),
         {other},
         6,
         {},
         QRectF(700, 400, 80, 30),
         {vertical(700, 100, 430)}},
        {"centre near another's centre",
         QRectF(560, 400, 82, 30),
         {other},
         6,
         {},
         QRectF(559, 400, 82, 30),
         {vertical(600, 100, 430)}},
        {"top near another's bottom, above it",
         QRectF(50, 204, 60, 30),
         {other},
         6,
         {},
         QRectF(50, 200, 60, 30),
         {horizontal(200, 50, 700)}},
        // Left edge 2 from x 700, right edge 4 from the canvas centre: the nearer wins.
        {"two candidates, the nearer wins",
         QRectF(702, 400, 50, 30),
         {other},
         6,
         {},
         QRectF(700, 400, 50, 30),
         {vertical(700, 100, 430)}},
        {"both axes at once",
         QRectF(1409, 880, 100, 50),
         {},
         6,
         {},
         QRectF(1412, 882, 100, 50),
         {vertical(1512, 0, 932), horizontal(932, 0, 1512)}},
        // The rectangle fits the gap between two regions: both lines hold.
        {"a tie reports every line that holds",
         QRectF(503, 300, 100, 30),
         {QRectF(400, 100, 100, 50), QRectF(600, 700, 100, 50)},
         6,
         {},
         QRectF(500, 300, 100, 30),
         {vertical(500, 100, 330), vertical(600, 300, 750)}},
        // Lines of the canvas and of a region at one place make one guide.
        {"lines at one place make one guide",
         QRectF(704, 400, 100, 30),
         {QRectF(756, 100, 60, 50)},
         6,
         {},
         QRectF(706, 400, 100, 30),
         {vertical(756, 0, 932)}},
        {"negative coordinates snap onto the edges",
         QRectF(-4, -3, 100, 50),
         {},
         6,
         {},
         QRectF(0, 0, 100, 50),
         {vertical(0, 0, 932), horizontal(0, 0, 1512)}},
        // The right edge is nearer to x 94, but snapping there would push the rectangle out.
        {"a snap never pushes further out",
         QRectF(-4, 300, 100, 50),
         {QRectF(50, 600, 44, 50)},
         6,
         {},
         QRectF(0, 300, 100, 50),
         {vertical(0, 0, 932), vertical(50, 300, 650)}},
        {"zoom 2 halves the reach",
         QRectF(4, 300, 100, 50),
         {},
         Snapping::canvasThreshold(2),
         {},
         QRectF(4, 300, 100, 50),
         {}},
        {"zoom 0.5 doubles it",
         QRectF(10, 300, 100, 50),
         {},
         Snapping::canvasThreshold(0.5),
         {},
         QRectF(0, 300, 100, 50),
         {vertical(0, 0, 932)}},
        {"snapping off", QRectF(0, 0, 100, 50), {}, 0, {}, QRectF(0, 0, 100, 50), {}},
        {"resize: the moving corner snaps",
         QRectF(100, 100, 653, 200),
         {},
         6,
         rightBottom,
         QRectF(100, 100, 656, 200),
         {vertical(756, 0, 932)}},
        {"resize: one edge alone",
         QRectF(4, 100, 200, 50),
         {},
         6,
         Edges{true, false, false, false},
         QRectF(0, 100, 204, 50),
         {vertical(0, 0, 932)}},
        {"resize: edges that stay do not snap",
         QRectF(3, 3, 200, 50),
         {},
         6,
         rightBottom,
         QRectF(3, 3, 200, 50),
         {}},
        // x 129 would leave 29 points, less than the minimum width of 30.24.
        {"resize: never below the minimum size",
         QRectF(100, 100, 35, 50),
         {QRectF(129, 500, 50, 50)},
         6,
         rightBottom,
         QRectF(100, 100, 35, 50),
         {}},
        {"resize: a small region may keep its size",
         QRectF(1490, 100, 20, 50),
         {},
         6,
         rightBottom,
         QRectF(1490, 100, 22, 50),
         {vertical(1512, 0, 932)}},
    };
    for (const Case &c : cases) {
        // The helpers report failures at their own lines, so the case name is needed to tell which
        // entry failed.
        SCOPED_TRACE(c.name);
        const Scene scene{canvas, c.others, c.threshold};
        // The minimum size applies to resizing only. A region already narrower than 30.24 may
        // still snap if it does not shrink, as when 20 grows to 22.
        const Snapping::Result result =
            c.resize ? Snapping::snapResize(c.rect, *c.resize, minSize, scene)
                     : Snapping::snapMove(c.rect, scene);
        expectRect(result.rect, c.expected);
        expectGuides(result.guides, c.guides);
    }
}

TEST(Snapping, ThresholdIsSixScreenPoints)
{
    // The reach is 6 divided by the zoom, so it looks equally wide on screen at every zoom: 6 /
    // 0.75 = 8.
    EXPECT_DOUBLE_EQ(Snapping::canvasThreshold(1), 6);
    EXPECT_DOUBLE_EQ(Snapping::canvasThreshold(0.75), 8);
    EXPECT_DOUBLE_EQ(Snapping::canvasThreshold(3), 2);
    // A zoom that is not a positive finite number gives a reach of 0 and so no snapping, where a
    // plain division by 0 would make everything snap.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Snapping::canvasThreshold(bad), 0) << bad;
    }
}

TEST(Snapping, GuideLines)
{
    EXPECT_EQ(vertical(700, 100, 430).line(), QLineF(700, 100, 700, 430));
    EXPECT_EQ(horizontal(200, 50, 700).line(), QLineF(50, 200, 700, 200));
}

TEST(Snapping, ImpossibleInputStaysPut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rectangle is 4 from two canvas edges and would snap at a reach of 6, but a NaN reach
    // must match nothing.
    const Scene scene{canvas, {QRectF(nan, 0, 10, 10)}, nan};
    const Snapping::Result result = Snapping::snapMove(QRectF(4, 4, 10, 10), scene);
    expectRect(result.rect, QRectF(4, 4, 10, 10));
    EXPECT_TRUE(result.guides.isEmpty());
    // With a usable reach, a region made of NaN must not spoil the canvas lines: x still goes from
    // 4 to 0.
    const Scene wide{canvas, {QRectF(nan, nan, nan, nan)}, 6};
    expectRect(Snapping::snapMove(QRectF(4, 300, 10, 10), wide).rect, QRectF(0, 300, 10, 10));
}
