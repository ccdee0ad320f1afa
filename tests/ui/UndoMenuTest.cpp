// The menu's "撤销" and "重做": on the design, unless a text field has focus.

#include "UiFixture.h"

#include "ui/AppDelegate.h"
#include "ui/DoubleSlider.h"
#include "ui/MainMenu.h"
#include "ui/MainWindow.h"
#include "ui/StudioController.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <memory>

namespace {

// The delegate's window, active, as the menu's shortcuts need it.
class UndoMenuTest : public DelegateWindowTest
{
protected:
    StudioController &launch()
    {
        // Hides the base class's launch() instead of overriding it, as that one is not virtual.
        // Tests of this class therefore get the active window, without which focusWidget() would
        // not report the focused widget.
        StudioController &controller = DelegateWindowTest::launch();
        QApplication::setActiveWindow(controller.window());
        return controller;
    }
};

} // namespace

// The same menu action has two targets, chosen by the focused widget. The test moves the focus
// between canvas and name field and checks after each undo which of the two changed.
TEST_F(UndoMenuTest, UndoActsOnTheTextInAFocusedFieldAndOnTheDesignElsewhere)
{
    StudioController &controller = launch();
    const MainWindowControls &c = controller.controls();
    CanvasView *canvas = c.canvas;
    canvas->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    EXPECT_FALSE(menu().undo->isEnabled()) << "nothing to undo yet";
    EXPECT_FALSE(menu().redo->isEnabled());

    QTest::mouseClick(c.addRegionBtn, Qt::LeftButton);
    // The design starts with two regions, so the added one makes three.
    ASSERT_EQ(controller.design().regions().list().size(), 3);
    canvas->setFocus();
    EXPECT_TRUE(menu().undo->isEnabled());

    // Typing a name in the field: the menu's undo takes back the typing, not the design.
    QLineEdit *field = c.skinNameField;
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    // With the old name selected, the typing replaces it, and a single undo in the field brings
    // the whole name back.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Club"));
    ASSERT_EQ(controller.design().skinName(), QStringLiteral("Club"));
    menu().undo->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("自定义皮肤1")) << "the field's own undo";
    EXPECT_EQ(controller.design().skinName(), QStringLiteral("自定义皮肤1"))
        << "the design follows the field";
    EXPECT_EQ(controller.design().regions().list().size(), 3) << "the design was left alone";
    // An undo of the design would have left a step to redo, so this tells the field's undo from
    // the design's even though the name changed back in both.
    EXPECT_FALSE(controller.design().canRedo()) << "no step of the design was undone";

    // With the canvas focused, the menu acts on the design: the typed name is one step, and the
    // added region the step before it.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("X"));
    // The focus must leave the field before the trigger, or the field's own undo would take the X
    // back again.
    canvas->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    menu().undo->trigger();
    EXPECT_EQ(controller.design().skinName(), QStringLiteral("自定义皮肤1"));
    EXPECT_EQ(field->text(), QStringLiteral("自定义皮肤1")) << "the field shows the design";
    EXPECT_EQ(controller.statusText(), QStringLiteral("已撤销：修改皮肤名称"));
    menu().undo->trigger();
    EXPECT_EQ(controller.design().regions().list().size(), 2);
    EXPECT_EQ(canvas->regions().size(), 2) << "the canvas was refreshed";
    EXPECT_EQ(controller.statusText(), QStringLiteral("已撤销：添加区域"));
    // Two undos empty the history: the X, then the region. The "Club" that was typed and taken
    // back in the field left no step of its own.
    EXPECT_FALSE(menu().undo->isEnabled());

    ASSERT_TRUE(menu().redo->isEnabled());
    menu().redo->trigger();
    EXPECT_EQ(controller.design().regions().list().size(), 3);
    EXPECT_EQ(controller.statusText(), QStringLiteral("已重做：添加区域"));
}

TEST_F(UndoMenuTest, ASliderDragIsOneStepEndedByItsRelease)
{
    StudioController &controller = launch();
    QSlider *steps = controller.controls().bgOpacitySlider->slider();
    // setSliderDown() emits the pressed and released signals of a real drag, so the values set in
    // between belong to one gesture.
    steps->setSliderDown(true);
    steps->setValue(steps->value() + 100);
    steps->setValue(steps->value() + 100);
    steps->setSliderDown(false);
    // The value after the first drag's two moves of 100. The first undo must return here, which
    // shows that the second drag is a step of its own.
    const double afterFirst = controller.design().backdrop().backgroundOpacity();
    steps->setSliderDown(true);
    steps->setValue(steps->value() + 100);
    steps->setSliderDown(false);

    controller.undo();
    EXPECT_DOUBLE_EQ(controller.design().backdrop().backgroundOpacity(), afterFirst);
    // Takes back both moves of the first drag at once, to the starting 0.35. A step for each move
    // would leave canUndo() true.
    controller.undo();
    EXPECT_DOUBLE_EQ(controller.design().backdrop().backgroundOpacity(), 0.35);
    EXPECT_FALSE(controller.design().canUndo());
}
