#pragma once

#include "../launch/LaunchFixtures.h"
#include "ScriptedDialogs.h"
#include "TempHome.h"

#include "studio/ExportRunner.h"
#include "ui/AppDelegate.h"
#include "ui/MainMenu.h"
#include "ui/MainWindow.h"
#include "ui/StudioController.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>

// A real main window on a temporary home and preferences, with scripted dialogs and fake system
// tools (a temporary Applications folder, launchctl, pkill, pgrep and open that only log).
class ControllerTest : public TempHomeTest
{
protected:
    StudioController &start()
    {
        controller = std::make_unique<StudioController>(dialogs, tools.environment());
        controller->buildAndShow();
        return *controller;
    }

    const MainWindowControls &c() const { return controller->controls(); }

    // A PNG picture in the temporary folder.
    QString picture(const QString &name, const QSize &size = QSize(64, 40),
                    const QColor &color = Qt::red)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = m_home.path(QStringLiteral("pictures/") + name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // The engine library where AppPaths::dylib() looks first in the home folder.
    QString installEngine()
    {
        return writeTestFile(m_home.home() + QStringLiteral("/Lumeshade/bin/lumeshade.dylib"), "x");
    }

    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Types into a field as a user does and ends the editing with Return.
    static void type(QLineEdit *field, const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Waits for a running export to be reported; true when none runs or it was reported.
    bool waitForExport()
    {
        if (!controller->isExporting()) {
            return true;
        }
        QSignalSpy reported(controller->exportRunner(), &ExportRunner::finished);
        return reported.wait(60000);
    }

    ScriptedDialogs dialogs;
    FakeTools tools;
    std::unique_ptr<StudioController> controller;
};

// The window built by the application delegate, with its menu.
class DelegateWindowTest : public TempHomeTest
{
protected:
    StudioController &launch()
    {
        delegate = std::make_unique<AppDelegate>(dialogs, tools.environment());
        delegate->installMainMenu();
        delegate->applicationDidFinishLaunching();
        return *delegate->controller();
    }
    const MainMenuActions &menu() const { return delegate->menuActions(); }

    ScriptedDialogs dialogs;
    FakeTools tools;
    std::unique_ptr<AppDelegate> delegate;
};

// Focuses the widget in its active window, for the reason given.
inline void focusInActiveWindow(QWidget *widget, Qt::FocusReason reason = Qt::OtherFocusReason)
{
    widget->window()->activateWindow();
    QApplication::setActiveWindow(widget->window());
    widget->setFocus(reason);
    ASSERT_TRUE(QTest::qWaitFor([widget] { return widget->hasFocus(); }));
}

// The keys of the design's regions, in order.
inline QStringList regionKeys(const StudioController &controller)
{
    QStringList keys;
    for (const SkinRegion &region : controller.design().regions().list()) {
        keys << region.key;
    }
    return keys;
}
