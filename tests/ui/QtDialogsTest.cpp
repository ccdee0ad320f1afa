// The Qt dialogs themselves, on the offscreen platform: which answer the keyboard gives.

#include "ui/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Presses key on the modal dialog as soon as it is up, from inside its own event loop, and
// closes it without an answer when the key did not.
void pressWhenShown(Qt::Key key)
{
    QTimer::singleShot(0, [key] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            pressWhenShown(key);
            return;
        }
        QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, key);
        const QPointer<QDialog> open = dialog;
        QTimer::singleShot(0, [open] {
            if (open && open->isVisible()) {
                open->done(QDialog::Rejected);
            }
        });
    });
}

} // namespace

TEST(QtDialogsTest, ReturnPressesTheDefaultButtonAndEscapeTheCancelAnswer)
{
    struct Case
    {
        const char *name;
        Qt::Key key;
        int defaultButton;
        int answer;
    };
    const QList<Case> cases = {
        {"Return on a delete question", Qt::Key_Return, 1, 1},
        {"Return on a plain question", Qt::Key_Return, 0, 0},
        {"Escape", Qt::Key_Escape, 0, 1},
        {"Escape with three buttons", Qt::Key_Escape, 0, 2},
    };
    for (const Case &c : cases) {
        QtDialogs dialogs;
        QStringList buttons = {QStringLiteral("删除"), QStringLiteral("取消")};
        if (c.answer == 2) {
            buttons.insert(1, QStringLiteral("稍后"));
        }
        pressWhenShown(c.key);
        EXPECT_EQ(dialogs.ask(QStringLiteral("删除「自定义皮肤2」？"),
                              QStringLiteral("工程文件与导出目录都会被删除，无法撤销。"), buttons,
                              c.defaultButton),
                  c.answer)
            << c.name;
    }
}

TEST(QtDialogsTest, FilePanelsShowTheNamedTypeRows)
{
    QtDialogs dialogs;
    QStringList shown;
    // Reads the type rows of the file panel once it is up, and cancels it.
    const std::function<void()> readRowsWhenShown = [&shown, &readRowsWhenShown] {
        QTimer::singleShot(0, [&shown, &readRowsWhenShown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                readRowsWhenShown();
                return;
            }
            shown = dialog->nameFilters();
            dialog->reject();
        });
    };

    const OpenPanel panel = Pickers::slotImage();
    readRowsWhenShown();
    EXPECT_FALSE(dialogs.openFile(panel));
    EXPECT_EQ(shown, Pickers::nameFilters(panel.types));

    shown.clear();
    readRowsWhenShown();
    EXPECT_FALSE(dialogs.saveFile(Pickers::saveProjectTitle(), QStringLiteral("a.skinproj"),
                                  Pickers::projectExtension()));
    EXPECT_EQ(shown, QStringList{QStringLiteral("皮肤工程 (*.skinproj *.SKINPROJ)")});
}

namespace {

// Runs action inside the modal dialog's own event loop as soon as the dialog is up.
void whenShown(const std::function<void(QDialog *)> &action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            whenShown(action);
            return;
        }
        action(dialog);
    });
}

} // namespace

TEST(QtDialogsTest, TheKeyboardReturnsToTheControlThatHadItWhenADialogCloses)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("载入…"));
    auto *second = new QPushButton(QStringLiteral("选图…"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    second->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(second->hasFocus());

    QtDialogs dialogs;
    dialogs.setWindow(&window);
    struct Case
    {
        const char *name;
        // Whether a pop-up of the dialog (its path completer) is still open as the dialog closes.
        bool popupOpen;
    };
    for (const Case &c : {Case{"plain", false}, Case{"completer still open", true}}) {
        whenShown([&c](QDialog *dialog) {
            std::unique_ptr<QWidget> popup;
            if (c.popupOpen) {
                popup = std::make_unique<QWidget>(dialog, Qt::Popup);
                popup->resize(120, 80);
                popup->show();
            }
            dialog->done(QDialog::Rejected);
            QCoreApplication::processEvents();
        });
        EXPECT_FALSE(dialogs.openFile(Pickers::regionImage())) << c.name;
        // Without a window manager (as here) nothing else makes the window active again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }))
            << c.name;
        EXPECT_EQ(QApplication::focusWidget(), second) << c.name;
    }
}
