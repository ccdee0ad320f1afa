#pragma once

#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"
#include "studio/DropPlan.h"
#include "studio/ExportTask.h"
#include "studio/FlowPrompts.h"
#include "studio/RecoveryWriter.h"
#include "studio/SeratoSession.h"
#include "studio/SkinPackJob.h"
#include "studio/StudioDesign.h"
#include "ui/FocusParking.h"
#include "ui/views/CanvasViewDelegate.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class Dialogs;
class ExportRunner;
class SkinPackRunner;
class MainWindow;
class QAction;
class PreviewWindow;
class SkinCardView;
class StatusAnnouncer;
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
    SkinPackRunner *skinPackRunner() const { return m_packRunner; }
    bool isExporting() const;
    const QMap<QString, SkinCardView *> &skinCards() const { return m_skinCards; }
    bool isSyncingUI() const { return m_syncing; }
    // The text of the status line.
    QString statusText() const;
    // Shows the text on the status line; the screen reader speaks it at the next pause.
    void setStatus(const QString &text);
    // Null until buildAndShow().
    StatusAnnouncer *statusAnnouncer() const { return m_announcer.get(); }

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

    // ---- The selected region's inspector, the font colour and the photo transform ----
    void renameRegion();
    void regionGeometryEdited(RegionInspector::Geometry field);
    void regionOpacityChanged(double value);
    void regionOpacityFieldChanged();
    void setRegionCircle(bool circle);
    void setSelectedRegionLocked(bool locked);
    void moveRegionForward();
    void moveRegionBackward();
    // The region picture's transform controls (tags 40 scale, 41 and 42 offsets).
    void regionPictureSliderChanged(int tag, double value);
    void regionPictureFieldChanged(int tag);
    void resetRegionPictureTransform();
    // The font colour swatch: the colour chooser, then the chosen colour.
    void chooseFontColor();
    // The whole-window photo's transform controls (tags 20 scale, 21 and 22 offsets).
    void windowPhotoSliderChanged(int tag, double value);
    void windowPhotoFieldChanged(int tag);
    void resetWindowPhotoTransform();
    // The inspector, the font colour row and the photo transform controls as the design has
    // them; part of the full refresh and of a canvas drag's light one.
    void syncInspector();
    void skinNameEdited(const QString &text);

    // ---- CanvasViewDelegate ----
    void canvasDidSelect(CanvasView *canvas, int index) override;
    void canvasDidChangeRegion(CanvasView *canvas, int index) override;
    void canvasDidChangeZoom(CanvasView *canvas) override;
    void canvasDidFinishRegionDrag(CanvasView *canvas, int index) override;
    void canvasNudge(CanvasView *canvas, int dxPoints, int dyPoints) override;
    void canvasDeleteRequested(CanvasView *canvas) override;
    void canvasDuplicateRequested(CanvasView *canvas) override;
    void canvasSelectNext(CanvasView *canvas, int step) override;
    void canvasClearSelection(CanvasView *canvas) override;
    // Focus to the inspector's name field while a region is selected.
    void canvasEditSelected(CanvasView *canvas) override;

    // ---- The canvas's clipboard and drops ----
    // The menu's cut, copy or paste (slot "cut", "copy", "paste") while the canvas has focus:
    // done on the selected region and true; false for any other command or focus, which the
    // caller then hands to the focused widget (a text field keeps them for its text).
    bool canvasEditAction(const QByteArray &slot);
    void cutRegion();
    void copyRegion();
    void pasteRegion();
    // What dropped files do, as the drop targets on the canvas and the window decided.
    void performDrop(const DropDecision &decision);

    // ---- Undo and redo ----
    // The menu's undo or redo (slot "undo" or "redo"): done on the design and true, unless a
    // text field has focus; then false, and the caller hands the command to that field.
    bool historyEditAction(const QByteArray &slot);
    void undo();
    void redo();
    // The menu's "撤销" and "重做", enabled while there is something to undo or redo, or a text
    // field has focus.
    void attachHistoryActions(QAction *undo, QAction *redo);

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
    // Start-up, before the launch options: offers back the unsaved edits a run that did not end
    // normally left, one slot after the other, then keeps the edits from here on for the next
    // start. Edits recovered into the current slot are saved first when a launch slot follows.
    void recoverUnsavedEdits(bool launchSlotFollows);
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

    // ---- Skin packs ----
    // "导出皮肤包…": the save panel, then the pack is written on a worker.
    void exportSkinPack();
    // "导入皮肤包…": the open panel, then importSkinPackFile.
    void importSkinPack();
    // A pack chosen, dropped or handed over: unpacked on a worker, then opened in a new slot.
    void importSkinPackFile(const QString &path);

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
    // Ends the design's continuous edits where the controls end them: a slider's release, a
    // slider's keyboard step, the end of editing the skin-name field.
    void connectHistory();
    void updateHistoryActions();
    void connectInspector();
    // An inspector field's edit: shown, then the inspector is filled again, so a refused or
    // junk text gives way to the value the design keeps.
    void showInspectorEdit(const StudioResult &result);
    // Speaks the settled place of the region that moved since before, if one did.
    void speakMovedPlace(const QList<SkinRegion> &before);
    // The drop targets on the canvas and the window, reporting to performDrop.
    void installDropTargets();
    void show(const StudioResult &result);
    void show(const SlotResult &result);
    void libraryTransformRefresh();
    void regionDragRefresh();
    void runExport(ExportCompletion completion);
    void exportFinished(const ExportTask &task, const ExportOutcome &outcome);
    // The save buttons, "删除当前" and the launch button while an export or a pack job runs
    // (enabled false) and after it.
    void enableSavingControls(bool enabled);
    void exportRunningUpdate(bool running);
    void skinPackRunningUpdate(bool running);
    void skinPackFinished(const SkinPackJob &job, const SkinPackOutcome &outcome);
    // A pack request while a skin export or a pack job runs: false after saying so.
    bool skinPackMayStart();
    // The running export's progress on the top bar's save button.
    void exportProgressUpdate(const QString &text);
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
    SkinPackRunner *m_packRunner = nullptr;
    QString m_packSavedButtonTitle;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<PreviewWindow> m_preview;
    std::unique_ptr<StatusAnnouncer> m_announcer;
    QMap<QString, SkinCardView *> m_skinCards;
    bool m_syncing = false;
    bool m_savedForQuit = false;
    FocusParking m_savingFocus;
    QPointer<QAction> m_undoAction;
    QPointer<QAction> m_redoAction;
    // Made by recoverUnsavedEdits; declared last so it goes before the design it listens to.
    std::unique_ptr<RecoveryWriter> m_recoveryWriter;
};
