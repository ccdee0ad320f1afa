// Driving the editor without the mouse: Tab, Escape and Return on the canvas and in the
// inspector, and the "显示" menu with its zoom shortcuts.

#include "UiFixture.h"

#include "studio/RegionInspector.h"
#include "ui/AppDelegate.h"
#include "ui/InspectorPanel.h"
#include "ui/MainMenu.h"
#include "ui/RegionTableView.h"
#include "ui/views/CanvasView.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/ThemeButton.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Sends keys and menu commands to the editor and checks that the selection, the focus, the field
// texts and the zoom respond together. The keyboard tests start from three regions with the last
// one selected, then compare the design's selection with the canvas, the table and the inspector.
// The view menu tests launch through the AppDelegate instead, since the menu belongs to it. Key
// handling depends on focus, so the tests put it on the canvas or a field in an active window
// before they send keys. Both groups expect this status text after a fit that changed something.
const QString fitted = QStringLiteral("预览已适应窗口（100%）");

// The helpers read the selection from the design, so the tests can hold the canvas, the table and
// the inspector against one source.
class CanvasKeyboardTest : public ControllerTest
{
protected:
    // Three regions (topbar, library, region3), the last selected, the canvas focused.
    void startWithThreeRegions()
    {
        start();
        // The new region is appended to the built-in two and selected, which puts the selection at
        // index 2. The click comes before the focus call because the canvas must hold the focus
        // when the keys arrive.
        click(c().addRegionBtn);
        focusInActiveWindow(c().canvas);
    }

    int selection() const { return controller->design().selectedIndex(); }
    QString selectedKey() const
    {
        const SkinRegion *region = controller->design().regions().selectedRegion();
        // With nothing selected this gives an empty string, which is also what the inspector's
        // name field shows then.
        return region ? region->key : QString();
    }
    QLineEdit *nameField() const { return c().inspector->nameField(); }
};

using ViewMenuTest = DelegateWindowTest;

} // namespace

TEST_F(CanvasKeyboardTest, TabAndShiftTabWalkTheRegionsInDrawingOrderAndWrap)
{
    startWithThreeRegions();
    ASSERT_EQ(selection(), 2);
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // Each row continues from the one before, starting at index 2: Tab wraps to 0, then goes 1, 2
    // and 0 again, and the backward steps go 2, 1, 0 and 2. Shift+Tab appears both as Key_Backtab
    // and as Key_Tab with Shift, and both forms must walk backwards.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 0},        {Qt::Key_Tab, Qt::NoModifier, 1},
        {Qt::Key_Tab, Qt::NoModifier, 2},        {Qt::Key_Tab, Qt::NoModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 2}, {Qt::Key_Backtab, Qt::ShiftModifier, 1},
        {Qt::Key_Tab, Qt::ShiftModifier, 0},     {Qt::Key_Tab, Qt::ShiftModifier, 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(QKeySequence(step.key | step.modifiers).toString().toStdString());
        QTest::keyClick(c().canvas, step.key, step.modifiers);
        EXPECT_EQ(selection(), step.expected);
        EXPECT_EQ(c().canvas->selectedIndex(), step.expected);
        EXPECT_EQ(c().tableView->selectedRow(), step.expected) << "the table follows";
        EXPECT_EQ(nameField()->text(), selectedKey()) << "the inspector follows";
        // By default Qt would use Tab to move the focus to the next widget, so the canvas has to
        // take the key itself.
        EXPECT_TRUE(c().canvas->hasFocus()) << "Tab stays on the canvas";
    }
}

TEST_F(CanvasKeyboardTest, ControlOrMetaWithTabLeavesTheCanvasWithoutSelecting)
{
    startWithThreeRegions();
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The key that comes back to the canvas from where the focus went.
        Qt::Key back;
        Qt::KeyboardModifiers backModifiers;
    };
    // Each row leaves in one direction and returns in the other with the plain key, since Control
    // or Meta matters only for getting out of the canvas.
    const Case cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::MetaModifier, Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_Tab, Qt::NoModifier},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        // Every case starts from the canvas again, whatever the previous one did with the focus.
        focusInActiveWindow(c().canvas);
        QTest::keyClick(c().canvas, k.key, k.modifiers);
        QWidget *reached = QApplication::focusWidget();
        // The key for the way back is sent to this widget, so a null pointer has to end the test
        // here.
        ASSERT_NE(reached, nullptr);
        EXPECT_NE(reached, c().canvas) << "the focus moved on";
        EXPECT_EQ(selection(), 2) << "no region was walked to";
        QTest::keyClick(reached, k.back, k.backModifiers);
        EXPECT_TRUE(c().canvas->hasFocus()) << "the next stop over is the canvas again";
    }
}

TEST_F(CanvasKeyboardTest, EscapeClearsTheSelectionAndTheInspectorShowsNoRegion)
{
    startWithThreeRegions();
    // The undo text names the step that would be undone. If it is unchanged, clearing the
    // selection has left no entry in the history.
    const QString undoBefore = controller->design().undoText();
    QTest::keyClick(c().canvas, Qt::Key_Escape);
    EXPECT_EQ(selection(), -1);
    EXPECT_EQ(c().canvas->selectedIndex(), -1);
    EXPECT_EQ(c().tableView->selectedRow(), -1);
    EXPECT_TRUE(nameField()->text().isEmpty());
    // Without a region there is nothing for the fields to write to, so they are disabled as well
    // as emptied.
    EXPECT_FALSE(nameField()->isEnabled());
    EXPECT_FALSE(c().inspector->geometryField(RegionInspector::Geometry::X)->isEnabled());
    EXPECT_FALSE(c().regionImagePickBtn->isEnabled());
    EXPECT_TRUE(c().canvas->hasFocus());
    EXPECT_EQ(controller->design().undoText(), undoBefore) << "no step of the history";

    // From no selection, Tab starts at the first region and Shift+Tab at the last.
    QTest::keyClick(c().canvas, Qt::Key_Tab);
    EXPECT_EQ(selection(), 0);
    // Back to no selection, so that Shift+Tab starts from -1 and not from the first region.
    QTest::keyClick(c().canvas, Qt::Key_Escape);
    QTest::keyClick(c().canvas, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(selection(), 2);
}

TEST_F(CanvasKeyboardTest, ReturnFocusesTheInspectorsNameFieldOnlyWithASelection)
{
    startWithThreeRegions();
    QTest::keyClick(c().canvas, Qt::Key_Return);
    EXPECT_TRUE(nameField()->hasFocus());
    // Return moves the focus and leaves the text alone: the field still shows the name of the
    // selected region.
    EXPECT_EQ(nameField()->text(), "region3");

    focusInActiveWindow(c().canvas);
    QTest::keyClick(c().canvas, Qt::Key_Escape);
    QTest::keyClick(c().canvas, Qt::Key_Return);
    EXPECT_TRUE(c().canvas->hasFocus()) << "no region: nothing to edit";
    // The keypad's Enter has its own key code in Qt, so it needs a check apart from Return.
    QTest::keyClick(c().canvas, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(c().canvas->hasFocus());
    EXPECT_EQ(selection(), -1);
}

TEST_F(CanvasKeyboardTest, EscapeInAnInspectorFieldDropsTheTypingAndReturnsToTheCanvas)
{
    startWithThreeRegions();
    // A copy, not a reference: compared through a reference, the region would be checked against
    // itself and a change would go unnoticed.
    const SkinRegion before = *controller->design().regions().selectedRegion();
    const QString undoBefore = controller->design().undoText();
    QLineEdit *x = c().inspector->geometryField(RegionInspector::Geometry::X);
    // Taken before any typing, because this is the text that Escape has to bring back.
    const QString xShown = x->text();
    struct Case
    {
        const char *name;
        QLineEdit *field;
        QString shown;
    };
    const Case cases[] = {
        {"name", nameField(), QStringLiteral("region3")},
        {"x", x, xShown},
        {"opacity", c().inspector->opacityField(), c().inspector->opacityField()->text()},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        focusInActiveWindow(c().canvas);
        QTest::keyClick(c().canvas, Qt::Key_Return);
        focusInActiveWindow(k.field);
        k.field->selectAll();
        // 77 can serve as a name and as a number, so each field could accept it. Escape moves the
        // focus away, and if leaving the field committed the text, the comparison with the copy
        // would show it.
        QTest::keyClicks(k.field, QStringLiteral("77"));
        ASSERT_EQ(k.field->text(), "77");
        QTest::keyClick(k.field, Qt::Key_Escape);
        EXPECT_TRUE(c().canvas->hasFocus()) << "back to the canvas";
        // The text must be reset along with the focus change, or the field would show 77 for a
        // region that doesn't have it.
        EXPECT_EQ(k.field->text(), k.shown) << "the region's value again";
        EXPECT_EQ(*controller->design().regions().selectedRegion(), before)
            << "leaving the field committed nothing";
        EXPECT_EQ(controller->design().undoText(), undoBefore);
        EXPECT_EQ(selection(), 2);
    }
}

TEST_F(CanvasKeyboardTest, ReturnOrTabCommitsAnInspectorField)
{
    startWithThreeRegions();
    QTest::keyClick(c().canvas, Qt::Key_Return);
    ASSERT_TRUE(nameField()->hasFocus());
    nameField()->selectAll();
    QTest::keyClicks(nameField(), QStringLiteral("sticker"));
    // Return commits the name, and Tab further down commits x while also moving the focus on. The
    // two keys are checked on different fields.
    QTest::keyClick(nameField(), Qt::Key_Return);
    EXPECT_EQ(selectedKey(), "sticker");

    QLineEdit *x = c().inspector->geometryField(RegionInspector::Geometry::X);
    focusInActiveWindow(x);
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("100"));
    QTest::keyClick(x, Qt::Key_Tab);
    EXPECT_FALSE(x->hasFocus());
    // The field takes canvas pixels, while the region stores a fraction of the canvas width, so a
    // typed 100 is kept as 100 divided by that width. The tolerance allows for rounding on the
    // way.
    EXPECT_NEAR(controller->design().regions().selectedRegion()->x,
                100 / PhotoTransform::canvasWidth, 1e-9);
    // Escape after a commit shows the committed value: nothing is left to drop.
    focusInActiveWindow(x);
    QTest::keyClick(x, Qt::Key_Escape);
    EXPECT_EQ(x->text(), "100");
    EXPECT_EQ(selectedKey(), "sticker");
}

TEST_F(CanvasKeyboardTest, FitSaysSoOnlyWhenZoomOrPanChanged)
{
    start();
    // Another text is set first, so an untouched status line can be told from one that was written
    // again.
    controller->setStatus(QStringLiteral("别的"));
    controller->fitCanvas();
    EXPECT_EQ(controller->statusText(), QStringLiteral("别的")) << "already fitted";

    controller->zoomIn();
    controller->fitCanvas();
    EXPECT_EQ(controller->statusText(), fitted);

    // A pan alone, with the right button.
    controller->setStatus(QStringLiteral("别的"));
    CanvasView *canvas = c().canvas;
    const QPoint from = canvas->rect().center();
    QTest::mousePress(canvas, Qt::RightButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, from + QPoint(30, 20));
    QTest::mouseRelease(canvas, Qt::RightButton, Qt::NoModifier, from + QPoint(30, 20));
    // These two make sure that the drag moved the view and left the zoom at 1, so the message that
    // follows is owed to the pan alone.
    ASSERT_NE(canvas->panOffset(), QPointF());
    ASSERT_DOUBLE_EQ(canvas->zoom(), 1);
    controller->fitCanvas();
    EXPECT_EQ(canvas->panOffset(), QPointF());
    EXPECT_EQ(controller->statusText(), fitted);
}

TEST_F(ViewMenuTest, TheViewMenuFollowsEditWithZoomFitAndThePreview)
{
    launch();
    QMenuBar *bar = delegate->controller()->window()->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (QAction *action : bar->actions()) {
        titles << action->text();
    }
    const qsizetype edit = titles.indexOf(QStringLiteral("编辑"));
    // indexOf() gives -1 for a missing title. This check and the next keep the at() calls below
    // within the list.
    ASSERT_GE(edit, 0);
    ASSERT_LT(edit + 1, titles.size());
    EXPECT_EQ(titles.at(edit + 1), QStringLiteral("显示"));

    QMenu *view = bar->actions().at(edit + 1)->menu();
    ASSERT_NE(view, nullptr);
    struct Item
    {
        QString text;
        QList<QKeySequence> keys;
    };
    // Zooming in has two shortcuts because on many keyboards the plus sign shares a key with the
    // equals sign and needs Shift.
    const QList<Item> expected = {
        {QStringLiteral("放大"),
         {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)}},
        {QStringLiteral("缩小"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}},
        {QStringLiteral("适应窗口"), {QKeySequence(Qt::CTRL | Qt::Key_0)}},
        {QString(), {}}, // the separator
        {QStringLiteral("打开预览窗口"), {}},
    };
    const QList<QAction *> items = view->actions();
    // The loop indexes both lists with one counter, so their sizes must match before it starts.
    ASSERT_EQ(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items.at(i)->isSeparator(), expected.at(i).text.isEmpty());
        EXPECT_EQ(items.at(i)->text(), expected.at(i).text);
        EXPECT_EQ(items.at(i)->shortcuts(), expected.at(i).keys);
    }
    // The menu must hold the very actions that the delegate hands out, not copies with the same
    // text. Index 3 is skipped because it is the separator.
    EXPECT_EQ(items.at(0), menu().zoomIn);
    EXPECT_EQ(items.at(1), menu().zoomOut);
    EXPECT_EQ(items.at(2), menu().fitCanvas);
    EXPECT_EQ(items.at(4), menu().openPreview);
}

TEST_F(ViewMenuTest, EachItemDoesWhatItsButtonDoes)
{
    StudioController &controller = launch();
    const MainWindowControls &c = controller.controls();
    menu().zoomIn->trigger();
    EXPECT_DOUBLE_EQ(c.canvas->zoom(), 1.25);
    EXPECT_EQ(c.zoomLabel->text(), "125%");
    menu().zoomOut->trigger();
    // Each step multiplies or divides by 1.25, so two steps out from 1.25 pass through 1 and end
    // at 0.8.
    menu().zoomOut->trigger();
    EXPECT_DOUBLE_EQ(c.canvas->zoom(), 0.8);
    menu().fitCanvas->trigger();
    EXPECT_DOUBLE_EQ(c.canvas->zoom(), 1);
    EXPECT_EQ(controller.statusText(), fitted);

    // No preview exists before the item is used, so the one found afterwards was opened by it.
    ASSERT_EQ(controller.preview(), nullptr);
    menu().openPreview->trigger();
    ASSERT_NE(controller.preview(), nullptr);
    EXPECT_TRUE(controller.preview()->isVisible());
}

TEST_F(ViewMenuTest, TheZoomShortcutsWorkFromTheCanvas)
{
    StudioController &controller = launch();
    const MainWindowControls &c = controller.controls();
    focusInActiveWindow(c.canvas);
    struct Case
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double zoom;
    };
    // The zoom carries over from row to row: 1 becomes 1.25, then 1.5625, which is 1.25 squared,
    // then 1.25 again, and the last key resets it to 1. Reordering the rows changes the expected
    // values.
    const Case cases[] = {
        {Qt::Key_Equal, Qt::ControlModifier, 1.25},
        {Qt::Key_Plus, Qt::ControlModifier, 1.5625},
        {Qt::Key_Minus, Qt::ControlModifier, 1.25},
        {Qt::Key_0, Qt::ControlModifier, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        // Through the window, as the platform delivers keys, so the menu's shortcuts see them.
        QTest::keyClick(c.canvas->window()->windowHandle(), k.key, k.modifiers);
        EXPECT_TRUE(c.canvas->hasFocus());
        EXPECT_DOUBLE_EQ(c.canvas->zoom(), k.zoom);
    }
    // The last key found the zoom at 1.25, so the fit had something to change and reports it.
    EXPECT_EQ(controller.statusText(), fitted);
}
