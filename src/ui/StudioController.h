#pragma once

#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"
#include "studio/ExportTask.h"
#include "studio/FlowPrompts.h"
#include "studio/SeratoSession.h"
#include "studio/StudioDesign.h"
#include "ui/views/CanvasViewDelegate.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class Dialogs;
class ExportRunner;
class MainWindow;
class PreviewWindow;
class SkinCardView;
struct MainWindowControls;
struct SlotResult;

// The controller of the main window. It owns the design being edited (StudioDesign), builds the
// window, forwards every control action, canvas callback and menu command to the design or the
// slot, export and launch operations, and shows what they return: alerts through the dialogs,
// texts in the status line, and the refreshes that bring the controls, the canvas and the
// preview back in step with the design. It decides nothing itself.
class StudioController : public QObject, public CanvasViewDelegate
{
    Q_OBJECT

public:
    StudioController(Dialogs &dialogs,
                     LaunchEnvironment environment = LaunchEnvironment::systemDefault(),
                     QObject *parent = nullptr);
    ~StudioController() override;

    StudioDesign &design() { return m_design; }
    const StudioDesign &design() const { return m_design; }
    // Null until buildAndShow().
    MainWindow *window() const { return m_window.get(); }
    const MainWindowControls &controls() const;
    // Null until the preview window was first opened (and again after the main window closed).
    PreviewWindow *preview() const { return m_preview.get(); }
    ExportRunner *exportRunner() const { return m_runner; }
    bool isExporting() const;
    const QMap<QString, SkinCardView *> &skinCards() const { return m_skinCards; }
    bool isSyncingUI() const { return m_syncing; }
    // The text of the status line.
    QString statusText() const;
    void setStatus(const QString &text);

    // ---- Window ----
    // Builds the window and shows it: the Serato list and engine state, the export folder, the
    // initial slot, then the window comes to the front with the canvas focused. Called once.
    void buildAndShow();
    void showWindow() { buildAndShow(); }

    // ---- Editing ----
    void addRegion();
    void deleteRegion();
    void regionLockButtonClicked(int row);
    void chooseRegionImage();
    void clearRegionImage();
    void bgOpacityChanged(double value);
    // The partition of a control's tag (0 upper, 1 lower, 2 library).
    void pickSlotImage(int tag);
    void clearSlotImage(int tag);
    void slotOpacityChanged(int tag, double value);
    // The library-picture transform controls (tags 10 scale, 11 and 12 offsets).
    void photoSliderChanged(int tag, double value);
    void photoFieldChanged(int tag);
    void resetPhotoTransform();
    void zoomIn();
    void zoomOut();
    void fitCanvas();
    // The preview window's "＋ 添加背景图片": the photo panel, then loadPhoto.
    void openImage();
    void tableViewSelectionDidChange();
    void skinNameEdited(const QString &text);

    // ---- CanvasViewDelegate ----
    void canvasDidSelect(CanvasView *canvas, int index) override;
    void canvasDidChangeRegion(CanvasView *canvas, int index) override;
    void canvasDidChangeZoom(CanvasView *canvas) override;

    // ---- Called by the application delegate ----
    void loadPhoto(const QString &path);
    // A project file handed over from outside, opened as openProject opens the chosen file.
    void openProjectFile(const QString &path);
    // Start-up's --scale/--offx/--offy (clamped).
    void setPhotoTransform(const PhotoTransform &transform);
    void applyRegionTransforms(const QList<RegionTransformArg> &list);
    void applyRegionImages(const QList<RegionImageArg> &list);
    void preparePreviewDemo(int regionCount, const QList<RegionImageArg> &regionImages = {});
    void applyLaunchSlot(const QString &id);
    void openPreviewWindow();
    void refreshPreview();
    void alert(const QString &title, const QString &message);

    // ---- Refreshes ----
    void syncUI();
    void syncPhotoTransformUI();
    void updateZoomLabel();
    void refreshPhotoLabel();
    void refreshExportDirLabel();

    // ---- Serato ----
    void refreshSeratoList();
    void refreshEngineState();
    void launchSerato();
    void restoreSerato();
    void chooseEngine();
    const SeratoSession &seratoSession() const { return m_serato; }

    // ---- Skin library ----
    void loadInitialSlot();
    void rebuildSkinCards();
    void refreshSlotCards();
    void refreshStatusBar();
    void selectSlot(const QString &id);
    void addCustomSkin();
    void deleteCurrentCustomSkin();
    void cancelCustomSkin();

    // ---- Saving ----
    // The top bar's and the panel's "保存皮肤": export, the report stays.
    void exportSkin();
    // The left column's and the menu's "保存皮肤": save the slot, export, "皮肤已保存到列表".
    void saveSkin();
    // "应用并重启 Serato": save the slot, export, then start Serato with the skin.
    void applySkinAndRestart();
    void chooseExportDir();
    void saveProject();
    void openProject();

    // ---- Quitting ----
    // The main window is about to close: waits for a running export to report, then
    // windowWillClose(). Always lets the window close.
    bool windowShouldClose();
    // Saves the current slot silently, closes and drops the preview window and asks the
    // application to quit (quitRequested).
    void windowWillClose();
    // Any other way of quitting (the menu, the system, logging out): waits for a running export
    // to report, then saves the current slot silently. A slot is saved once per quit: a second
    // call without an edit in between does nothing.
    void saveBeforeQuit();

signals:
    // The main window was closed: the application should end.
    void quitRequested();
    // An export started (true) or reported (false).
    void exportRunningChanged(bool running);

private:
    void connectControls();
    void show(const StudioResult &result);
    void show(const SlotResult &result);
    void libraryTransformRefresh();
    void regionDragRefresh();
    void runExport(ExportCompletion completion);
    void exportFinished(const ExportTask &task, const ExportOutcome &outcome);
    void exportRunningUpdate(bool running);
    // The engine dot, its text and the launch button as the session has them.
    void showEngineState();
    void designEdited() { m_savedForQuit = false; }
    // A value typed into a library-transform field counts once the field's editing ends; a
    // card click or quitting does not end it. Applies such a value before the design is saved.
    void applyTypedFields();

    Dialogs &m_dialogs;
    SeratoSession m_serato;
    StudioDesign m_design;
    FlowPrompts m_prompts;
    ExportRunner *m_runner = nullptr;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<PreviewWindow> m_preview;
    QMap<QString, SkinCardView *> m_skinCards;
    bool m_syncing = false;
    bool m_savedForQuit = false;
};
