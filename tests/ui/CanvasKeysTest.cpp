// Keyboard, clipboard and drop editing of regions on the canvas of the main window.

#include "UiFixture.h"

#include "studio/RegionClipboard.h"
#include "studio/RegionEditTexts.h"
#include "studio/StudioTexts.h"
#include "ui/AppDelegate.h"
#include "ui/MainMenu.h"
#include "ui/RegionTableView.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include "model/PhotoTransform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// Drives the main window the way a user would, with key clicks, menu actions and drag events, and
// checks that the design, the canvas, the status text and, for duplication, the table agree on the
// result. Input enters at the canvas or a menu action, reaches the controller, and the controller
// changes the design and hands the new regions back to the canvas. Most cases begin with a third
// region selected and the canvas focused, because the canvas acts on its editing keys only with
// both. The undo and drop-decision cases call the controller directly instead.
constexpr double W = PhotoTransform::canvasWidth;
constexpr double H = PhotoTransform::canvasHeight;

class CanvasKeysTest : public ControllerTest
{
protected:
    // The window with a third region (region3 at 0.3, 0.37) selected and the canvas focused.
    void startWithRegion()
    {
        // The order matters: the add button exists after the start, and the focus moves to the
        // canvas last, since the click went to another widget.
        start();
        click(c().addRegionBtn);
        focusInActiveWindow(c().canvas);
    }

    const SkinRegion &selected() const
    {
        // Returns a reference into the live design and needs a valid selection. A caller that
        // compares before and after has to copy the region, or both sides would show the new
        // state.
        return controller->design().regions().list().at(controller->design().selectedIndex());
    }
};

using CanvasMenuTest = DelegateWindowTest;

} // namespace

TEST_F(CanvasKeysTest, ArrowsMoveTheSelectedRegionByOneOrTenPoints)
{
    startWithRegion();
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double dx;
        double dy;
    };
    // The moves add up, as the region is not reset between cases: x ends 9 points left of its
    // start (+1 - 10) and y 9 points above (+1 - 10).
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0},
        {Qt::Key_Left, Qt::ShiftModifier, -10, 0},
        {Qt::Key_Down, Qt::NoModifier, 0, 1},
        {Qt::Key_Up, Qt::ShiftModifier, 0, -10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // A copy, because the key click changes the region that selected() refers to.
        const SkinRegion before = selected();
        // The loop variable hides the fixture's c(), hence the explicit this.
        QTest::keyClick(this->c().canvas, c.key, c.modifiers);
        // Positions are fractions of the canvas, so a step of one point right adds 1 / W to x.
        EXPECT_NEAR(selected().x, before.x + c.dx / W, 1e-9);
        EXPECT_NEAR(selected().y, before.y + c.dy / H, 1e-9);
        EXPECT_EQ(this->c().canvas->regions().at(controller->design().selectedIndex()), selected())
            << "the canvas shows the move";
    }
}

TEST_F(CanvasKeysTest, DeleteRefusesALockedRegionAndBackspaceDeletesAnUnlockedOne)
{
    startWithRegion();
    // The button toggles the lock of the region at the index, here region3; the second call
    // further down unlocks it again.
    controller->regionLockButtonClicked(2);
    focusInActiveWindow(c().canvas);
    // Taken after locking, so that the lock flag itself cannot count as a difference below.
    const SkinRegion before = selected();
    QTest::keyClick(c().canvas, Qt::Key_Delete);
    EXPECT_EQ(regionKeys(*controller), QStringList({"topbar", "library", "region3"}));
    EXPECT_EQ(controller->statusText(), StudioTexts::deleteLocked());
    QTest::keyClick(c().canvas, Qt::Key_Right);
    EXPECT_EQ(selected(), before) << "a locked region never moves";
    EXPECT_EQ(controller->statusText(), RegionEditTexts::moveLocked());

    controller->regionLockButtonClicked(2);
    focusInActiveWindow(c().canvas);
    QTest::keyClick(c().canvas, Qt::Key_Backspace);
    EXPECT_EQ(regionKeys(*controller), QStringList({"topbar", "library"}));
}

TEST_F(CanvasKeysTest, ControlDDuplicatesTheSelectedRegion)
{
    startWithRegion();
    QTest::keyClick(c().canvas, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(regionKeys(*controller), QStringList({"topbar", "library", "region3", "region3_2"}));
    // The copy goes right after its source, index 2, and takes over the selection; design, canvas
    // and table must all point to 3.
    EXPECT_EQ(controller->design().selectedIndex(), 3);
    EXPECT_EQ(c().canvas->selectedIndex(), 3);
    EXPECT_EQ(c().tableView->selectedRow(), 3);
    EXPECT_NEAR(selected().x, 0.3 + 10 / W, 1e-9);
    EXPECT_EQ(controller->statusText(), RegionEditTexts::regionDuplicated("region3", "region3_2"));
}

TEST_F(CanvasKeysTest, TheEndOfADragEndsItsUndoStep)
{
    startWithRegion();
    // Two steps merged into the same open drag would be one step; the end of the drag keeps the
    // next one apart.
    CanvasView *canvas = c().canvas;
    // x goes from 0.30 to 0.31 to 0.32. One undo must give 0.31; had the two drags merged into one
    // step, it would give 0.30.
    for (int drag = 0; drag < 2; ++drag) {
        QList<SkinRegion> moved = canvas->regions();
        moved[2].x += 0.01;
        canvas->setRegions(moved);
        // The same order as in a real drag: the canvas already holds the moved region when it
        // reports the change, and the end follows the change.
        controller->canvasDidChangeRegion(canvas, 2);
        controller->canvasDidFinishRegionDrag(canvas, 2);
    }
    const double x = selected().x;
    controller->design().undo();
    EXPECT_NEAR(selected().x, x - 0.01, 1e-9);
}

TEST_F(CanvasMenuTest, CutCopyAndPasteActOnRegionsWithTheCanvasFocusedAndOnTextInAField)
{
    StudioController &controller = launch();
    const MainWindowControls &c = controller.controls();
    focusInActiveWindow(c.canvas);
    QClipboard *clipboard = QGuiApplication::clipboard();

    menu().copy->trigger();
    // Asks the clipboard anew on each call, since every copy or cut replaces its contents.
    const auto holdsRegion = [clipboard] {
        const QMimeData *data = clipboard->mimeData();
        return data && data->hasFormat(RegionClipboard::mimeType);
    };
    ASSERT_TRUE(holdsRegion());
    menu().paste->trigger();
    // The paste lands directly after the selected region in the list: topbar is at 0, so the copy
    // gets index 1 and becomes the selection.
    EXPECT_EQ(regionKeys(controller), QStringList({"topbar", "topbar_2", "library"}));
    EXPECT_EQ(controller.design().selectedIndex(), 1);
    menu().cut->trigger();
    // After the cut, library is selected, which is why the next paste puts the region at the end
    // of the list.
    EXPECT_EQ(regionKeys(controller), QStringList({"topbar", "library"}));
    menu().paste->trigger();
    EXPECT_EQ(regionKeys(controller), QStringList({"topbar", "library", "topbar_2"}))
        << "pasted above the selection, library";

    // A text field keeps them for its text.
    focusInActiveWindow(c.skinNameField);
    c.skinNameField->setText(QStringLiteral("名字"));
    c.skinNameField->selectAll();
    menu().copy->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("名字"));
    // Copying text replaces the whole clipboard, so the region is gone; the paste on the canvas at
    // the end relies on that.
    EXPECT_FALSE(holdsRegion());
    // Moves the cursor to the end and drops the selection. With the text still selected the paste
    // would replace it and the field would look unchanged.
    c.skinNameField->end(false);
    menu().paste->trigger();
    EXPECT_EQ(c.skinNameField->text(), QStringLiteral("名字名字"));
    EXPECT_EQ(regionKeys(controller), QStringList({"topbar", "library", "topbar_2"}));

    // Text on the clipboard is no region.
    focusInActiveWindow(c.canvas);
    menu().paste->trigger();
    EXPECT_EQ(regionKeys(controller), QStringList({"topbar", "library", "topbar_2"}));
    EXPECT_EQ(controller.statusText(), RegionEditTexts::nothingToPaste());
}

TEST_F(CanvasKeysTest, AStillDroppedOnALockedRegionBecomesItsPicture)
{
    startWithRegion();
    // The lock stops moving and deleting, but not a new picture.
    controller->regionLockButtonClicked(2);
    const QString png = picture(QStringLiteral("dropped.png"));
    CanvasView *canvas = c().canvas;
    // The centre in view coordinates, which is what the drag events carry.
    const QPointF at = canvas->rect(canvas->regions().at(2)).center();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(png)});
    // A drop needs the enter and the move before it. The events only point to the mime data, which
    // therefore has to outlive all three.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);

    EXPECT_EQ(controller->design().regions().list().at(2).imagePath, png);
    EXPECT_EQ(controller->design().selectedIndex(), 2);
    EXPECT_EQ(controller->statusText(), StudioTexts::regionImageSet("region3", "dropped.png"));
    EXPECT_EQ(canvas->regions().at(2).imagePath, png);
}

TEST_F(CanvasKeysTest, DropsOffRegionsSetThePhotoTheLibraryOrRefuse)
{
    start();
    controller->performDrop(
        DropDecision::take(DropDecision::Action::LoadPhoto, picture(QStringLiteral("photo.png"))));
    EXPECT_FALSE(controller->design().backdrop().photoImage().isNull());

    // Six bytes of header without any image are enough, as just the path is compared.
    const QString gif = writeTestFile(m_home.path(QStringLiteral("pictures/loop.gif")), "GIF89a");
    controller->performDrop(DropDecision::take(DropDecision::Action::SetLibraryBackground, gif));
    EXPECT_EQ(controller->design().backdrop().slotImagePaths().value("library"), gif);

    const Alert refusal{QStringLiteral("无法读取图片"), QStringLiteral("x")};
    controller->performDrop(DropDecision::refuse(refusal));
    const QList<ScriptedDialogs::Call> alerts = dialogs.of(ScriptedDialogs::Kind::Alert);
    // Stops here on an empty list, because last() needs an element.
    ASSERT_FALSE(alerts.isEmpty());
    EXPECT_EQ(alerts.last().title, refusal.title);
    EXPECT_EQ(alerts.last().text, refusal.message);
}
