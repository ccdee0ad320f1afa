// The settings panel's inspector of the selected region, the font colour row, the whole-window
// photo's transform controls and "打开图片…".

#include "UiFixture.h"

#include "model/PhotoTransform.h"
#include "model/SkinFontColor.h"
#include "studio/InspectorTexts.h"
#include "ui/AppDelegate.h"
#include "ui/ColorSwatchButton.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QSlider>

namespace {

using Geometry = RegionInspector::Geometry;
// Regions store fractions of the canvas, while the fields show whole canvas units: a field reads
// round(fraction × W). Not to be confused with Geometry::W, which names the width field.
constexpr double W = PhotoTransform::canvasWidth;

// Adds short cuts to the inspector and to the region it shows, so the tests can compare field,
// design and canvas.
class InspectorTest : public ControllerTest
{
protected:
    // The controller with a third region (region3 at x 0.3, w 0.4) selected.
    StudioController &startWithRegion()
    {
        start();
        controller->addRegion();
        // The start gives two regions, so the added one has index 2.
        EXPECT_EQ(controller->design().selectedIndex(), 2);
        return *controller;
    }

    InspectorPanel *inspector() const { return c().inspector; }
    QLineEdit *field(Geometry g) const { return inspector()->geometryField(g); }
    // Dereferences the selection, so it may be called only while a region is selected. The tests
    // call it again after each edit, and copy the result where they need the old state.
    const SkinRegion &selected() const { return *controller->design().regions().selectedRegion(); }
};

} // namespace

TEST_F(InspectorTest, TypedGeometryMovesTheCanvasRegionAndJunkKeepsTheValue)
{
    startWithRegion();
    // 0.3 × W, rounded to a whole number.
    EXPECT_EQ(field(Geometry::X)->text(), QStringLiteral("454"));
    EXPECT_EQ(inspector()->nameField()->text(), QStringLiteral("region3"));

    type(field(Geometry::X), QStringLiteral("100"));
    // The typed number is divided by W and stored unrounded, in the design and in the canvas's
    // copy alike.
    EXPECT_DOUBLE_EQ(selected().x, 100 / W);
    EXPECT_DOUBLE_EQ(c().canvas->regions().at(2).x, 100 / W);
    EXPECT_EQ(field(Geometry::X)->text(), QStringLiteral("100"));

    // Clamped as the canvas's resize clamps.
    type(field(Geometry::W), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(c().canvas->regions().at(2).w, SkinRegion::minSize);
    EXPECT_EQ(field(Geometry::W)->text(), QString::number(int(std::round(0.02 * W))));

    // Junk gives way to the value kept.
    type(field(Geometry::X), QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(selected().x, 100 / W);
    EXPECT_EQ(field(Geometry::X)->text(), QStringLiteral("100"));

    type(inspector()->opacityField(), QStringLiteral("0.8"));
    // One typed value has to reach both the design and the slider next to the field.
    EXPECT_DOUBLE_EQ(selected().opacity, 0.8);
    EXPECT_DOUBLE_EQ(inspector()->opacitySlider()->value(), 0.8);
    type(inspector()->opacityField(), QStringLiteral("x"));
    EXPECT_EQ(inspector()->opacityField()->text(), QStringLiteral("0.80"));
}

TEST_F(InspectorTest, ACanvasDragShowsInTheFields)
{
    startWithRegion();
    // Plays the canvas's part without a mouse: change its own copy of the regions, then report the
    // changed index to the controller, which must take the region over and refresh the fields.
    QList<SkinRegion> moved = c().canvas->regions();
    moved[2].y = 0.5;
    c().canvas->setRegions(moved);
    controller->canvasDidChangeRegion(c().canvas, 2);
    // Heights are measured against 932: 0.5 × 932 = 466.
    EXPECT_EQ(field(Geometry::Y)->text(), QString::number(int(std::round(0.5 * 932))));
}

TEST_F(InspectorTest, RenameFollowsInTheTableAndTakenNamesAreRefused)
{
    startWithRegion();
    // The outer spaces are cut off and the inner one becomes an underscore. The field then shows
    // the key as it was stored.
    type(inspector()->nameField(), QStringLiteral(" my logo "));
    EXPECT_EQ(selected().key, QStringLiteral("my_logo"));
    EXPECT_EQ(c().canvas->regions().at(2).key, QStringLiteral("my_logo"));
    EXPECT_EQ(inspector()->nameField()->text(), QStringLiteral("my_logo"));

    // Differs from the key topbar only in case and still counts as taken. The region keeps its
    // key, and the field goes back to it.
    type(inspector()->nameField(), QStringLiteral("TOPBAR"));
    EXPECT_EQ(selected().key, QStringLiteral("my_logo"));
    EXPECT_EQ(inspector()->nameField()->text(), QStringLiteral("my_logo"));
    EXPECT_EQ(controller->statusText(),
              InspectorTexts::keyTaken(QStringLiteral("TOPBAR"), QStringLiteral("my_logo")));
}

TEST_F(InspectorTest, LockedRegionHasReadOnlyGeometry)
{
    startWithRegion();
    inspector()->lockedBox()->click();
    EXPECT_TRUE(selected().locked);
    for (Geometry g : {Geometry::X, Geometry::Y, Geometry::W, Geometry::H}) {
        EXPECT_TRUE(field(g)->isReadOnly());
    }
    // A copy, so that the whole region can be compared after the attempt.
    const SkinRegion before = selected();
    // Typing is refused even where the field takes keys.
    field(Geometry::X)->setText(QStringLiteral("10"));
    emit field(Geometry::X)->editingFinished();
    EXPECT_EQ(selected(), before);
    EXPECT_EQ(field(Geometry::X)->text(), QStringLiteral("454"));

    inspector()->lockedBox()->click();
    EXPECT_FALSE(selected().locked);
    EXPECT_FALSE(field(Geometry::X)->isReadOnly());
}

TEST_F(InspectorTest, CircleAndDrawingOrder)
{
    startWithRegion();
    inspector()->circleBox()->click();
    EXPECT_TRUE(selected().isCircle);
    EXPECT_TRUE(c().canvas->regions().at(2).isCircle);

    // The list order is the drawing order, with the last region in front. Going back one place
    // moves region3 from index 2 to 1, and the selection goes with the region instead of staying
    // at the index.
    click(inspector()->backwardButton());
    EXPECT_EQ(controller->design().selectedIndex(), 1);
    EXPECT_EQ(c().canvas->regions().at(1).key, QStringLiteral("region3"));
    EXPECT_EQ(c().canvas->selectedIndex(), 1);
    // The first click returns it to index 2. The second finds it in front already, so the index
    // stays and only a message appears.
    click(inspector()->forwardButton());
    click(inspector()->forwardButton());
    EXPECT_EQ(controller->design().selectedIndex(), 2);
    EXPECT_EQ(controller->statusText(), InspectorTexts::alreadyFront(QStringLiteral("region3")));
}

TEST_F(InspectorTest, NoSelectionLeavesEmptyDisabledFields)
{
    start();
    // Two calls remove both regions the design starts with, which leaves nothing selected.
    controller->deleteRegion();
    controller->deleteRegion();
    ASSERT_EQ(controller->design().selectedIndex(), -1);
    EXPECT_FALSE(inspector()->nameField()->isEnabled());
    EXPECT_TRUE(inspector()->nameField()->text().isEmpty());
    EXPECT_FALSE(field(Geometry::W)->isEnabled());
    EXPECT_FALSE(inspector()->forwardButton()->isEnabled());
    // isHidden() tells whether the section itself was hidden, whereas isVisible() would also be
    // false just because a parent is not shown.
    EXPECT_TRUE(inspector()->pictureSection()->isHidden());
}

TEST_F(InspectorTest, PictureRowsOnlyForARegionWithItsOwnPicture)
{
    startWithRegion();
    EXPECT_TRUE(inspector()->pictureSection()->isHidden());
    dialogs.paths = {picture(QStringLiteral("own.png"))};
    controller->chooseRegionImage();
    // The steps below need the picture, since the transform rows appear only with it.
    ASSERT_TRUE(selected().hasOwnImage());
    EXPECT_FALSE(inspector()->pictureSection()->isHidden());

    // Field 0 is the scale. 9 is above the upper limit and becomes 3.
    type(inspector()->pictureFields().at(0), QStringLiteral("9"));
    EXPECT_EQ(selected().imageScale, 3.0);
    EXPECT_EQ(c().canvas->regions().at(2).imageScale, 3.0);
    // Slider 1 is the horizontal offset. Step 0 is the left end of its range, -0.5.
    inspector()->pictureSliders().at(1)->slider()->setValue(0);
    EXPECT_DOUBLE_EQ(selected().imageOffsetX, -0.5);
    click(inspector()->pictureResetButton());
    EXPECT_EQ(selected().imageScale, 1.0);
    EXPECT_EQ(selected().imageOffsetX, 0.0);
    EXPECT_EQ(inspector()->pictureFields().at(0)->text(), QStringLiteral("1.00"));
}

TEST_F(InspectorTest, FontColourComesFromTheChooser)
{
    start();
    EXPECT_EQ(c().fontColorValue->text(), QStringLiteral("#F2F5F7"));
    // The chooser's answers in order: cancelled the first time, red the second.
    dialogs.colors = {std::nullopt, QColor(255, 0, 0)};
    click(c().fontColorBtn);
    // A cancelled chooser leaves the colour as it was.
    EXPECT_EQ(SkinFontColor::hex(controller->design().backdrop().fontColor()),
              QStringLiteral("#F2F5F7"));
    click(c().fontColorBtn);
    const QList<ScriptedDialogs::Call> asked = dialogs.of(ScriptedDialogs::Kind::ChooseColor);
    ASSERT_EQ(asked.size(), 2);
    // The chooser has to open on the colour now in use.
    EXPECT_EQ(SkinFontColor::hex(asked.at(0).initialColor), QStringLiteral("#F2F5F7"));
    EXPECT_EQ(SkinFontColor::hex(controller->design().backdrop().fontColor()),
              QStringLiteral("#FF0000"));
    // The new colour must show up everywhere it is kept or displayed: the value label, the swatch
    // and the project to be saved.
    EXPECT_EQ(c().fontColorValue->text(), QStringLiteral("#FF0000"));
    EXPECT_EQ(SkinFontColor::hex(c().fontColorBtn->color()), QStringLiteral("#FF0000"));
    EXPECT_EQ(controller->design().snapshotProject().fontColor, QStringLiteral("#FF0000"));
}

TEST_F(InspectorTest, PhotoControlsMoveThePhotoTransform)
{
    start();
    ASSERT_EQ(c().windowPhotoFields.size(), 3);
    // The three fields are scale, horizontal offset and vertical offset, in this order.
    type(c().windowPhotoFields.at(0), QStringLiteral("2.5"));
    EXPECT_EQ(controller->design().backdrop().photoTransform().scale, 2.5);
    EXPECT_EQ(c().canvas->transform().scale, 2.5);
    // The library picture keeps its own transform.
    EXPECT_EQ(controller->design().backdrop().libraryTransform().scale, 1.0);

    type(c().windowPhotoFields.at(1), QStringLiteral("junk"));
    EXPECT_EQ(controller->design().backdrop().photoTransform().offsetX, 0.0);
    EXPECT_EQ(c().windowPhotoFields.at(1)->text(), QStringLiteral("0.00"));
    // Typed offsets are clamped at -1, beyond the ±0.5 that the slider covers.
    type(c().windowPhotoFields.at(2), QStringLiteral("-7"));
    EXPECT_EQ(controller->design().backdrop().photoTransform().offsetY, -1.0);

    // The last step is the upper end of the slider's range, 0.5.
    c().windowPhotoSliders.at(1)->slider()->setValue(DoubleSlider::steps);
    EXPECT_DOUBLE_EQ(controller->design().backdrop().photoTransform().offsetX, 0.5);
    EXPECT_EQ(c().windowPhotoFields.at(1)->text(), QStringLiteral("0.50"));
    EXPECT_DOUBLE_EQ(c().canvas->transform().offsetX, 0.5);

    click(c().resetWindowPhotoBtn);
    // A default-constructed transform is the neutral one. All three values differed from it before
    // the click: 2.5, 0.5 and -1.
    EXPECT_EQ(controller->design().backdrop().photoTransform(), PhotoTransform());
    EXPECT_EQ(c().canvas->transform(), PhotoTransform());
    EXPECT_EQ(controller->statusText(), InspectorTexts::photoTransformReset());
}

TEST_F(InspectorTest, OpenImageButtonRunsThePhotoChooser)
{
    start();
    dialogs.paths = {picture(QStringLiteral("photo.png"), QSize(300, 200))};
    click(c().openImageBtn);
    const QList<ScriptedDialogs::Call> panels = dialogs.of(ScriptedDialogs::Kind::OpenFile);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.at(0).title, QStringLiteral("选择照片"));
    // The size identifies the chosen file, so the picture was really loaded and the panel not
    // merely opened.
    EXPECT_EQ(controller->design().backdrop().photoImage().size(), QSize(300, 200));
}

TEST_F(InspectorTest, SaveAndStatusStayInViewAtTheMinimumSize)
{
    start();
    controller->window()->resize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight);
    // Lets pending resize and layout events run. Otherwise the positions read below could be those
    // of the former size.
    QCoreApplication::processEvents();
    QWidget *window = controller->window();
    const QRect inside = window->rect();
    for (QWidget *widget :
         {static_cast<QWidget *>(c().panelExportBtn), static_cast<QWidget *>(c().statusLabel)}) {
        // A widget's position is relative to its parent, so it is mapped to the window first. The
        // whole rectangle must lie inside, not just a corner.
        const QRect placed(widget->mapTo(window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(inside.contains(placed)) << widget->metaObject()->className();
    }
    // The inspector lives in the scrolling part.
    auto *scroll = qobject_cast<QScrollArea *>(c().regionPane);
    ASSERT_NE(scroll, nullptr);
    // The inspector may be taller than the smallest window. Inside the scroll area it cannot push
    // the save button and the status line out of view.
    EXPECT_TRUE(scroll->widget()->isAncestorOf(c().inspector));
}

// Builds on the plain home fixture, because the test creates the application's delegate itself. As
// members, the dialogs and tools outlive the delegate that is given them.
class OpenImageMenuTest : public TempHomeTest
{
protected:
    ScriptedDialogs dialogs;
    FakeTools tools;
};

TEST_F(OpenImageMenuTest, MenuItemRunsThePhotoChooser)
{
    AppDelegate delegate(dialogs, tools.environment());
    delegate.installMainMenu();
    delegate.applicationDidFinishLaunching();
    QAction *item = delegate.menuActions().openImage;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // Runs the action as a menu choice would, without a menu having to be open.
    item->trigger();
    const QList<ScriptedDialogs::Call> panels = dialogs.of(ScriptedDialogs::Kind::OpenFile);
    ASSERT_EQ(panels.size(), 1);
    EXPECT_EQ(panels.at(0).title, QStringLiteral("选择照片"));
}
