// Snapping and guides while regions are dragged on a shown canvas, the end of a drag, and the
// editing keys the canvas hands to its owner.
#include "ui/views/CanvasView.h"
#include "ui/views/CanvasViewDelegate.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends hand-made mouse, wheel and key events to a bare canvas in a shown window and checks where
// regions end up, which guides appear and what the delegate is told. Tests give regions in canvas
// points; region() turns them into fractions, inPoints() turns them back, and view() maps a point
// to where it currently lies in the widget. A drag is dragBy() followed by release(), with checks
// in between, since guides exist only while the drag lasts. Recorder stands in for the owner and
// keeps the reports in order, so a whole sequence can be compared at once.
constexpr double canvasW = PhotoTransform::canvasWidth;
constexpr double canvasH = PhotoTransform::canvasHeight;

// Records the calls the tests are about, in order, as short texts.
class Recorder : public CanvasViewDelegate
{
public:
    // Selection and zoom reports are ignored, so that they do not get mixed into the compared
    // sequence.
    void canvasDidSelect(CanvasView *, int) override {}
    void canvasDidChangeRegion(CanvasView *, int) override { ++changes; }
    void canvasDidChangeZoom(CanvasView *) override {}
    void canvasDidFinishRegionDrag(CanvasView *, int index) override
    {
        // Keeping the index in the text means one comparison covers which call came, for which
        // region and in which order.
        calls.push_back("finish(" + std::to_string(index) + ")");
    }
    void canvasNudge(CanvasView *, int dx, int dy) override
    {
        calls.push_back("nudge(" + std::to_string(dx) + "," + std::to_string(dy) + ")");
    }
    void canvasDeleteRequested(CanvasView *) override { calls.push_back("delete"); }
    void canvasDuplicateRequested(CanvasView *) override { calls.push_back("duplicate"); }

    int changes = 0;
    std::vector<std::string> calls;
};

// A region given in canvas points.
SkinRegion region(const QString &key, const QRectF &points, bool locked = false)
{
    SkinRegion r;
    r.key = key;
    r.title = key;
    // A region stores fractions of the canvas: a left edge at 100 points becomes 100 / 1512, about
    // 0.066.
    r.x = points.x() / canvasW;
    r.y = points.y() / canvasH;
    r.w = points.width() / canvasW;
    r.h = points.height() / canvasH;
    // Red is far from what looksLikeAGuide() accepts, so a region's own fill does not pass for a
    // guide.
    r.color = Qt::red;
    r.locked = locked;
    return r;
}

QRectF inPoints(const SkinRegion &r)
{
    // Undoes region(). The division and multiplication can leave rounding errors, which is why
    // positions are compared with a tolerance.
    return QRectF(r.x * canvasW, r.y * canvasH, r.w * canvasW, r.h * canvasH);
}

class CanvasSnapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The inner area is 1512 × 932: at zoom 1 one view point is one canvas point.
        m_window.resize(1560, 980);
        // A child of the window, which deletes it.
        m_canvas = new CanvasView(&m_window);
        m_canvas->setGeometry(0, 0, 1560, 980);
        m_canvas->setDelegate(&m_delegate);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        // A widget has the keyboard focus only while its window is active, and the canvas ignores
        // its editing keys without focus; so wait for the activation before setting it.
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_canvas->setFocus();
        ASSERT_TRUE(m_canvas->hasFocus());
    }

    // A canvas point in view coordinates.
    QPointF view(const QPointF &point) const
    {
        // Goes through the current canvas rectangle and therefore stays right after a zoom or pan.
        // With the canvas at (24, 24) and zoom 1, the point (756, 800) becomes (780, 824).
        const QRectF c = m_canvas->canvasRect();
        return c.topLeft() +
               QPointF(point.x() * c.width() / canvasW, point.y() * c.height() / canvasH);
    }

    void mouse(QEvent::Type type, const QPointF &point,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt's convention: a move names no button as its cause, and a release no longer counts the
        // released button among those held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, m_canvas->mapToGlobal(point), button, held, modifiers);
        QCoreApplication::sendEvent(m_canvas, &event);
    }

    // Presses at `from` and moves in `steps` equal steps by `by` (view points), not releasing.
    void dragBy(const QPointF &from, const QPointF &by, int steps = 4,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The press carries no modifier; the modifiers apply to the moves, where snapping is
        // decided.
        mouse(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= steps; ++i) {
            // Each position is worked out from the start rather than added to the previous one, so
            // the last step is exactly `from + by`.
            mouse(QEvent::MouseMove, from + by * (double(i) / steps), modifiers);
        }
    }

    // Releases where the pointer already is, so that the release adds no movement of its own.
    void release() { mouse(QEvent::MouseButtonRelease, m_canvas->lastPoint()); }

    QColor pixelAt(const QPointF &point) const
    {
        // Renders the widget at the time of the call, so the colour reflects the current guides.
        return m_canvas->grab().toImage().pixelColor(point.toPoint());
    }

    QWidget m_window;
    CanvasView *m_canvas = nullptr;
    Recorder m_delegate;
};

bool looksLikeAGuide(const QColor &colour)
{
    // Clearly green: bright enough and well above red. Pure red fails, and so does a light grey
    // such as (200, 200, 200), because 200 is not above 250.
    return colour.green() > 120 && colour.green() > colour.red() + 50;
}

TEST_F(CanvasSnapTest, AMoveNearTheCentreSnapsWithAGuideUntilReleaseUnlessCtrlIsHeld)
{
    struct Case
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        double left; // the region's left edge during the drag, in canvas points
        bool guide;
    };
    // Without snapping the left edge goes from 100 to 660 and the centre to 760. Snapping moves
    // the centre to 756, which puts the left edge at 756 - 100 = 656.
    const Case cases[] = {
        // The centre would land 4 points right of the canvas's centre line: it is brought onto it.
        {"plain", Qt::NoModifier, 656, true},
        {"ctrl", Qt::ControlModifier, 660, false},
    };
    for (const Case &c : cases) {
        m_canvas->setRegions({region("a", QRectF(100, 100, 200, 100))});
        m_canvas->setSelectedIndex(0);
        // On the centre line but far below the region, so that the pixel shows the guide and not
        // the region.
        const QPointF onGuide = view(QPointF(756, 800));
        dragBy(view(QPointF(200, 150)), QPointF(560, 0), 4, c.modifiers);

        EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), c.left, 1e-6) << c.name;
        // The pointer moves sideways only, and nothing near enough may pull the region up or down.
        EXPECT_NEAR(inPoints(m_canvas->regions()[0]).top(), 100, 1e-6) << c.name;
        if (c.guide) {
            ASSERT_EQ(m_canvas->guides().size(), 1) << c.name;
            const Snapping::Guide guide = m_canvas->guides().front();
            EXPECT_EQ(guide.orientation, Qt::Vertical) << c.name;
            EXPECT_DOUBLE_EQ(guide.position, 756) << c.name;
        } else {
            EXPECT_TRUE(m_canvas->guides().isEmpty()) << c.name;
        }
        EXPECT_EQ(looksLikeAGuide(pixelAt(onGuide)), c.guide) << c.name;

        release();
        // The guide goes with the release, while the snapped position stays, as the last check of
        // the loop confirms.
        EXPECT_TRUE(m_canvas->guides().isEmpty()) << c.name;
        EXPECT_FALSE(looksLikeAGuide(pixelAt(onGuide))) << c.name;
        EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), c.left, 1e-6) << c.name;
    }
}

TEST_F(CanvasSnapTest, CtrlPressedOrReleasedMidDragTakesEffectWithoutAMove)
{
    m_canvas->setRegions({region("a", QRectF(100, 100, 200, 100))});
    dragBy(view(QPointF(200, 150)), QPointF(560, 0));
    // Makes sure the drag is snapped to begin with; otherwise the key press would have nothing to
    // undo.
    ASSERT_NEAR(inPoints(m_canvas->regions()[0]).left(), 656, 1e-6);

    // No mouse event follows, so the canvas has to work out the region again from the last pointer
    // position: unsnapped it lies at 660.
    QTest::keyPress(m_canvas, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), 660, 1e-6);
    EXPECT_TRUE(m_canvas->guides().isEmpty());

    // Released with no modifier left, which brings back the snapped 656 and its guide.
    QTest::keyRelease(m_canvas, Qt::Key_Control, Qt::NoModifier);
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), 656, 1e-6);
    EXPECT_EQ(m_canvas->guides().size(), 1);
    release();
}

TEST_F(CanvasSnapTest, AResizedEdgeSnapsToAnotherRegionsEdgeAndLetsGoFurtherOn)
{
    m_canvas->setRegions(
        {region("a", QRectF(100, 100, 200, 100)), region("b", QRectF(400, 300, 200, 100))});
    m_canvas->setSelectedIndex(0);
    // The handle sits on the bottom-right corner; the right edge would end 3 points short of b.
    const QPointF handle = view(QPointF(300, 200));
    // Brings the right edge from 300 to 397, and the snap takes it on to b's left edge at 400.
    dragBy(handle, QPointF(97, 0));
    EXPECT_EQ(m_canvas->dragMode(), CanvasView::DragMode::Resize);
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).right(), 400, 1e-6);
    // A resize from this corner leaves the left edge alone, and snapping the right edge must
    // change the width, not shift the region.
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).topLeft().x(), 100, 1e-6);
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).bottom(), 200, 1e-6);
    ASSERT_EQ(m_canvas->guides().size(), 1);
    EXPECT_DOUBLE_EQ(m_canvas->guides().front().position, 400);

    // 7 points beyond b's edge the snap lets go: the edge follows the pointer, not the snap.
    mouse(QEvent::MouseMove, handle + QPointF(107, 0));
    // The distance counts from the press and not from the snapped edge: 300 + 107 = 407, where
    // adding the last 10 points to 400 would give 410.
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).right(), 407, 1e-6);
    EXPECT_TRUE(m_canvas->guides().isEmpty());
    release();
}

TEST_F(CanvasSnapTest, TheSnapDistanceIsSixScreenPointsAtEveryZoom)
{
    struct Case
    {
        double zoom;
        double screenDistance; // of the left edge from the canvas's centre line
        bool snaps;
    };
    // 5 and 8 lie on either side of the limit of six. On screen the distances are the same at each
    // zoom, but in canvas points 5 means 2.5 at zoom 2 and 10 at zoom 0.5.
    const Case cases[] = {
        {1, 5, true}, {1, 8, false}, {2, 5, true}, {2, 8, false}, {0.5, 5, true}, {0.5, 8, false},
    };
    for (const Case &c : cases) {
        // Clears the zoom and position left by the previous case before setting the new zoom.
        m_canvas->fitToWindow();
        m_canvas->setZoom(c.zoom);
        m_canvas->setRegions({region("a", QRectF(600, 400, 100, 100))});
        m_canvas->setSelectedIndex(0);
        const double pointsPerCanvasPoint = m_canvas->canvasRect().width() / canvasW;
        // 156 canvas points take the left edge from 600 to the centre line at 756; the rest is the
        // distance beyond it, already in screen points.
        dragBy(view(QPointF(650, 450)), QPointF(156 * pointsPerCanvasPoint + c.screenDistance, 0));
        // Without a snap the extra distance is converted back to canvas points: 8 screen points at
        // zoom 2 give 760, at zoom 0.5 they give 772.
        const double expected = c.snaps ? 756 : 756 + c.screenDistance / pointsPerCanvasPoint;
        EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), expected, 1e-6)
            << "zoom " << c.zoom << ", " << c.screenDistance << " points away";
        release();
    }
}

TEST_F(CanvasSnapTest, AZoomInTheMiddleOfAMoveKeepsTheRegionUnderThePointer)
{
    m_canvas->setRegions({region("a", QRectF(100, 100, 200, 100))});
    const QPointF from = view(QPointF(200, 150));
    dragBy(from, QPointF(100, 0), 2);
    const QPointF at = m_canvas->lastPoint();
    const double left = inPoints(m_canvas->regions()[0]).left();
    ASSERT_NEAR(left, 200, 1e-6);

    // An angle of 240 is two notches of an ordinary wheel. The left button is still down, as the
    // drag goes on during the zoom.
    QWheelEvent wheel(at, m_canvas->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::LeftButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_canvas, &wheel);
    // Without a real change of zoom the check below would pass for no reason.
    ASSERT_GT(m_canvas->zoom(), 1);
    // The pointer has not moved, but a view point is now worth fewer canvas points. A drag still
    // measured with the old scale would make the region jump here.
    mouse(QEvent::MouseMove, at);
    EXPECT_NEAR(inPoints(m_canvas->regions()[0]).left(), left, 1e-6);
    release();
}

TEST_F(CanvasSnapTest, TheEndOfADragIsReportedOnceAndNotForAClick)
{
    struct Case
    {
        const char *name;
        QRectF press; // canvas points: where the drag starts and how far it goes
        std::vector<std::string> calls;
    };
    // In order: a press without a move, a drag from the middle of a, one from its bottom-right
    // corner, one on the locked region, and one on empty canvas. Only the two that change a region
    // report an end.
    const Case cases[] = {
        {"click", QRectF(150, 150, 0, 0), {}},
        {"move", QRectF(150, 150, 40, 30), {"finish(0)"}},
        {"resize", QRectF(200, 200, 40, 30), {"finish(0)"}},
        {"locked region", QRectF(650, 450, 40, 30), {}},
        {"pan", QRectF(1000, 800, 40, 30), {}},
    };
    for (const Case &c : cases) {
        // Set again for each case, because the move and the resize leave a changed.
        m_canvas->setRegions({region("a", QRectF(100, 100, 100, 100)),
                              region("l", QRectF(600, 400, 100, 100), true)});
        m_canvas->setSelectedIndex(0);
        m_delegate.calls.clear();
        const QPointF from = view(c.press.topLeft());
        // A size of zero means a plain press without any move event.
        if (c.press.size().isNull()) {
            mouse(QEvent::MouseButtonPress, from);
        } else {
            dragBy(from, QPointF(c.press.width(), c.press.height()), 5);
        }
        EXPECT_TRUE(m_delegate.calls.empty()) << c.name << ": nothing before the release";
        release();
        EXPECT_EQ(m_delegate.calls, c.calls) << c.name;
    }

    // Two drags are two ends, and one that comes back where it began still ends.
    m_delegate.calls.clear();
    // The first drag takes a from 100 to 140, so its middle is at 190, where the second one
    // starts. That one goes 40 points away and back, and must still report its end.
    dragBy(view(QPointF(150, 150)), QPointF(40, 0));
    release();
    dragBy(view(QPointF(190, 150)), QPointF(40, 0), 2);
    mouse(QEvent::MouseMove, view(QPointF(190, 150)));
    release();
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"finish(0)", "finish(0)"}));
}

TEST_F(CanvasSnapTest, EditingKeysAskTheOwnerEvenForALockedRegion)
{
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *call;
    };
    // Shift turns a step of 1 into 10. The keypad flag must make no difference, since some
    // platforms set it for ordinary arrow keys too.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, "nudge(-1,0)"},
        {Qt::Key_Right, Qt::NoModifier, "nudge(1,0)"},
        {Qt::Key_Up, Qt::NoModifier, "nudge(0,-1)"},
        {Qt::Key_Down, Qt::NoModifier, "nudge(0,1)"},
        {Qt::Key_Left, Qt::ShiftModifier, "nudge(-10,0)"},
        {Qt::Key_Up, Qt::ShiftModifier, "nudge(0,-10)"},
        {Qt::Key_Right, Qt::KeypadModifier, "nudge(1,0)"},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::KeypadModifier, "nudge(0,10)"},
        {Qt::Key_Delete, Qt::NoModifier, "delete"},
        {Qt::Key_Backspace, Qt::NoModifier, "delete"},
        {Qt::Key_D, Qt::ControlModifier, "duplicate"},
    };
    const QList<SkinRegion> before = {region("a", QRectF(100, 100, 100, 100)),
                                      region("l", QRectF(600, 400, 100, 100), true)};
    // Index 1 is the locked region. The canvas passes the request on all the same; refusing it and
    // saying why is the controller's part.
    for (const int selected : {0, 1}) {
        for (const Case &c : cases) {
            m_canvas->setRegions(before);
            m_canvas->setSelectedIndex(selected);
            m_delegate.calls.clear();
            QTest::keyClick(m_canvas, c.key, c.modifiers);
            // Compares the whole list, so a second call for one key press would fail as well.
            EXPECT_EQ(m_delegate.calls, std::vector<std::string>{c.call})
                << "region " << selected << ", " << c.call;
            // The canvas itself moves nothing: the owner decides.
            EXPECT_EQ(m_canvas->regions(), before) << c.call;
        }
    }
}

TEST_F(CanvasSnapTest, EditingKeysNeedFocusAndASelectionAndLeaveOtherKeysAlone)
{
    m_canvas->setRegions({region("a", QRectF(100, 100, 100, 100))});

    // -1 stands for no selection. What these two keys might report is caught by the check for an
    // empty list further down, as the calls are not cleared in between.
    m_canvas->setSelectedIndex(-1);
    QTest::keyClick(m_canvas, Qt::Key_Left);
    QTest::keyClick(m_canvas, Qt::Key_Delete);

    m_canvas->setSelectedIndex(0);
    // Editing keys with a modifier missing, wrong or added; each has to be left for others to
    // handle.
    for (const auto &[key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_D, Qt::NoModifier},
             {Qt::Key_Left, Qt::ControlModifier},
             {Qt::Key_Delete, Qt::ShiftModifier},
             {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier}}) {
        // Built by hand, because a key click does not tell whether the event was accepted.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Events start out accepted, so the flag is cleared first: if it is set afterwards, a
        // receiver took the key.
        event.setAccepted(false);
        QCoreApplication::sendEvent(m_canvas, &event);
        EXPECT_FALSE(event.isAccepted()) << int(key) << " " << int(modifiers);
    }

    m_canvas->clearFocus();
    QTest::keyClick(m_canvas, Qt::Key_Left);
    EXPECT_TRUE(m_delegate.calls.empty());

    // The space bar still pans.
    m_canvas->setFocus();
    // Press and release are sent apart, so the held state can be seen in between.
    QTest::keyPress(m_canvas, Qt::Key_Space);
    EXPECT_TRUE(m_canvas->spaceHeld());
    QTest::keyRelease(m_canvas, Qt::Key_Space);
    EXPECT_FALSE(m_canvas->spaceHeld());
}

TEST_F(CanvasSnapTest, AWindowShortcutDoesNotTakeTheCanvasKeys)
{
    QAction duplicate;
    duplicate.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QAction remove;
    remove.setShortcut(QKeySequence(Qt::Key_Delete));
    // A shortcut of this kind works once its action belongs to a widget in the active window.
    m_window.addAction(&duplicate);
    m_window.addAction(&remove);
    QSignalSpy duplicated(&duplicate, &QAction::triggered);
    QSignalSpy removed(&remove, &QAction::triggered);
    m_canvas->setRegions({region("a", QRectF(100, 100, 100, 100))});

    m_canvas->setSelectedIndex(0);
    QTest::keyClick(m_canvas, Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(m_canvas, Qt::Key_Delete);
    // Qt offers a key to the focused widget before it triggers a shortcut, and a widget that
    // claims it gets it as a normal key press. The canvas does so while a region is selected.
    EXPECT_EQ(m_delegate.calls, (std::vector<std::string>{"duplicate", "delete"}));
    EXPECT_EQ(duplicated.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    // Without a selection the keys are the window's again.
    m_canvas->setSelectedIndex(-1);
    QTest::keyClick(m_canvas, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(duplicated.count(), 1);
}

} // namespace
