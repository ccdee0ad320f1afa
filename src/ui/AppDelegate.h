#pragma once

#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"
#include "studio/HandedOverFiles.h"
#include "studio/SeratoSession.h"
#include "ui/MainMenu.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Dialogs;
class QApplication;
class QMenuBar;
class StudioController;

// What the windowed program was asked to open with, as the entry point copies it from the
// command line.
struct StartupParameters
{
    std::optional<QString> initialPhotoPath;
    std::optional<PhotoTransform> initialTransform;
    bool previewDemo = false;
    int previewDemoRegions = 4;
    QList<RegionImageArg> regionImages;
    QList<RegionTransformArg> regionTransforms;
    std::optional<QString> launchSlotID;
};

// The windowed program's link between the entry point and the editor: once the event loop runs
// it creates the one studio controller, lets it build and show the main window and applies the
// start-up parameters; it takes the files the platform hands to the program, forwards the menu's
// commands and saves the current slot however the program ends.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(Dialogs &dialogs,
                         LaunchEnvironment environment = LaunchEnvironment::systemDefault(),
                         QObject *parent = nullptr);
    ~AppDelegate() override;

    // The application-wide look: the Fusion style, the dark palette and a CJK-capable font.
    static void applyApplicationLook(QApplication &application);

    void setStartupParameters(const StartupParameters &parameters) { m_parameters = parameters; }
    const StartupParameters &startupParameters() const { return m_parameters; }

    // Builds the main menu (buildMainMenu). On macOS it is the global menu bar at once;
    // elsewhere it goes into the main window when that is built.
    void installMainMenu();
    const MainMenuActions &menuActions() const { return m_actions; }

    // The start-up: the controller and its window, the offer of unsaved edits left by a run
    // that did not end normally, then the launch slot, the photo, the preview demo or the region
    // pictures and the region transforms, and last the files handed over meanwhile (a start-up
    // photo that exists wins over a handed-over picture).
    void applicationDidFinishLaunching();
    // Closing the main window quits the program.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

    // Files handed to the program (the platform's opened documents, --open): the first existing
    // file opens as a project or becomes the photo (HandedOverFiles), at once when the controller
    // exists, else at the end of start-up.
    void openFiles(const QStringList &paths);
    // Files a second instance handed over: the main window comes to the front (out of the
    // minimized state), then they open as openFiles opens them.
    void openFilesFromAnotherInstance(const QStringList &paths);
    const QList<HandedOverFiles::File> &waitingFiles() const { return m_handedOver.waiting(); }

    // Null until applicationDidFinishLaunching.
    StudioController *controller() const { return m_controller.get(); }

    // ---- Menu commands (nothing without a controller) ----
    void saveSkin();
    void saveProject();
    void openProject();
    void importSkinPack();
    void exportSkinPack();
    void launchSerato();
    // "显示": the canvas's zoom and the preview window.
    void zoomIn();
    void zoomOut();
    void fitCanvas();
    void openPreviewWindow();
    void showAbout();
    void hideApplication();
    // "退出 Vellacor": closes the main window, which saves the slot and ends the program.
    void quit();
    // An editing command (undo, redo, cut, copy, paste, selectAll) for the focused text field;
    // cut, copy and paste act on the canvas's selected region while the canvas has focus.
    void editAction(const QByteArray &slot);

signals:
    // The program should end now (the slot has been saved).
    void quitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void exportRunningChanged(bool running);
    void openHandedOver(const HandedOverFiles::File &file);

    Dialogs &m_dialogs;
    LaunchEnvironment m_environment;
    StartupParameters m_parameters;
    HandedOverFiles m_handedOver;
    std::unique_ptr<QMenuBar> m_menuBar;
    MainMenuActions m_actions;
    std::unique_ptr<StudioController> m_controller;
};
