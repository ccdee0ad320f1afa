/*
 * Renders the preview view into images and checks single pixels, then checks the window built
 * around it. The fixture tests put a snapshot (photo, regions, opacity, transform) into the view,
 * grab it and compare chosen points with the mock base or with fixed colours. Most of those points
 * are fractions of the 1512 × 932 design size, so a test that resizes the view has to choose its
 * points anew. The window tests mainly go through the status text, signals, the check box and
 * window states; only the guides are judged by pixels again.
 */
#include "ui/views/PreviewView.h"
#include "ui/views/PreviewWindow.h"

#include "ColorMatch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Position and size are fractions of the canvas, not pixels: x = 0.5 lands at 756 in a view 1512
// wide. All regions made here share the key "r", so a test that needs to tell them apart by key
// must set its own.
SkinRegion region(double x, double y, double w, double h, double opacity = 1)
{
    SkinRegion r;
    r.key = QStringLiteral("r");
    r.title = r.key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.opacity = opacity;
    r.color = Qt::blue;
    return r;
}

// 8-bit channels of a colour given as fractions.
QColor rgb(double r, double g, double b)
{
    // A channel such as 0.09 × 255 = 22.95 may read back as 22 or 23, which the tolerance in
    // sameColor absorbs.
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// A view of exactly the design size, so one view point is one design pixel. It never finds a
// preview_base.png unless a test puts one in its folder.
class PreviewViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The size has to be set before any grab, since the tests index the grabbed image with
        // design coordinates.
        m_view.resize(1512, 932);
        m_view.setBaseSearchDirs({m_dir.path()});
    }

    // Paints the view synchronously, so no event loop or visible window is needed. Image pixels
    // equal view points only at a device pixel ratio of 1, which the probe coordinates rely on.
    QImage grab() { return m_view.grab().toImage(); }

    void show(const PreviewSnapshot &snapshot) { m_view.setSnapshot(snapshot); }

    // Declared before the view, so it is destroyed after it and the search folder exists for the
    // view's whole life.
    QTemporaryDir m_dir;
    PreviewView m_view;
};

TEST_F(PreviewViewTest, MockBaseDrawsTheSeratoWindow)
{
    const QImage base = PreviewView::mockBase();
    ASSERT_EQ(base.size(), QSize(1512, 932));
    // The vertical fractions count from the bottom edge, hence the subtraction: int(0.6 * 932) =
    // 559 gives row 373. The deck columns come out at 393 and 1118.
    const int deckTop = 932 - int(0.6 * 932); // deck centres, top-left coordinates
    const int deckA = int(0.26 * 1512);
    const int deckB = int(0.74 * 1512);
    // A deck radius of 172.42 pixels. The disc probes stay inside it but off the centre dot (103
    // to the right on deck A, 51 up on deck B), and the pitch strip probe lies outside it at 393 +
    // 198 + 5 = 596.
    const double r = 0.185 * 932;
    struct Probe
    {
        const char *what;
        QPoint point;
        QColor color;
    };
    // The stripe probes sit 3 pixels above an edge 24 or 48 below the library separator. The
    // separator is on row 932 - 391 = 541, and the probes fall on rows 562 and 586.
    const Probe probes[] = {
        {"background", {756, deckTop}, rgb(0.09, 0.09, 0.11)},
        {"deck A centre dot", {deckA, deckTop}, rgb(0.36, 0.36, 0.44)},
        {"deck B centre dot", {deckB, deckTop}, rgb(0.36, 0.36, 0.44)},
        {"deck A disc", {deckA + int(0.6 * r), deckTop}, rgb(0.12, 0.12, 0.15)},
        {"deck B disc", {deckB, deckTop - int(0.3 * r)}, rgb(0.12, 0.12, 0.15)},
        {"pitch strip", {deckA + int(1.15 * r) + 5, deckTop}, rgb(0.18, 0.18, 0.22)},
        {"top bar", {1000, 20}, rgb(0.14, 0.14, 0.17)},
        {"first top button", {30, 30}, rgb(0.22, 0.22, 0.27)},
        {"library separator", {700, 932 - int(0.42 * 932)}, rgb(0.20, 0.20, 0.25)},
        {"first library stripe", {700, 932 - int(0.42 * 932 - 24) - 3}, rgb(0.13, 0.13, 0.16)},
        {"second library stripe", {700, 932 - int(0.42 * 932 - 48) - 3}, rgb(0.10, 0.10, 0.13)},
    };
    for (const Probe &probe : probes) {
        EXPECT_TRUE(sameColor(base.pixelColor(probe.point), probe.color)) << probe.what;
    }
}

TEST_F(PreviewViewTest, ABasePictureNextToTheProgramIsStretchedOverTheCanvas)
{
    // A wide 30 × 10 picture in a view of another aspect: stretched to the canvas rectangle
    // (probed below the hint in its middle).
    QImage picture = solid(30, 10, QColor(0, 255, 0));
    // The right half becomes magenta, so the horizontal stretch can be located: the colours must
    // meet at the canvas centre.
    for (int y = 0; y < 10; ++y) {
        for (int x = 15; x < 30; ++x) {
            picture.setPixelColor(x, y, QColor(255, 0, 255));
        }
    }
    // The picture is saved after SetUp has set the search folder but before the first grab, so the
    // view must not settle on the mock base before it paints.
    ASSERT_TRUE(picture.save(m_dir.filePath(PreviewView::baseFileName)));
    m_view.resize(1000, 1000);
    const QImage shot = grab();
    ASSERT_TRUE(m_view.baseLoaded());
    EXPECT_EQ(m_view.baseImage().size(), QSize(30, 10));
    const QRectF c = m_view.canvasRect();
    // The probes keep 5 pixels from the canvas corners and 40 from the colour seam, where smooth
    // scaling could blend the colours.
    EXPECT_EQ(shot.pixelColor((c.topLeft() + QPointF(5, 5)).toPoint()), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor((c.bottomRight() - QPointF(5, 5)).toPoint()), QColor(255, 0, 255));
    EXPECT_EQ(shot.pixelColor((c.center() + QPointF(-40, 100)).toPoint()), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor((c.center() + QPointF(40, 100)).toPoint()), QColor(255, 0, 255));
}

TEST_F(PreviewViewTest, PhotoAndRegionsAreLaidOverTheBaseAtTheirOpacities)
{
    const QImage base = PreviewView::mockBase();
    PreviewSnapshot snapshot;
    snapshot.photo = solid(300, 200, QColor(255, 0, 0));
    snapshot.bgOpacity = 0.5;
    // Spans x 0.5 to 0.7 and y 0.1 to 0.4, so its centre is at (0.6, 0.25), the point probed
    // below.
    SkinRegion circle = region(0.5, 0.1, 0.2, 0.3);
    circle.isCircle = true;
    snapshot.regions = {region(0.05, 0.05, 0.2, 0.2, 1), circle};
    show(snapshot);
    const QImage shot = grab();

    // Outside every region: the base with the photo at half opacity.
    const QPoint free(1400, 900);
    const QColor under = base.pixelColor(free);
    const QColor mixed = shot.pixelColor(free);
    // Half of red 255 plus half of the base. Green has no share from the photo, so only half of
    // the base's green remains.
    EXPECT_NEAR(mixed.red(), (255 + under.red()) / 2, 2);
    EXPECT_NEAR(mixed.green(), under.green() / 2, 2);
    // Inside the opaque rectangular region: the photo itself.
    EXPECT_EQ(shot.pixelColor(QPoint(int(0.15 * 1512), int(0.15 * 932))), QColor(255, 0, 0));
    // The circle shows the photo inside and leaves its rectangle's corners to the layer below.
    EXPECT_EQ(shot.pixelColor(QPoint(int(0.6 * 1512), int(0.25 * 932))), QColor(255, 0, 0));
    // Three pixels inside the bounding rectangle at (759, 96), yet outside the ellipse. A region
    // drawn as a plain rectangle would be pure red here.
    const QPoint corner(int(0.5 * 1512) + 3, int(0.1 * 932) + 3);
    EXPECT_NEAR(shot.pixelColor(corner).green(), base.pixelColor(corner).green() / 2, 1);
    EXPECT_NE(shot.pixelColor(corner), QColor(255, 0, 0));
}

TEST_F(PreviewViewTest, HintOnlyWithoutPhotoAndWithoutAnyRegionPicture)
{
    QTemporaryDir pictures;
    const QString own = pictures.filePath("own.png");
    ASSERT_TRUE(solid(20, 20, Qt::yellow).save(own));
    SkinRegion withPicture = region(0.8, 0.8, 0.1, 0.1);
    withPicture.imagePath = own;

    struct Case
    {
        const char *name;
        QList<SkinRegion> regions;
        bool hint;
    };
    // All regions stay clear of the probe at (756, 450): the upper ones end at row 372 and the one
    // with a picture starts at column 1209. Only the hint can change that pixel.
    const Case cases[] = {
        {"nothing", {}, true},
        {"regions without pictures",
         {region(0.1, 0.1, 0.3, 0.3), region(0.6, 0.1, 0.3, 0.3)},
         true},
        {"a region with its own picture", {region(0.1, 0.1, 0.3, 0.3), withPicture}, false},
    };
    const QColor base = PreviewView::mockBase().pixelColor(756, 466 - 16);
    for (const Case &c : cases) {
        PreviewSnapshot snapshot;
        snapshot.regions = c.regions;
        show(snapshot);
        const QImage shot = grab();
        // Just above the text line, inside the hint's dark box.
        const QColor middle = shot.pixelColor(756, 466 - 16);
        if (c.hint) {
            EXPECT_LT(middle.blue(), base.blue()) << c.name;
        } else {
            // Exact equality shows that the hint is gone altogether, not just fainter. The yellow
            // probe is the centre of the region that has its own picture.
            EXPECT_EQ(middle, base) << c.name;
            EXPECT_EQ(shot.pixelColor(int(0.85 * 1512), int(0.85 * 932)), QColor(Qt::yellow))
                << c.name;
        }
    }
}

TEST_F(PreviewViewTest, PhotoIsRenderedOncePerRevisionAndTransform)
{
    PreviewSnapshot snapshot;
    snapshot.photo = solid(300, 200, Qt::red);
    snapshot.photoRevision = 1;
    snapshot.regions = {region(0.1, 0.1, 0.2, 0.2)};
    show(snapshot);
    grab();
    // This copy shares its data with the view's canvas, and cacheKey stays equal as long as that
    // image is neither replaced nor modified.
    const QImage first = m_view.cachedCanvas();
    ASSERT_EQ(first.size(), QSize(1512, 932));

    // Region position, skin name and background opacity change while photoRevision and the
    // transform stay put, so the rendered photo has to be reused.
    snapshot.regions[0].x = 0.4; // a drag
    snapshot.skinName = QStringLiteral("另一个");
    snapshot.bgOpacity = 0.9;
    show(snapshot);
    grab();
    EXPECT_EQ(m_view.cachedCanvas().cacheKey(), first.cacheKey());

    // The revision is still 1, so the transform alone must be enough to render the photo again.
    snapshot.transform.scale = 2;
    show(snapshot);
    grab();
    EXPECT_NE(m_view.cachedCanvas().cacheKey(), first.cacheKey());
}

TEST_F(PreviewViewTest, ATinyViewDrawsOnlyItsBackground)
{
    m_view.resize(40, 6);
    PreviewSnapshot snapshot;
    snapshot.photo = solid(30, 30, Qt::red);
    snapshot.regions = {region(0, 0, 1, 1)};
    show(snapshot);
    const QImage shot = grab();
    // Samples columns 0, 13, 26 and 39 on the middle row. The photo and the full-size region would
    // turn them red if either were drawn.
    for (int x = 0; x < 40; x += 13) {
        EXPECT_TRUE(sameColor(shot.pixelColor(x, 3), rgb(0.035, 0.035, 0.045)));
    }
    EXPECT_FALSE(m_view.baseLoaded());
}

TEST(PreviewWindowTest, StatusLineGuidesAndBackgroundButton)
{
    PreviewWindow window;
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("皮肤：—"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vellacor 皮肤预览 · 加背景图即可看效果"));

    QSignalSpy picks(&window, &PreviewWindow::pickBackground);
    QTest::mouseClick(window.addImageButton(), Qt::LeftButton);
    EXPECT_EQ(picks.count(), 1);

    const QList<SkinRegion> regions = {region(0.1, 0.1, 0.2, 0.2), region(0.5, 0.5, 0.2, 0.2)};
    // The double nearest to 1.255 lies slightly below it, so two decimals give 1.25 and not 1.26.
    window.update(QStringLiteral("夜店"), QImage(), 0, PhotoTransform{1.255, 0, 0}, 0.3, regions);
    EXPECT_EQ(window.statusLabel()->text(),
              QStringLiteral("皮肤：夜店 · 区域 2 个 · 照片缩放 1.25 · 底图透明度 0.30"));
    EXPECT_FALSE(window.previewView()->snapshot().showGuides);

    // The check box drives the guides, and an update keeps them.
    window.guideCheck()->setChecked(true);
    EXPECT_TRUE(window.previewView()->snapshot().showGuides);
    // The update carries no guide setting, so the window has to put the check box state into the
    // snapshot it builds.
    window.update(QStringLiteral("夜店"), QImage(), 0, PhotoTransform{}, 0.3, regions);
    EXPECT_TRUE(window.previewView()->snapshot().showGuides);
    EXPECT_EQ(window.previewView()->snapshot().regions, regions);
}

TEST(PreviewWindowTest, GuidesOutlineEveryRegion)
{
    PreviewView view;
    view.resize(1512, 932);
    view.setBaseSearchDirs({});
    PreviewSnapshot snapshot;
    snapshot.regions = {region(0.2, 0.2, 0.3, 0.3), region(0.6, 0.6, 0.2, 0.2)};
    view.setSnapshot(snapshot);
    const QImage plain = view.grab().toImage();
    snapshot.showGuides = true;
    view.setSnapshot(snapshot);
    const QImage guided = view.grab().toImage();
    for (const SkinRegion &r : snapshot.regions) {
        // Middle of the left edge: a white line. Top-left corner inside: the dark number box.
        const QPoint edge(int(r.x * 1512), int((r.y + r.h / 2) * 932));
        EXPECT_GT(guided.pixelColor(edge).lightness(), plain.pixelColor(edge).lightness() + 60);
        const QPoint box(int(r.x * 1512) + 3, int(r.y * 932) + 4);
        EXPECT_LT(guided.pixelColor(box).lightness(), plain.pixelColor(box).lightness());
    }
}

TEST(PreviewWindowTest, ShowingAMinimisedWindowRestoresIt)
{
    PreviewWindow window;
    window.showMinimized();
    window.showPreview();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    // A maximised window stays maximised.
    window.showMaximized();
    window.showPreview();
    // windowState also reports activation, so that flag is masked out before the exact comparison.
    EXPECT_EQ(window.windowState() & ~Qt::WindowActive, Qt::WindowMaximized);
}

TEST(PreviewWindowTest, ContentSizeFollowsTheScreenWithAMinimum)
{
    EXPECT_EQ(PreviewWindow::contentSizeFor(QSize(1440, 900)), QSize(1022, 666));
    // The minimum wins even when it is larger than the screen itself: 500 × 400 still gives 620 ×
    // 420.
    EXPECT_EQ(PreviewWindow::contentSizeFor(QSize(500, 400)), QSize(620, 420));
}

} // namespace
