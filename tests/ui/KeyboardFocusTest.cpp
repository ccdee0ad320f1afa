/*
 * Drives a running main window with synthetic keys and clicks, then checks where the focus lands,
 * which widget the ring marks and what the panel scrolls into view. The fixture starts the window
 * and waits until it is active before a test body runs, because Qt reports no focus widget in an
 * inactive window. One helper records the raw chain of focused widgets, and another folds it into
 * the stops a user would count, which are then compared with an expected order. Colours are read
 * from a grab of the whole window. One test does without the fixture and presses keys on bare
 * buttons.
 */
#include "UiFixture.h"

#include "ui/ColorSwatchButton.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/RegionTableView.h"
#include "ui/views/CanvasView.h"
#include "ui/views/FocusRing.h"
#include "ui/views/FocusRingOverlay.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Forces the system's tab behaviour for one test and puts the previous one back.
class TabBehaviour
{
public:
    // The old value is read in the initialiser list, before the body overwrites the
    // application-wide setting. Reading it any later would save the forced value.
    explicit TabBehaviour(Qt::TabFocusBehavior behaviour)
        : m_previous(QGuiApplication::styleHints()->tabFocusBehavior())
    {
        QGuiApplication::styleHints()->setTabFocusBehavior(behaviour);
    }
    // Runs on an early return from a failed ASSERT too, so the forced setting can't leak into the
    // next test.
    ~TabBehaviour() { QGuiApplication::styleHints()->setTabFocusBehavior(m_previous); }
    // A copy would write the old value back a second time, at the end of its own life.
    TabBehaviour(const TabBehaviour &) = delete;
    TabBehaviour &operator=(const TabBehaviour &) = delete;

private:
    Qt::TabFocusBehavior m_previous;
};

// What a stop of the tab chain is, for the failure messages.
std::string describe(const QWidget *widget)
{
    // QApplication::focusWidget() is null when nothing has the focus, so a chain can hold null
    // entries and the failure message must still print.
    if (!widget) {
        return "(nothing)";
    }
    QString text = QString::fromLatin1(widget->metaObject()->className());
    // Buttons are told apart by their text. The object name is a fallback for other widgets only,
    // so a button without text prints just its class name and a space.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        text += QStringLiteral(" ") + button->text();
    } else if (!widget->objectName().isEmpty()) {
        text += QStringLiteral(" ") + widget->objectName();
    }
    return text.toStdString();
}

std::string describe(const QList<QWidget *> &chain)
{
    std::string text;
    for (const QWidget *widget : chain) {
        text += describe(widget) + "\n";
    }
    return text;
}

} // namespace

class KeyboardFocusTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, then start(), and only then is the window looked up through
        // c().
        ControllerTest::SetUp();
        start();
        QWidget *window = c().canvas->window();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        // A fatal failure in SetUp makes GoogleTest skip the test body. Without it the tests would
        // go on with a null focus widget and send keys to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    QWidget *window() const { return c().canvas->window(); }
    // The cast is unchecked, so it relies on the canvas's top-level window being a MainWindow.
    FocusRing *ring() const { return static_cast<MainWindow *>(window())->focusRing(); }

    // Presses Tab (or Shift+Tab) from `from` until the focus comes back to it, and records each
    // control it reaches. The canvas walks its regions with Tab, so Ctrl+Tab leaves it.
    QList<QWidget *> walk(QWidget *from, bool forward = true, int limit = 120)
    {
        // The reason matches the direction, so the first control counts as reached by the keyboard
        // like those after it. The chain starts with the widget that really got the focus, which
        // shows if `from` refused it.
        from->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        QList<QWidget *> chain = {QApplication::focusWidget()};
        // The limit ends a walk that never returns to `from`, for example when two controls pass
        // the focus back and forth. At 120 the chain then holds 121 entries, far more than the
        // longest expected list, so the size check fails instead of the test hanging.
        for (int i = 0; i < limit; ++i) {
            QWidget *focused = QApplication::focusWidget();
            // Going forward, the canvas gets Ctrl+Tab and other widgets plain Tab. Going back, the
            // canvas gets Ctrl+Shift+Backtab and the others Shift+Backtab, which is the form in
            // which Qt delivers Shift+Tab.
            const Qt::KeyboardModifiers modifiers =
                (focused == c().canvas ? Qt::ControlModifier : Qt::NoModifier) |
                (forward ? Qt::NoModifier : Qt::ShiftModifier);
            QTest::keyClick(focused, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
            // Checked before the append, so `from` stands in the chain once, at the front, and the
            // chain's length is the number of widgets visited.
            if (QApplication::focusWidget() == from) {
                break;
            }
            chain.append(QApplication::focusWidget());
        }
        return chain;
    }

    // The control that stands for a stop: the inspector's fields and boxes are its own block.
    QWidget *stopOf(QWidget *widget) const
    {
        if (widget && c().inspector->isAncestorOf(widget)) {
            return c().inspector;
        }
        // The focus sits on the QSlider inside a DoubleSlider, while the expected lists name the
        // DoubleSlider, so the inner one is mapped to its parent. A null widget passes through
        // both checks and comes back as null.
        if (auto *slider =
                qobject_cast<DoubleSlider *>(widget ? widget->parentWidget() : nullptr)) {
            return slider;
        }
        return widget;
    }

    // The chain as stops, with the inspector's block once.
    QList<QWidget *> stops(const QList<QWidget *> &chain) const
    {
        QList<QWidget *> result;
        for (QWidget *widget : chain) {
            QWidget *stop = stopOf(widget);
            // Only neighbouring inspector entries are merged. A button, two inspector fields and
            // another button give three stops, but a Tab stuck on some other control still shows
            // up twice, and so does an inspector block that is left and entered again.
            if (result.isEmpty() || result.last() != stop || stop != c().inspector) {
                result.append(stop);
            }
        }
        return result;
    }

    // Null when no card is active, so a test has to check the result before using it.
    SkinCardView *activeCard() const
    {
        for (SkinCardView *card : controller->skinCards()) {
            if (card->isActive()) {
                return card;
            }
        }
        return nullptr;
    }

    // The cards top to bottom.
    QList<SkinCardView *> cards() const
    {
        QList<SkinCardView *> result;
        for (int i = 0; i < c().skinListStack->count(); ++i) {
            // A layout item without a widget, such as a spacer, gives null here, and the cast
            // leaves it out along with widgets of other types.
            if (auto *card = qobject_cast<SkinCardView *>(c().skinListStack->itemAt(i)->widget())) {
                result.append(card);
            }
        }
        return result;
    }

    // The colour of a window pixel, at a point of `widget`.
    QColor pixel(QWidget *widget, const QPoint &point)
    {
        // The whole window is grabbed rather than the widget alone, so the image also holds what
        // is painted over the widget by others, and a point just outside its bounds can be read.
        const QImage image = window()->grab().toImage();
        // The grab is in device pixels. At a ratio of 2, the window point (10, 4) is read at (20,
        // 8).
        const QPoint at = widget->mapTo(window(), point) * image.devicePixelRatio();
        return image.pixelColor(at);
    }
};

TEST_F(KeyboardFocusTest, TabFollowsTheReadingOrderAndShiftTabGoesBack)
{
    c().tableView->selectOnly(0);
    const MainWindowControls &k = c();
    // Reading order: the top bar, the left column (one stop for the cards), the canvas and its
    // zoom bar, then the settings panel top to bottom.
    QList<QWidget *> expected = {k.saveProjectBtn,
                                 k.openProjectBtn,
                                 k.openImageBtn,
                                 k.seratoPopup,
                                 k.rescanBtn,
                                 k.engineBtn,
                                 k.exportBtn,
                                 k.launchBtn,
                                 k.restoreBtn,
                                 activeCard(),
                                 k.addSkinBtn,
                                 k.deleteSkinBtn,
                                 k.skinNameField,
                                 k.saveSkinBtn,
                                 k.applySkinBtn,
                                 k.cancelCustomBtn,
                                 k.canvas,
                                 k.zoomOutBtn,
                                 k.zoomInBtn,
                                 k.fitBtn,
                                 k.bgOpacitySlider,
                                 k.slotPickButtons.at(2),
                                 k.slotClearButtons.at(2),
                                 k.slotOpacitySliders.at(2)};
    // Each slider is followed at once by its own field: slider 0, field 0, slider 1, field 1, and
    // so on. Appending all sliders and then all fields would describe a different order.
    for (int i = 0; i < 3; ++i) {
        expected << k.photoSliders.at(i) << k.photoFields.at(i);
    }
    expected << k.resetPhotoBtn << k.fontColorBtn;
    for (int i = 0; i < 3; ++i) {
        expected << k.windowPhotoSliders.at(i) << k.windowPhotoFields.at(i);
    }
    expected << k.resetWindowPhotoBtn << k.addRegionBtn << k.deleteRegionBtn << k.tableView
             << k.regionImagePickBtn << k.regionImageClearBtn << k.inspector << k.chooseExportDirBtn
             << k.panelExportBtn;
    // Disabled controls are passed over, as Qt does.
    expected.removeIf([](QWidget *widget) { return !widget->isEnabled(); });
    ASSERT_NE(activeCard(), nullptr);

    const QList<QWidget *> forward = stops(walk(k.saveProjectBtn));
    // The sizes must match before the loop, because at(i) on a shorter list is out of range. The
    // printed chain shows where the two part.
    ASSERT_EQ(forward.size(), expected.size()) << describe(forward);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(forward.at(i), expected.at(i)) << "stop " << i << ": " << describe(forward.at(i))
                                                 << ", expected " << describe(expected.at(i));
    }

    QList<QWidget *> backward = stops(walk(k.saveProjectBtn, false));
    ASSERT_EQ(backward.size(), expected.size()) << describe(backward);
    // Both walks begin at the same button, so only the rest is turned round. With forward A B C D
    // the backward walk gives A D C B, and reversing from the second entry on gives A B C D again.
    std::reverse(backward.begin() + 1, backward.end());
    EXPECT_EQ(backward, expected);
}

TEST_F(KeyboardFocusTest, WithoutFullKeyboardAccessTabReachesOnlyFieldsTheTableAndTheCanvas)
{
    struct Case
    {
        Qt::TabFocusBehavior behaviour;
        bool reachesControls;
    };
    for (const Case &k :
         {Case{Qt::TabFocusTextControls, false}, Case{Qt::TabFocusListControls, false},
          Case{Qt::TabFocusAllControls, true}}) {
        SCOPED_TRACE(int(k.behaviour));
        // Lives for one pass of the loop, so each case starts from the system's own setting.
        TabBehaviour behaviour(k.behaviour);
        // The walk starts at a text field because a text field takes Tab under all three
        // behaviours, which lets the walk come back to its start and end.
        const QList<QWidget *> chain = walk(c().skinNameField);
        EXPECT_TRUE(chain.contains(c().canvas));
        EXPECT_TRUE(chain.contains(c().tableView));
        EXPECT_TRUE(chain.contains(c().photoFields.at(0)));
        EXPECT_TRUE(chain.contains(c().windowPhotoFields.at(2)));
        bool controls = false;
        for (QWidget *widget : chain) {
            const bool control =
                qobject_cast<QAbstractButton *>(widget) || qobject_cast<QSlider *>(widget) ||
                qobject_cast<QComboBox *>(widget) || qobject_cast<SkinCardView *>(widget);
            // Checked per widget so that a failure names the control that should have been passed
            // over.
            if (!k.reachesControls) {
                EXPECT_FALSE(control) << describe(widget);
            }
            controls = controls || control;
        }
        // The check inside the loop does nothing in the all-controls case. This one makes that
        // case prove that at least one control was reached.
        EXPECT_EQ(controls, k.reachesControls);
    }
}

TEST_F(KeyboardFocusTest, TheCardsAreOneStopMovedByTheArrowsAndSwitchedBySpaceOrReturn)
{
    const QList<SkinCardView *> list = cards();
    ASSERT_EQ(list.size(), 3);
    ASSERT_EQ(activeCard(), list.at(0));
    // Kept to show that the arrow keys leave the current design alone.
    const QString first = controller->design().currentSlotID();

    // Tab into the list lands on the active card; Tab from it leaves the list.
    c().restoreBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().restoreBtn, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list.at(0));
    EXPECT_TRUE(ring()->shows(list.at(0)));

    // The arrows move the focus only; the ends stay where they are.
    struct Step
    {
        Qt::Key key;
        int focused;
    };
    // Starting on card 0, the steps go to 0 (Up at the top stays), 1, 2, 2 (Down at the bottom
    // stays) and 1. The loop therefore ends on card 1, and the next key press relies on that.
    for (const Step &step : {Step{Qt::Key_Up, 0}, Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2},
                             Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1}}) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), list.at(step.focused));
        EXPECT_TRUE(ring()->shows(list.at(step.focused)));
        EXPECT_EQ(controller->design().currentSlotID(), first);
    }

    // One stop both ways, from the card that holds the focus.
    QTest::keyClick(list.at(1), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), c().addSkinBtn) << describe(QApplication::focusWidget());
    // The way back lands on card 0, the active one, although card 1 was the last to hold the
    // focus.
    QTest::keyClick(c().addSkinBtn, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), list.at(0)) << "back on the active card";
    QTest::keyClick(list.at(0), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), c().restoreBtn);

    // Space and Return switch to the focused card.
    for (const auto &[key, card] : {std::pair{Qt::Key_Space, 1}, std::pair{Qt::Key_Return, 2}}) {
        list.at(card)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list.at(card), key);
        // Card 0 is active at first and each key gets a different card, so neither check can pass
        // without a real switch. The pointers in `list` are used again after a switch, which
        // relies on the cards not being rebuilt by it.
        EXPECT_EQ(controller->design().currentSlotID(), list.at(card)->slotID());
    }
}

TEST_F(KeyboardFocusTest, ACardClickGivesNoFocus)
{
    // Puts the focus on a known widget, so the last check can tell that the click left it there.
    c().canvas->setFocus(Qt::MouseFocusReason);
    const QList<SkinCardView *> list = cards();
    ASSERT_GE(list.size(), 2);
    QTest::mouseClick(list.at(1), Qt::LeftButton);
    EXPECT_EQ(controller->design().currentSlotID(), list.at(1)->slotID());
    EXPECT_EQ(QApplication::focusWidget(), c().canvas) << describe(QApplication::focusWidget());
}

TEST_F(KeyboardFocusTest, TheRegionTableIsOneStopAndItsArrowsMoveBetweenRows)
{
    RegionTableView *table = c().tableView;
    ASSERT_GE(table->rowCount(), 2);
    for (int row = 0; row < table->rowCount(); ++row) {
        // A lock button that took the focus would add a stop of its own for its row.
        EXPECT_EQ(table->lockButton(row)->focusPolicy(), Qt::NoFocus) << row;
    }
    table->selectOnly(0);
    // In a Qt table the arrow keys move from the current cell, which is kept apart from the
    // selection, so both are put on row 0.
    table->setCurrentCell(0, 0);
    table->setFocus(Qt::TabFocusReason);

    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->selectedRow(), 1);
    // The canvas has to follow the row that the key selected.
    EXPECT_EQ(c().canvas->selectedIndex(), 1);
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(table->selectedRow(), 0);

    QTest::keyClick(table, Qt::Key_Tab);
    QWidget *next = QApplication::focusWidget();
    EXPECT_NE(next, table);
    // Comparing with the table alone would miss a focus that went to a widget inside it. The
    // unchanged row below shows that Tab didn't step through the cells either.
    EXPECT_FALSE(table->isAncestorOf(next)) << describe(next);
    EXPECT_EQ(next, c().regionImagePickBtn);
    EXPECT_EQ(table->selectedRow(), 0);

    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), c().deleteRegionBtn);
}

TEST(KeyboardActivation, SpaceClicksButtonsAndBoxesAndReturnClicksButtons)
{
    struct Case
    {
        const char *name;
        // Takes the parent, so that each case builds a new button owned by its own stage.
        std::function<QAbstractButton *(QWidget *)> make;
        Qt::Key key;
        int clicks;
    };
    const Case cases[] = {
        {"theme button, Space",
         [](QWidget *parent) {
             return new ThemeButton(QStringLiteral("保存工程"), ThemeButton::Style::Secondary,
                                    parent);
         },
         Qt::Key_Space, 1},
        {"theme button, Return",
         [](QWidget *parent) {
             return new ThemeButton(QStringLiteral("保存工程"), ThemeButton::Style::Primary,
                                    parent);
         },
         Qt::Key_Return, 1},
        {"theme button, Enter",
         [](QWidget *parent) {
             return new ThemeButton(QStringLiteral("选图…"), ThemeButton::Style::Ghost, parent);
         },
         Qt::Key_Enter, 1},
        {"check box, Space",
         [](QWidget *parent) { return new QCheckBox(QStringLiteral("锁定"), parent); },
         Qt::Key_Space, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Declared before the spy and so destroyed after it. The stage deletes the button, which
        // needs no delete of its own.
        QWidget stage;
        QAbstractButton *button = k.make(&stage);
        button->setFocusPolicy(Qt::TabFocus);
        stage.show();
        QApplication::setActiveWindow(&stage);
        button->setFocus(Qt::TabFocusReason);
        // keyClick sends a press and a release. Both are needed, as Qt clicks a button for Space
        // on the release.
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        QTest::keyClick(button, k.key);
        EXPECT_EQ(clicks.count(), k.clicks);
        button->setEnabled(false);
        QTest::keyClick(button, k.key);
        // The spy counts across both key presses, so the total must still be 1. A click on the
        // disabled button would make it 2.
        EXPECT_EQ(clicks.count(), k.clicks) << "a disabled one ignores the key";
    }
}

TEST_F(KeyboardFocusTest, TheRingShowsAfterTheKeyboardOnlyAndInsideTheControl)
{
    ThemeButton *button = c().openProjectBtn; // a secondary button: a card-coloured fill
    // Both points lie one pixel inside the bounds: `edge` on the left side at half height,
    // `middle` on the top side at half width.
    const QPoint edge(1, button->height() / 2);
    const QPoint middle(button->width() / 2, 1);

    // Focus given before any key shows none (the window starts with the canvas focused).
    c().canvas->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(ring()->target(), nullptr);
    EXPECT_NE(pixel(button, edge), Theme::accentBright);

    // The focus is put one control earlier, so that a real key press brings it to the button. The
    // ring goes by the last kind of input, and setFocus() alone is no key press.
    c().saveProjectBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().saveProjectBtn, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_TRUE(ring()->shows(button));
    EXPECT_TRUE(button->property(FocusRing::keyboardProperty).toBool());
    EXPECT_EQ(pixel(button, edge), Theme::accentBright);
    EXPECT_EQ(pixel(button, middle), Theme::accentBright);
    EXPECT_NE(pixel(button, QPoint(button->width() / 2, button->height() / 2 - 6)),
              Theme::accentBright)
        << "only a ring: the inside keeps its look";
    // Inside the bounds: the pixel just left of the button is the bar's.
    EXPECT_NE(pixel(button, QPoint(-1, button->height() / 2)), Theme::accentBright);

    // The canvas shows one around its card after Shift+Tab, none after a click.
    c().zoomOutBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().zoomOutBtn, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), c().canvas);
    EXPECT_TRUE(ring()->shows(c().canvas));
    EXPECT_EQ(pixel(c().canvas, QPoint(c().canvas->width() / 2, 1)), Theme::accentBright);
    // One ring serves the window, so it must have left the button when it went to the canvas.
    EXPECT_FALSE(ring()->shows(button));
    EXPECT_NE(pixel(button, edge), Theme::accentBright);

    // Leaves the canvas first, so the click really moves the focus there.
    c().saveProjectBtn->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(c().canvas, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(QApplication::focusWidget(), c().canvas);
    EXPECT_FALSE(ring()->shows(c().canvas));
    EXPECT_EQ(ring()->target(), nullptr);
    EXPECT_NE(pixel(c().canvas, QPoint(c().canvas->width() / 2, 1)), Theme::accentBright);

    // Focus moved by the program after a click shows none; after a key, it does.
    c().bgOpacitySlider->slider()->setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(ring()->shows(c().bgOpacitySlider->slider()));
    // Shift alone moves no focus, yet it counts as keyboard input, so the next focus set by the
    // program gets a ring.
    QTest::keyClick(c().bgOpacitySlider->slider(), Qt::Key_Shift);
    c().canvas->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(ring()->shows(c().canvas));

    // A click on a slider focuses it without a ring.
    QSlider *slider = c().bgOpacitySlider->slider();
    // The last input before this was a key, so the click itself has to end the keyboard state.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, slider->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), slider);
    EXPECT_FALSE(ring()->shows(slider));
}

TEST_F(KeyboardFocusTest, TextFieldsKeepTheirBorderAndGetNoRing)
{
    QLineEdit *field = c().skinNameField;
    c().deleteSkinBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().deleteSkinBtn, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(ring()->target(), nullptr);
    EXPECT_FALSE(ring()->shows(field));
    // The field paints its own border in `accent` at x = 0, whereas the ring uses `accentBright`.
    EXPECT_EQ(pixel(field, QPoint(0, field->height() / 2)), Theme::accent);
}

TEST_F(KeyboardFocusTest, FocusMovingIntoThePanelScrollsItToTheFocusedControl)
{
    window()->resize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight);
    // Lets the pending resize and layout events run, otherwise the scroll range read below could
    // be that of the old size.
    QTest::qWait(0);
    auto *panel = qobject_cast<QScrollArea *>(c().regionPane);
    ASSERT_NE(panel, nullptr);
    QScrollBar *bar = panel->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel must scroll at this size";
    bar->setValue(0);

    // Maps the widget to the viewport, so the result follows the scroll position. The whole widget
    // must fit: one 24 high at y = 290 in a viewport 300 high counts as out of view.
    const auto inView = [panel](QWidget *widget) {
        const QRect shown(widget->mapTo(panel->viewport(), QPoint(0, 0)), widget->size());
        return panel->viewport()->rect().contains(shown);
    };
    QWidget *last = c().chooseExportDirBtn;
    // If the control were in view already, the checks after the key press would prove no
    // scrolling.
    ASSERT_FALSE(inView(last));
    // Shift+Tab from the footer's button lands on the panel's last control.
    c().panelExportBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().panelExportBtn, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), last);
    EXPECT_GT(bar->value(), 0);
    EXPECT_TRUE(inView(last));

    // Tab from the zoom bar comes in at the top again.
    c().fitBtn->setFocus(Qt::TabFocusReason);
    QTest::keyClick(c().fitBtn, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), c().bgOpacitySlider->slider());
    // The focus is on the inner slider, but the whole DoubleSlider around it must be visible. The
    // panel was scrolled down before, so it has to move up again.
    EXPECT_TRUE(inView(c().bgOpacitySlider));
}
