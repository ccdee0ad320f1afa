#include "CanvasTestSupport.h"
#include "ColorMatch.h"

#include "export/RegionArtwork.h"
#include "ui/views/Theme.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Call = RecordingDelegate::Call;

SkinRegion region(const QString &key, double x, double y, double w, double h,
                  QColor color = QColor(0x0A, 0x84, 0xFF))
{
    SkinRegion r;
    r.key = key;
    r.title = key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.opacity = 0.5;
    r.color = color;
    return r;
}

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A canvas whose inner area is exactly 1512 × 932, so at zoom 1 one canvas unit is one point
// and the canvas sits at (24, 24).
class CanvasViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_canvas.resize(1512 + 48, 932 + 48);
        m_canvas.setDelegate(&m_delegate);
    }

    // View point of a canvas fraction.
    QPointF at(double fx, double fy) const
    {
        const QRectF c = m_canvas.canvasRect();
        return QPointF(c.left() + fx * c.width(), c.top() + fy * c.height());
    }

    QImage grab() { return m_canvas.grab().toImage(); }

    CanvasView m_canvas;
    RecordingDelegate m_delegate;
};

TEST_F(CanvasViewTest, GeometryFollowsTheViewSize)
{
    EXPECT_EQ(m_canvas.canvasRect(), QRectF(24, 24, 1512, 932));
    const SkinRegion r = region("a", 0.25, 0.5, 0.1, 0.2);
    EXPECT_EQ(m_canvas.rect(r), QRectF(24 + 378, 24 + 466, 151.2, 186.4));
    EXPECT_EQ(m_canvas.handleRect(r), QRectF(24 + 378 + 151.2 - 6, 24 + 466 + 186.4 - 6, 12, 12));

    // Twice as wide as needed: fitted by height and centred horizontally.
    m_canvas.resize(2 * 1512 + 48, 932 + 48);
    EXPECT_EQ(m_canvas.canvasRect(), QRectF(24 + 756, 24, 1512, 932));
}

TEST_F(CanvasViewTest, TinyViewUsesTheInnerAreaAndIgnoresZoomAndPan)
{
    m_canvas.resize(80, 80); // inner area 32 × 32, not above 40
    const QRectF inner(24, 24, 32, 32);
    EXPECT_EQ(m_canvas.canvasRect(), inner);

    m_canvas.setZoom(2);
    Input::drag(&m_canvas, QPointF(2, 2), QPointF(60, 70)); // outside every region
    EXPECT_EQ(m_canvas.canvasRect(), inner);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(0, 0));
}

TEST_F(CanvasViewTest, SetZoomClampsAndIgnoresTinyChanges)
{
    struct Case
    {
        double start, requested, expected;
        bool reported;
    };
    const Case cases[] = {
        {1, 5, 4, true},           {1, 0.1, 0.25, true},      {1, 1.0005, 1, false},
        {1, 0.9995, 1, false},     {1, 1.0006, 1.0006, true}, {4, 8, 4, false},
        {0.25, 0.01, 0.25, false},
    };
    for (const Case &c : cases) {
        m_canvas.fitToWindow();
        m_canvas.setZoom(c.start);
        m_delegate.calls.clear();
        m_canvas.setZoom(c.requested);
        EXPECT_DOUBLE_EQ(m_canvas.zoom(), c.expected) << c.start << " -> " << c.requested;
        EXPECT_EQ(m_delegate.count(Call::ChangeZoom), c.reported ? 1 : 0)
            << c.start << " -> " << c.requested;
    }
}

TEST_F(CanvasViewTest, WheelAndPinchZoomAboutThePointer)
{
    struct Case
    {
        const char *name;
        void (*send)(QWidget *, const QPointF &);
        double factor;
    };
    const Case cases[] = {
        {"one wheel notch up", [](QWidget *w, const QPointF &p) { Input::wheelNotches(w, p, 120); },
         std::pow(1.6, 1.0 / 6)},
        {"one wheel notch down",
         [](QWidget *w, const QPointF &p) { Input::wheelNotches(w, p, -120); },
         std::pow(1.6, -1.0 / 6)},
        {"trackpad 90 pixels", [](QWidget *w, const QPointF &p) { Input::wheelPixels(w, p, 90); },
         1.6},
        {"trackpad -45 pixels", [](QWidget *w, const QPointF &p) { Input::wheelPixels(w, p, -45); },
         std::pow(1.6, -0.5)},
        {"pinch +0.5", [](QWidget *w, const QPointF &p) { Input::pinch(w, p, 0.5); }, 1.5},
        {"pinch -0.2", [](QWidget *w, const QPointF &p) { Input::pinch(w, p, -0.2); }, 0.8},
    };
    for (const Case &c : cases) {
        m_canvas.fitToWindow();
        m_delegate.calls.clear();
        const QPointF pointer = at(0.3, 0.7);
        c.send(&m_canvas, pointer);
        EXPECT_NEAR(m_canvas.zoom(), c.factor, 1e-9) << c.name;
        // The canvas point under the pointer is still (0.3, 0.7).
        const QPointF under = at(0.3, 0.7);
        EXPECT_NEAR(under.x(), pointer.x(), 1e-6) << c.name;
        EXPECT_NEAR(under.y(), pointer.y(), 1e-6) << c.name;
        EXPECT_EQ(m_delegate.calls, (std::vector<Call>{{Call::ChangeZoom, -1}})) << c.name;
    }
}

TEST_F(CanvasViewTest, ScrollingNeverPansAndIgnoresHorizontalDeltas)
{
    QWheelEvent sideways(at(0.5, 0.5), QPointF(), QPoint(40, 0), QPoint(80, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::ScrollUpdate, false);
    QCoreApplication::sendEvent(&m_canvas, &sideways);
    EXPECT_EQ(m_canvas.zoom(), 1);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(0, 0));
    EXPECT_TRUE(m_delegate.calls.empty());
}

TEST_F(CanvasViewTest, PanIsClampedSoFortyPointsStayInside)
{
    // At zoom 1 canvas and inner area are both 1512 × 932: the limit is (1512+1512)/2 - 40.
    m_canvas.setRegions({});
    Input::drag(&m_canvas, at(0.5, 0.5), at(0.5, 0.5) + QPointF(5000, -5000), 3);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(1472, -892));
    const QRectF c = m_canvas.canvasRect();
    EXPECT_DOUBLE_EQ(c.left(), 24 + 1512 - 40);
    EXPECT_DOUBLE_EQ(c.bottom(), 24 + 40);

    // Zooming out at a far corner is clamped as well.
    m_canvas.setZoom(0.25, QPointF(0, 0));
    const double limitX = (1512 * 0.25 + 1512) / 2 - 40;
    const double limitY = (932 * 0.25 + 932) / 2 - 40;
    EXPECT_LE(std::abs(m_canvas.panOffset().x()), limitX + 1e-9);
    EXPECT_LE(std::abs(m_canvas.panOffset().y()), limitY + 1e-9);

    m_delegate.calls.clear();
    m_canvas.fitToWindow();
    EXPECT_EQ(m_canvas.zoom(), 1);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(0, 0));
    EXPECT_EQ(m_delegate.calls, (std::vector<Call>{{Call::ChangeZoom, -1}}));
}

TEST_F(CanvasViewTest, SelectedHandleWinsOverABodyDrawnAboveIt)
{
    // Region 1 is drawn above region 0 and covers region 0's bottom-right corner.
    m_canvas.setRegions(
        {region("below", 0.1, 0.1, 0.2, 0.2), region("above", 0.25, 0.25, 0.3, 0.3)});
    m_canvas.setSelectedIndex(0);
    Input::press(&m_canvas, at(0.3, 0.3) + QPointF(4, 4)); // inside the grown 24 × 24 hit area
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Resize);
    EXPECT_EQ(m_canvas.dragIndex(), 0);
    EXPECT_TRUE(m_delegate.calls.empty()); // already selected
    Input::release(&m_canvas, at(0.3, 0.3));

    // A body click elsewhere on the upper region selects it for moving.
    Input::press(&m_canvas, at(0.4, 0.4));
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Move);
    EXPECT_EQ(m_canvas.selectedIndex(), 1);
    EXPECT_EQ(m_delegate.calls, (std::vector<Call>{{Call::Select, 1}}));
    Input::release(&m_canvas, at(0.4, 0.4));
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::None);
    EXPECT_EQ(m_canvas.dragIndex(), -1);
}

TEST_F(CanvasViewTest, AnUnselectedHandleSelectsItsRegionForResizing)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.2, 0.2), region("b", 0.5, 0.5, 0.2, 0.2)});
    m_canvas.setSelectedIndex(1);
    Input::press(&m_canvas, at(0.3, 0.3) + QPointF(-5, 5));
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Resize);
    EXPECT_EQ(m_canvas.selectedIndex(), 0);
    EXPECT_EQ(m_delegate.calls, (std::vector<Call>{{Call::Select, 0}}));
}

TEST_F(CanvasViewTest, LockedRegionIsSelectableButNeverMovedOrResized)
{
    SkinRegion locked = region("locked", 0.2, 0.2, 0.3, 0.3);
    locked.locked = true;
    m_canvas.setRegions({region("other", 0.7, 0.7, 0.1, 0.1), locked});
    m_canvas.setSelectedIndex(0);

    Input::drag(&m_canvas, at(0.3, 0.3), at(0.6, 0.6), 4);
    EXPECT_EQ(m_canvas.selectedIndex(), 1);
    EXPECT_EQ(m_delegate.calls, (std::vector<Call>{{Call::Select, 1}}));
    EXPECT_EQ(m_canvas.regions()[1], locked);

    // Its handle is not hit: a press just outside its corner is an empty-area pan.
    m_delegate.calls.clear();
    Input::press(&m_canvas, at(0.5, 0.5) + QPointF(4, 4));
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Pan);
    Input::move(&m_canvas, at(0.5, 0.5) + QPointF(30, 30));
    Input::release(&m_canvas, at(0.5, 0.5) + QPointF(30, 30));
    EXPECT_EQ(m_canvas.regions()[1], locked);
    EXPECT_TRUE(m_delegate.calls.empty());
}

TEST_F(CanvasViewTest, EmptyClickPansAndKeepsTheSelection)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.1, 0.1)});
    m_canvas.setSelectedIndex(0);
    Input::drag(&m_canvas, at(0.6, 0.6), at(0.6, 0.6) + QPointF(-30, 12), 2);
    EXPECT_EQ(m_canvas.selectedIndex(), 0);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(-30, 12));
    EXPECT_TRUE(m_delegate.calls.empty());
}

TEST_F(CanvasViewTest, MovingAndResizingAreClampedToTheCanvas)
{
    struct Case
    {
        const char *name;
        SkinRegion start;
        QPointF grab;  // canvas fraction pressed
        QPointF delta; // canvas fractions dragged
        double x, y, w, h;
    };
    const SkinRegion r = region("r", 0.4, 0.4, 0.2, 0.1);
    const SkinRegion nearEdge = region("e", 0.99, 0.5, 0.01, 0.2);
    const Case cases[] = {
        {"move", r, {0.45, 0.45}, {0.1, -0.2}, 0.5, 0.2, 0.2, 0.1},
        {"move past bottom right", r, {0.45, 0.45}, {2, 2}, 0.8, 0.9, 0.2, 0.1},
        {"move past top left", r, {0.45, 0.45}, {-2, -2}, 0, 0, 0.2, 0.1},
        {"resize", r, {0.6, 0.5}, {0.1, 0.2}, 0.4, 0.4, 0.3, 0.3},
        {"resize past the edges", r, {0.6, 0.5}, {2, 2}, 0.4, 0.4, 0.6, 0.6},
        {"resize below the minimum", r, {0.6, 0.5}, {-1, -1}, 0.4, 0.4, 0.02, 0.02},
        {"resize at the edge", nearEdge, {1.0, 0.7}, {-0.5, 0}, 0.99, 0.5, 0.01, 0.2},
    };
    for (const Case &c : cases) {
        m_canvas.setRegions({c.start});
        m_canvas.setSelectedIndex(0);
        m_delegate.calls.clear();
        const QPointF from = at(c.grab.x(), c.grab.y());
        const QPointF to = at(c.grab.x() + c.delta.x(), c.grab.y() + c.delta.y());
        Input::drag(&m_canvas, from, to, 3);
        const SkinRegion &got = m_canvas.regions()[0];
        EXPECT_NEAR(got.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(got.y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(got.w, c.w, 1e-9) << c.name;
        EXPECT_NEAR(got.h, c.h, 1e-9) << c.name;
        // One report per drag event, nothing else.
        EXPECT_EQ(m_delegate.calls, std::vector<Call>(3, Call{Call::ChangeRegion, 0})) << c.name;
    }
}

TEST_F(CanvasViewTest, NotEditableTurnsEveryLeftDragIntoAPan)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.5, 0.5)});
    m_canvas.setSelectedIndex(-1);
    m_canvas.setEditable(false);
    Input::drag(&m_canvas, at(0.3, 0.3), at(0.3, 0.3) + QPointF(10, 20));
    EXPECT_EQ(m_canvas.panOffset(), QPointF(10, 20));
    EXPECT_EQ(m_canvas.selectedIndex(), -1);
    EXPECT_EQ(m_canvas.regions()[0].x, 0.1);
    EXPECT_TRUE(m_delegate.calls.empty());
}

TEST_F(CanvasViewTest, SpaceBarPansWithTheOpenHand)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.5, 0.5)});
    m_canvas.setSelectedIndex(-1);
    EXPECT_TRUE(Input::key(&m_canvas, QEvent::KeyPress, Qt::Key_Space));
    EXPECT_TRUE(m_canvas.spaceHeld());
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::OpenHandCursor);

    Input::press(&m_canvas, at(0.3, 0.3));
    Input::move(&m_canvas, at(0.3, 0.3) + QPointF(15, 5));
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Pan);
    EXPECT_EQ(m_canvas.panOffset(), QPointF(15, 5));
    EXPECT_EQ(m_canvas.selectedIndex(), -1);

    // A repeated release of a held key changes nothing; the real release ends the pan.
    EXPECT_TRUE(Input::key(&m_canvas, QEvent::KeyRelease, Qt::Key_Space, true));
    EXPECT_TRUE(m_canvas.spaceHeld());
    EXPECT_TRUE(Input::key(&m_canvas, QEvent::KeyRelease, Qt::Key_Space));
    EXPECT_FALSE(m_canvas.spaceHeld());
    EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::None);
    EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    Input::move(&m_canvas, at(0.3, 0.3) + QPointF(50, 50));
    EXPECT_EQ(m_canvas.panOffset(), QPointF(15, 5));
    Input::release(&m_canvas, at(0.3, 0.3) + QPointF(50, 50));

    // Other keys go on to the parent.
    EXPECT_FALSE(Input::key(&m_canvas, QEvent::KeyPress, Qt::Key_A));
}

TEST_F(CanvasViewTest, RightAndMiddleButtonsPanWithTheClosedHand)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.8, 0.8)});
    m_canvas.setSelectedIndex(-1);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        m_canvas.fitToWindow();
        const QPointF start = at(0.5, 0.5); // on the region: buttons pan regardless
        Input::press(&m_canvas, start, button);
        EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::Pan);
        EXPECT_EQ(m_canvas.cursor().shape(), Qt::ClosedHandCursor);
        Input::move(&m_canvas, start + QPointF(-7, 9), button);
        Input::release(&m_canvas, start + QPointF(-7, 9), button);
        EXPECT_EQ(m_canvas.panOffset(), QPointF(-7, 9));
        EXPECT_EQ(m_canvas.dragMode(), CanvasView::DragMode::None);
        EXPECT_EQ(m_canvas.cursor().shape(), Qt::ArrowCursor);
    }
    EXPECT_EQ(m_canvas.selectedIndex(), -1);
    EXPECT_EQ(m_delegate.count(Call::Select), 0);
}

TEST_F(CanvasViewTest, ADestroyedQObjectDelegateIsNoLongerCalled)
{
    class ObjectDelegate : public QObject, public RecordingDelegate
    {
    };
    auto owned = std::make_unique<ObjectDelegate>();
    m_canvas.setDelegate(owned.get());
    EXPECT_EQ(m_canvas.delegate(), owned.get());
    owned.reset();
    EXPECT_EQ(m_canvas.delegate(), nullptr);
    m_canvas.setZoom(2); // would crash on a dangling delegate
    EXPECT_EQ(m_canvas.zoom(), 2);
}

TEST_F(CanvasViewTest, PhotoIsRenderedOncePerKey)
{
    m_canvas.setRegions({region("a", 0.1, 0.1, 0.2, 0.2)});
    const QImage photo = solid(300, 200, QColor(200, 30, 30));
    m_canvas.setPhoto(photo);
    EXPECT_EQ(m_canvas.photoVersion(), 1);
    QImage shot = grab();
    const QImage first = m_canvas.cachedPreview();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.width(), 1512); // at the backing scale of 1
    EXPECT_EQ(shot.pixelColor(at(0.6, 0.6).toPoint()), QColor(200, 30, 30));

    // The same picture again, repaints and a region drag reuse the rendering.
    m_canvas.setPhoto(photo);
    EXPECT_EQ(m_canvas.photoVersion(), 1);
    Input::drag(&m_canvas, at(0.15, 0.15), at(0.25, 0.2), 2);
    shot = grab();
    EXPECT_EQ(m_canvas.cachedPreview().cacheKey(), first.cacheKey());

    // A new transform, a zoom or another picture render anew.
    const QString firstKey = m_canvas.cacheKey();
    m_canvas.setTransform(PhotoTransform{1.5, 0, 0});
    grab();
    EXPECT_NE(m_canvas.cacheKey(), firstKey);
    m_canvas.setZoom(0.5);
    grab();
    EXPECT_EQ(m_canvas.cachedPreview().width(), 756);
    m_canvas.setPhoto(solid(300, 200, Qt::green));
    EXPECT_EQ(m_canvas.photoVersion(), 2);
    m_canvas.setPhoto(QImage());
    EXPECT_EQ(m_canvas.photoVersion(), 3);
}

TEST_F(CanvasViewTest, RegionsAreDrawnWithOutlinesHandlesAndPictures)
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath("own.png");
    ASSERT_TRUE(solid(40, 40, QColor(0, 200, 0)).save(picturePath));

    SkinRegion selected = region("sel", 0.1, 0.1, 0.2, 0.2, QColor(255, 0, 0));
    SkinRegion plain = region("plain", 0.5, 0.1, 0.2, 0.2, QColor(0, 0, 255));
    SkinRegion locked = region("locked", 0.1, 0.5, 0.2, 0.2, QColor(255, 0, 0));
    locked.locked = true;
    SkinRegion circle = region("circle", 0.5, 0.5, 0.2, 0.3, QColor(255, 0, 0));
    circle.isCircle = true;
    circle.imagePath = picturePath;
    m_canvas.setRegions({selected, plain, locked, circle});
    m_canvas.setSelectedIndex(0);
    const QImage shot = grab();

    const auto pixel = [&](const QPointF &p) { return shot.pixelColor(p.toPoint()); };
    // The selected region's 2.5-point outline is white; the others are in their own tint.
    EXPECT_EQ(pixel(m_canvas.rect(selected).topLeft() + QPointF(0, 60)), QColor(Qt::white));
    const QColor plainEdge = pixel(m_canvas.rect(plain).topLeft() + QPointF(0, 60));
    EXPECT_NE(plainEdge, QColor(Qt::white));
    EXPECT_GT(plainEdge.blue(), plainEdge.red());
    // Unlocked regions have a white handle; the locked one has none.
    EXPECT_EQ(pixel(m_canvas.handleRect(plain).center() + QPointF(-2, -2)), QColor(Qt::white));
    EXPECT_NE(pixel(m_canvas.handleRect(locked).center() + QPointF(-2, -2)), QColor(Qt::white));
    // The circle's own picture fills the ellipse and leaves the rectangle's corners empty.
    const QRectF circleRect = m_canvas.rect(circle);
    EXPECT_GT(pixel(circleRect.center()).green(), 150);
    EXPECT_LT(pixel(circleRect.topLeft() + QPointF(8, 30)).green(), 60);

    // Not editable: faint fills, thin translucent outlines and no handles.
    m_canvas.setEditable(false);
    const QImage faint = m_canvas.grab().toImage();
    EXPECT_NE(faint.pixelColor(m_canvas.rect(selected).topLeft().toPoint() + QPoint(0, 60)),
              QColor(Qt::white));
    EXPECT_NE(faint.pixelColor(m_canvas.handleRect(plain).center().toPoint() + QPoint(-2, -2)),
              QColor(Qt::white));
}

TEST_F(CanvasViewTest, LibraryPictureFillsItsBandAndHidesTheHint)
{
    m_canvas.setRegions({});
    const QPointF middle = at(0.5, 0.5);
    const QImage before = grab();
    // Without photo or library picture the hint box darkens the middle of the canvas.
    EXPECT_LT(before.pixelColor(middle.toPoint() + QPoint(0, -14)).red(), 20);

    m_canvas.setLibraryImage(solid(100, 50, QColor(250, 200, 0)));
    m_canvas.setLibraryTop(0.6);
    const QImage shot = grab();
    EXPECT_EQ(shot.pixelColor(at(0.5, 0.7).toPoint()), QColor(250, 200, 0));
    EXPECT_EQ(shot.pixelColor(at(0.02, 0.98).toPoint()), QColor(250, 200, 0));
    // Above the band: the empty canvas grey, and no hint.
    EXPECT_TRUE(sameColor(shot.pixelColor(at(0.5, 0.5).toPoint()), QColor(33, 33, 33)));
}

// Paints after every event, as the screen would be.
void dragPainting(CanvasView &canvas, const QPointF &from, const QPointF &to, int steps,
                  Qt::MouseButton button = Qt::LeftButton)
{
    Input::press(&canvas, from, button);
    canvas.grab();
    for (int i = 1; i <= steps; ++i) {
        Input::move(&canvas, from + (to - from) * (double(i) / steps), button);
        canvas.grab();
    }
    Input::release(&canvas, to, button);
}

// A view point of a canvas fraction.
QPointF pointAt(const CanvasView &canvas, double fx, double fy)
{
    const QRectF c = canvas.canvasRect();
    return QPointF(c.left() + fx * c.width(), c.top() + fy * c.height());
}

TEST_F(CanvasViewTest, PartialRedrawsLeaveTheSameImageAsAFreshDrawing)
{
    // Overlapping regions, one too small for its label, a circle with a picture, a photo: a
    // drag across the others, a resize, a click selection and an edit made by the owner must
    // leave no stale pixels behind, whether the regions' sprites are all kept, only some (the
    // middle budget holds the widest region's or the next two) or none.
    QTemporaryDir dir;
    const QString picturePath = dir.filePath("own.png");
    ASSERT_TRUE(solid(60, 30, QColor(0, 160, 90)).save(picturePath));
    SkinRegion circle = region("circle", 0.55, 0.2, 0.25, 0.35, QColor(255, 159, 10));
    circle.isCircle = true;
    circle.imagePath = picturePath;
    const QList<SkinRegion> regions = {region("wide", 0.05, 0.1, 0.6, 0.3),
                                       region("tiny", 0.3, 0.5, 0.01, 0.01, QColor(48, 209, 88)),
                                       circle,
                                       region("top", 0.1, 0.6, 0.3, 0.3, QColor(191, 90, 242))};
    QImage photo(64, 40, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixelColor(x, y, QColor(x * 4, y * 6, 128));
        }
    }
    const QImage library = solid(50, 20, QColor(40, 60, 200));

    for (const qsizetype budget :
         {CanvasView::defaultSpriteBudget, qsizetype(1200000), qsizetype(0)}) {
        CanvasView canvas;
        canvas.resize(m_canvas.size());
        canvas.setSpriteBudget(budget);
        canvas.setPhoto(photo);
        canvas.setRegions(regions);
        canvas.setSelectedIndex(0);
        canvas.grab();
        const auto at = [&](double fx, double fy) { return pointAt(canvas, fx, fy); };

        dragPainting(canvas, at(0.2, 0.7), at(0.62, 0.33), 7);   // "top" across the others
        dragPainting(canvas, at(0.65, 0.4), at(0.5, 0.45), 3);   // resize "wide"
        dragPainting(canvas, at(0.31, 0.51), at(0.31, 0.51), 0); // select "tiny"
        QList<SkinRegion> edited = canvas.regions();
        edited[2].color = QColor(10, 132, 255);
        edited[2].locked = true;
        canvas.setRegions(edited);
        canvas.grab();
        canvas.setSelectedIndex(2);
        canvas.grab();
        EXPECT_LE(canvas.cachedPictureBytes(), budget) << "budget " << budget;
        canvas.setLibraryImage(library);
        canvas.grab();
        canvas.setLibraryScale(1.4);
        canvas.setLibraryOffsetY(0.2);
        canvas.grab();
        canvas.setLibraryTop(0.8);
        const QImage incremental = canvas.grab().toImage();

        CanvasView fresh;
        fresh.resize(canvas.size());
        fresh.setPhoto(photo);
        fresh.setRegions(canvas.regions());
        fresh.setSelectedIndex(2);
        fresh.setLibraryImage(library);
        fresh.setLibraryScale(1.4);
        fresh.setLibraryOffsetY(0.2);
        fresh.setLibraryTop(0.8);
        EXPECT_EQ(incremental, fresh.grab().toImage()) << "budget " << budget;
    }
}

TEST_F(CanvasViewTest, ZoomedInRegionsBeyondTheViewAreDrawnOnlyAsFarAsTheyAreSeen)
{
    // At zoom 4 a full-width band and a large circle, both with pictures, reach far beyond the
    // view; a small region with a picture lies inside it.
    QTemporaryDir dir;
    const QString greenBlue = dir.filePath("green-blue.png");
    const QString red = dir.filePath("red.png");
    QImage halves = solid(64, 16, QColor(0, 200, 0)); // green, blue on the right half
    for (int y = 0; y < 16; ++y) {
        for (int x = 32; x < 64; ++x) {
            halves.setPixelColor(x, y, QColor(0, 0, 220));
        }
    }
    ASSERT_TRUE(halves.save(greenBlue));
    ASSERT_TRUE(solid(32, 32, QColor(220, 0, 0)).save(red));
    SkinRegion band = region("band", 0, 0.3, 1, 0.5, QColor(10, 132, 255));
    band.imagePath = greenBlue;
    SkinRegion circle = region("circle", 0.4, 0.35, 0.5, 0.6, QColor(255, 159, 10));
    circle.isCircle = true;
    circle.imagePath = red;
    SkinRegion small = region("small", 0.46, 0.4, 0.02, 0.02, QColor(191, 90, 242));
    small.imagePath = red;
    QImage photo(64, 40, QImage::Format_ARGB32_Premultiplied);
    photo.fill(QColor(90, 90, 90));
    RegionArtwork::clearCachesForTesting();

    const QList<SkinRegion> regions = {band, circle, small};
    const QPointF anchor = at(0.47, 0.41);
    const auto zoomedCanvas = [&](CanvasView &canvas) {
        canvas.resize(m_canvas.size());
        canvas.setPhoto(photo);
        canvas.setRegions(regions);
        canvas.setSelectedIndex(2);
        canvas.setLibraryImage(solid(50, 20, QColor(40, 60, 200)));
        canvas.grab(); // fitted first, as the user sees it before zooming in
        canvas.setZoom(CanvasView::zoomMax, anchor);
    };
    CanvasView canvas;
    zoomedCanvas(canvas);
    const QImage shot = canvas.grab().toImage();
    const auto canvasPoint = [&](double fx, double fy) {
        return pointAt(canvas, fx, fy).toPoint();
    };
    ASSERT_TRUE(QRectF(canvas.QWidget::rect()).contains(canvas.decorationBounds(small)));
    ASSERT_FALSE(QRectF(canvas.QWidget::rect()).contains(canvas.decorationBounds(band)));

    // The pictures show where the regions are seen; the circle's corner stays clear of its own.
    const QRectF circleRect = canvas.rect(circle);
    const QPoint inCircle = (circleRect.center() + canvas.rect(small).center()).toPoint() / 2;
    const QPoint circleCorner =
        (circleRect.topLeft() + QPointF(20, 60)).toPoint(); // below the label
    const QPoint bandOnly(int(circleRect.left()) - 40, 60);
    ASSERT_TRUE(canvas.rect(band).contains(QPointF(bandOnly)));
    EXPECT_GT(shot.pixelColor(inCircle).red(), 150);
    EXPECT_GT(shot.pixelColor(bandOnly).green(), 150);
    // The band's picture is centred on the canvas: its seam is at the canvas's middle.
    EXPECT_GT(shot.pixelColor(canvasPoint(0.49, 0.32)).green(), 150);
    EXPECT_GT(shot.pixelColor(canvasPoint(0.51, 0.32)).blue(), 150);
    EXPECT_GT(shot.pixelColor(circleCorner).green(), 150);
    EXPECT_LT(shot.pixelColor(circleCorner).red(), 100);

    // What is kept is what is seen, not the regions' on-screen size (the band alone would be
    // 6048 × 1882 pixels): the seen parts of two pictures, each at most the view, and the small
    // region's sprite; nothing of the library band, which is out of sight.
    const qsizetype viewBytes = shot.sizeInBytes();
    EXPECT_LE(canvas.cachedPictureBytes(), 2 * viewBytes + viewBytes / 10);
    EXPECT_LE(RegionArtwork::layerCacheBytes(), viewBytes);

    // Dragging the small region across the others and panning leave what a fresh drawing does.
    const QPointF from = canvas.rect(small).center();
    dragPainting(canvas, from, from + QPointF(-260, 140), 6);
    dragPainting(canvas, QPointF(200, 200), QPointF(150, 230), 3, Qt::RightButton);
    const QImage incremental = canvas.grab().toImage();
    CanvasView fresh;
    zoomedCanvas(fresh);
    fresh.setRegions(canvas.regions());
    Input::drag(&fresh, QPointF(200, 200), QPointF(150, 230), 3, Qt::RightButton);
    EXPECT_EQ(incremental, fresh.grab().toImage());
}

} // namespace
