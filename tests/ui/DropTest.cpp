// Files dragged onto the canvas and the main window: the highlight during the drag and the
// decision reported on the drop.

#include "TempHome.h"

#include "studio/StudioTexts.h"
#include "ui/views/CanvasDropOverlay.h"
#include "ui/views/CanvasDropTarget.h"
#include "ui/views/CanvasView.h"
#include "ui/views/Theme.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = DropDecision::Action;
using Target = DropDecision::Target;

// Plays file drags against a drop target on a canvas, and in the last case on a whole window, and
// checks three things: whether each event is accepted, what the overlay outlines, and which
// decision the drop reports. Drag holds the dragged data and sends the events; the fixture
// supplies the regions, the files on disk and a list of reported decisions. During a drag the
// decision is only pending and follows the pointer. A drop reports it and a leave discards it, and
// both hide the overlay.
SkinRegion region(const QString &key, double x, double y, double w, double h)
{
    SkinRegion r;
    r.key = key;
    r.title = key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.color = QColor(0x0A, 0x84, 0xFF);
    return r;
}

// Sends one drag as the window system does: enter, moves, then a drop or a leave.
class Drag
{
public:
    // The events refer to m_data without owning it, so one Drag object has to live from the enter
    // to the drop or leave.
    explicit Drag(const QStringList &paths, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        : m_modifiers(modifiers)
    {
        QList<QUrl> urls;
        for (const QString &path : paths) {
            urls.append(QUrl::fromLocalFile(path));
        }
        m_data.setUrls(urls);
    }

    // Lets a test change what is dragged after construction, before the enter is sent.
    QMimeData &data() { return m_data; }

    // Whether the widget (or a parent) took the drag entering there.
    bool enter(QWidget *widget, const QPointF &point)
    {
        // Send this first: a widget gets the rest of a drag only if it accepted the enter.
        QDragEnterEvent event(point.toPoint(), Qt::CopyAction, &m_data, Qt::LeftButton,
                              m_modifiers);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }
    // Whether a drop at the point would be taken.
    bool move(QWidget *widget, const QPointF &point)
    {
        QDragMoveEvent event(point.toPoint(), Qt::CopyAction, &m_data, Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }
    bool drop(QWidget *widget, const QPointF &point)
    {
        // Unlike the enter and move events, the drop takes a point with fractions, so nothing is
        // rounded here.
        QDropEvent event(point, Qt::CopyAction, &m_data, Qt::LeftButton, m_modifiers);
        QApplication::sendEvent(widget, &event);
        return event.isAccepted();
    }
    void leave(QWidget *widget)
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(widget, &event);
    }

private:
    QMimeData m_data;
    Qt::KeyboardModifiers m_modifiers;
};

// A canvas whose inner area is 1512 × 932, so the canvas sits at (24, 24) at one point a unit;
// a region across the top, a locked one in the library band with a circle above it.
class DropTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        m_canvas.resize(1512 + 48, 932 + 48);
        // Covers x 0.1 to 0.4 and y 0.7 to 0.9. The disc lies inside it, from 0.2 to 0.3 and 0.72
        // to 0.82, so (0.15, 0.75) hits the locked region alone and (0.25, 0.77) hits both.
        SkinRegion locked = region(QStringLiteral("back"), 0.1, 0.7, 0.3, 0.2);
        locked.locked = true;
        SkinRegion disc = region(QStringLiteral("disc"), 0.2, 0.72, 0.1, 0.1);
        disc.isCircle = true;
        // Later regions lie on top, which makes the disc the topmost one where it overlaps the
        // locked region.
        m_canvas.setRegions({region(QStringLiteral("top"), 0, 0, 1, 0.1), locked, disc});
        m_canvas.show();
        // Collects every report, so the tests can check that a drop gives exactly one and a leave
        // none.
        QObject::connect(&m_target, &CanvasDropTarget::dropped,
                         [this](const DropDecision &decision) { m_dropped.push_back(decision); });

        // A real picture, small but readable, since a still that cannot be read is refused.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        m_still = m_home.path(QStringLiteral("drop/photo.png"));
        ASSERT_TRUE(image.save(m_still, "PNG"));
        // Plain text under a video name: the video is accepted for a drop without its contents
        // being decoded.
        m_video = writeTestFile(m_home.path(QStringLiteral("drop/clip.mov")), "not decoded");
        m_project = writeTestFile(m_home.path(QStringLiteral("drop/design.skinproj")), "{}");
        m_text = writeTestFile(m_home.path(QStringLiteral("drop/notes.txt")), "hello");
    }

    QPointF at(double fx, double fy) const
    {
        // Maps fractions of the canvas to widget coordinates: (0.5, 0.4) becomes (24 + 756, 24 +
        // 372.8) = (780, 396.8).
        const QRectF c = m_canvas.canvasRect();
        return QPointF(c.left() + fx * c.width(), c.top() + fy * c.height());
    }
    QRectF regionRect(int index) const { return m_canvas.rect(m_canvas.regions().at(index)); }
    static QRectF inset(const QRectF &rect)
    {
        // A line is drawn centred on its path. Moving the path in by half the line's width keeps
        // the whole stroke inside the rectangle.
        const double d = CanvasDropOverlay::outlineWidth / 2;
        return rect.adjusted(d, d, -d, -d);
    }
    const CanvasDropOverlay &overlay() const { return *m_target.canvasOverlay(); }

    // Declared before m_target, which takes its address on construction and is destroyed first.
    CanvasView m_canvas;
    CanvasDropTarget m_target{&m_canvas};
    std::vector<DropDecision> m_dropped;
    QString m_still, m_video, m_project, m_text;
};

} // namespace

TEST_F(DropTest, TheDraggedFilesOutlineTheirTargetAndTheDropReportsTheDecision)
{
    const QPointF top = at(0.5, 0.05);
    const QPointF lockedRegion = at(0.15, 0.75);
    const QPointF disc = at(0.25, 0.77);
    const QPointF band = at(0.7, 0.8);
    const QPointF empty = at(0.5, 0.4);
    // Inside the widget but outside the canvas, which begins at (24, 24).
    const QPointF margin(10, 10);
    // Shift sends a still to the library background even over a region, and a video goes there
    // without it. A project is taken at any point and outlines the whole widget, because this
    // target was given no window.
    const struct
    {
        const char *what;
        QString path;
        QPointF point;
        Qt::KeyboardModifiers modifiers;
        DropDecision decision;
        QRectF outline;
        bool ellipse;
    } cases[] = {
        {"still on a region", m_still, top, Qt::NoModifier,
         DropDecision::take(Action::SetRegionPicture, m_still, 0), regionRect(0), false},
        {"still on a locked region", m_still, lockedRegion, Qt::NoModifier,
         DropDecision::take(Action::SetRegionPicture, m_still, 1), regionRect(1), false},
        {"still on the topmost region, a circle", m_still, disc, Qt::NoModifier,
         DropDecision::take(Action::SetRegionPicture, m_still, 2), regionRect(2), true},
        {"still on the band", m_still, band, Qt::NoModifier,
         DropDecision::take(Action::LoadPhoto, m_still), m_canvas.canvasRect(), false},
        {"still on the band with shift", m_still, band, Qt::ShiftModifier,
         DropDecision::take(Action::SetLibraryBackground, m_still), m_canvas.libraryBand(), false},
        {"still on a region in the band with shift", m_still, lockedRegion, Qt::ShiftModifier,
         DropDecision::take(Action::SetLibraryBackground, m_still), m_canvas.libraryBand(), false},
        {"still on empty canvas", m_still, empty, Qt::NoModifier,
         DropDecision::take(Action::LoadPhoto, m_still), m_canvas.canvasRect(), false},
        {"video on a region", m_video, top, Qt::NoModifier,
         DropDecision::take(Action::SetLibraryBackground, m_video), m_canvas.libraryBand(), false},
        {"project on a region", m_project, disc, Qt::NoModifier,
         DropDecision::take(Action::OpenProject, m_project), m_canvas.rect(), false},
        {"project beside the canvas", m_project, margin, Qt::NoModifier,
         DropDecision::take(Action::OpenProject, m_project), m_canvas.rect(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_dropped.clear();
        // The first path does not exist and must be passed over in favour of the second, which is
        // the one the decision names.
        Drag drag({m_still + QStringLiteral(".gone"), c.path}, c.modifiers);
        ASSERT_TRUE(drag.enter(&m_canvas, c.point));
        EXPECT_TRUE(drag.move(&m_canvas, c.point));
        // The decision is already settled while the pointer hovers; the drop has to report the
        // same one.
        EXPECT_EQ(m_target.pending(), c.decision);
        EXPECT_TRUE(overlay().isVisible());
        EXPECT_EQ(overlay().geometry(), m_canvas.rect());
        EXPECT_EQ(overlay().shape().boundingRect(), inset(c.outline));
        QPainterPath expected;
        if (c.ellipse) {
            expected.addEllipse(inset(c.outline));
        } else {
            expected.addRect(inset(c.outline));
        }
        // The bounding box is the same for a circle and a rectangle, so the path itself is
        // compared too.
        EXPECT_EQ(overlay().shape(), expected);

        EXPECT_TRUE(drag.drop(&m_canvas, c.point));
        EXPECT_FALSE(overlay().isVisible());
        // Nothing may remain pending after the drop, or the next drag would start with an old
        // decision.
        EXPECT_EQ(m_target.pending(), DropDecision::ignore());
        ASSERT_EQ(m_dropped.size(), 1u);
        EXPECT_EQ(m_dropped.front(), c.decision);
    }
}

TEST_F(DropTest, TheOutlineIsDrawnInTheAccentColourOverTheCanvas)
{
    // Taken before the drag, to show that the colour comes from the outline and that it is gone
    // afterwards.
    const QImage before = m_canvas.grab().toImage();
    Drag drag({m_still});
    ASSERT_TRUE(drag.enter(&m_canvas, at(0.5, 0.4)));
    ASSERT_TRUE(drag.move(&m_canvas, at(0.5, 0.05)));
    const QRectF r = regionRect(0);
    const QImage shown = m_canvas.grab().toImage();
    // Just inside the bottom edge, where the outline runs. The region ends at 24 + 93.2 = 117.2,
    // so the pixel row is 117 - 1 = 116.
    const QPoint edge(int(r.center().x()), int(r.bottom()) - 1);
    EXPECT_EQ(shown.pixelColor(edge).rgb(), Theme::accentBright.rgb());
    EXPECT_NE(before.pixelColor(edge).rgb(), Theme::accentBright.rgb());

    // The leave must restore the pixel as it was, not merely hide the overlay widget.
    drag.leave(&m_canvas);
    EXPECT_FALSE(overlay().isVisible());
    EXPECT_EQ(m_canvas.grab().toImage().pixelColor(edge), before.pixelColor(edge));
}

TEST_F(DropTest, MovingBetweenTargetsMovesTheOutlineAndLeavingClearsIt)
{
    Drag drag({m_still});
    ASSERT_TRUE(drag.enter(&m_canvas, at(0.5, 0.05)));
    // The outline is there from the enter on, without waiting for a first move.
    EXPECT_EQ(overlay().shape().boundingRect(), inset(regionRect(0)));
    EXPECT_TRUE(drag.move(&m_canvas, at(0.5, 0.4)));
    EXPECT_EQ(overlay().shape().boundingRect(), inset(m_canvas.canvasRect()));
    // Beside the canvas a picture has nowhere to go.
    EXPECT_FALSE(drag.move(&m_canvas, QPointF(10, 10)));
    EXPECT_FALSE(overlay().isVisible());
    // A refused move does not end the drag: back over a region, the same drag is taken again.
    EXPECT_TRUE(drag.move(&m_canvas, at(0.15, 0.75)));
    EXPECT_EQ(m_target.pending().region, 1);
    drag.leave(&m_canvas);
    EXPECT_FALSE(overlay().isVisible());
    EXPECT_EQ(m_target.pending(), DropDecision::ignore());
    // Leaving is no drop, so nothing is reported.
    EXPECT_TRUE(m_dropped.empty());
}

TEST_F(DropTest, AFileThatCannotBeUsedIsRefusedWithTheChoosersAlertAndNothingOutlined)
{
    // One file exists but is no picture, the other has a picture's name but does not exist. Both
    // end in the same refusal.
    for (const QString &path : {m_text, m_home.path(QStringLiteral("drop/gone.png"))}) {
        SCOPED_TRACE(path.toStdString());
        m_dropped.clear();
        Drag drag({path});
        ASSERT_TRUE(drag.enter(&m_canvas, at(0.5, 0.05)));
        // Taken, so that the drop can say why it is refused.
        EXPECT_TRUE(drag.move(&m_canvas, at(0.5, 0.05)));
        EXPECT_EQ(m_target.pending().action, Action::Refuse);
        // A refusal has no target, so there is nothing to outline even though the move is
        // accepted.
        EXPECT_FALSE(overlay().isVisible());
        EXPECT_TRUE(drag.drop(&m_canvas, at(0.5, 0.05)));
        ASSERT_EQ(m_dropped.size(), 1u);
        // The alert gives the file name without its folder.
        EXPECT_EQ(m_dropped.front(),
                  DropDecision::refuse(StudioTexts::unreadablePicture(QFileInfo(path).fileName())));
    }
}

TEST_F(DropTest, DragsWithoutLocalFilesAreNotTaken)
{
    Drag drag({});
    drag.data().setText(QStringLiteral("text"));
    // A URL alone is not enough: this one does not point to a local file, so the drag is turned
    // down on entering.
    drag.data().setUrls({QUrl(QStringLiteral("https://example.invalid/a.png"))});
    EXPECT_FALSE(drag.enter(&m_canvas, at(0.5, 0.4)));
    EXPECT_FALSE(overlay().isVisible());

    // A picture dropped beside the canvas does nothing.
    Drag picture({m_still});
    // The enter depends on the files and not on the point, because the pointer may still reach the
    // canvas. The drop is where the point counts.
    ASSERT_TRUE(picture.enter(&m_canvas, QPointF(10, 10)));
    EXPECT_FALSE(picture.drop(&m_canvas, QPointF(10, 10)));
    EXPECT_TRUE(m_dropped.empty());
}

TEST_F(DropTest, AProjectDroppedAnywhereOnTheWindowOpensAndOutlinesTheWindow)
{
    QWidget window;
    // The layout makes the label and the canvas children of the window, which then owns them.
    auto *layout = new QHBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("面板"));
    auto *canvas = new CanvasView;
    layout->addWidget(label);
    layout->addWidget(canvas);
    window.resize(900, 600);
    auto *target = new CanvasDropTarget(canvas, &window);
    std::vector<DropDecision> dropped;
    QObject::connect(target, &CanvasDropTarget::dropped,
                     [&dropped](const DropDecision &decision) { dropped.push_back(decision); });
    window.show();
    // Checked before the overlay is used through this pointer below.
    ASSERT_NE(target->windowOverlay(), nullptr);

    // Over a panel that takes no drops itself the drag reaches the window.
    Drag project({m_project});
    const QPointF onLabel = label->rect().center();
    // The point is in the label's coordinates. The label does not accept drops, so Qt offers the
    // enter to its parent, the window.
    ASSERT_TRUE(project.enter(label, onLabel));
    EXPECT_TRUE(project.move(label, onLabel));
    EXPECT_TRUE(target->windowOverlay()->isVisible());
    // With a window given to the target, a project outlines all of it and the canvas overlay stays
    // hidden, so the two never show at once here.
    EXPECT_EQ(target->windowOverlay()->shape().boundingRect(), inset(QRectF(window.rect())));
    EXPECT_FALSE(target->canvasOverlay()->isVisible());
    project.leave(label);
    EXPECT_FALSE(target->windowOverlay()->isVisible());

    // Over the canvas it outlines the window too, and opens on the drop.
    const QPointF onCanvas = canvas->canvasRect().center();
    ASSERT_TRUE(project.enter(canvas, onCanvas));
    EXPECT_TRUE(target->windowOverlay()->isVisible());
    EXPECT_FALSE(target->canvasOverlay()->isVisible());
    EXPECT_TRUE(project.drop(canvas, onCanvas));
    EXPECT_FALSE(target->windowOverlay()->isVisible());
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped.back(), DropDecision::take(Action::OpenProject, m_project));

    // A picture over the panel is not for the window.
    Drag picture({m_still});
    // The picture is let in, since it could still be moved on to the canvas, but the move and the
    // drop over the panel are refused.
    ASSERT_TRUE(picture.enter(label, onLabel));
    EXPECT_FALSE(picture.move(label, onLabel));
    EXPECT_FALSE(target->windowOverlay()->isVisible());
    EXPECT_FALSE(picture.drop(label, onLabel));
    // Still the one report from the project; the picture added none.
    EXPECT_EQ(dropped.size(), 1u);
}
