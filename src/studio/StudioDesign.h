#pragma once

#include "studio/ClipboardOutcome.h"
#include "studio/DesignBackdrop.h"
#include "studio/DesignHistory.h"
#include "studio/DesignSlots.h"
#include "studio/DesignState.h"
#include "studio/EditedRegions.h"
#include "studio/ExportJob.h"
#include "studio/Precheck.h"
#include "studio/RegionInspector.h"
#include "studio/ResolvedIcons.h"
#include "studio/SlotTexts.h"
#include "studio/StudioResult.h"

#include "export/ExportResult.h"
#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"
#include "model/SkinRegion.h"
#include "store/ProjectFile.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The design being edited in the studio and every operation on it that needs no widget. The
// studio controller owns one, forwards control actions to it and shows what the returned
// StudioResult asks for; nothing here opens a dialog or touches a control.
//
// The design is composed of its content (DesignState: the regions, the background, the skin
// name, the icon replacements) and its slot and project side (DesignSlots). Its parts can be
// read directly; every change of the content goes through the design's own operations.
//
// Operations that follow an open panel take the chosen path: the controller opens the panel
// (and only when regions().canEditSelectedRegion() for a region picture), and a cancelled panel
// never reaches the design.
class StudioDesign
{
public:
    // The window's partition controls and library-transform controls use these tags.
    static inline const QStringList &slotKeys = DesignBackdrop::slotKeys;
    static constexpr int tagLibraryScale = DesignBackdrop::tagLibraryScale;
    static constexpr int tagLibraryOffsetX = DesignBackdrop::tagLibraryOffsetX;
    static constexpr int tagLibraryOffsetY = DesignBackdrop::tagLibraryOffsetY;
    static constexpr int tagPhotoScale = DesignBackdrop::tagPhotoScale;
    static constexpr int tagPhotoOffsetX = DesignBackdrop::tagPhotoOffsetX;
    static constexpr int tagPhotoOffsetY = DesignBackdrop::tagPhotoOffsetY;

    // A new design: the two built-in regions, the first selected, opacity 0.35, default font
    // colour, no photo, opacities 1, boundaries 0.42 and 0.64, the export root of the
    // preferences, slot1, and the name of the first slot of the slot library.
    StudioDesign();

    // ---- The parts ----
    const DesignState &state() const { return m_state; }
    const EditedRegions &regions() const { return m_state.regions; }
    const DesignBackdrop &backdrop() const { return m_state.backdrop; }
    const DesignSlots &slotSide() const { return m_slots; }

    // ---- Shared by every part ----
    // The skin-name field's text as it stands.
    const QString &skinName() const { return m_state.skinName; }
    // −1 (none) or an index of regions().list().
    int selectedIndex() const { return m_state.regions.selectedIndex(); }
    // The name field's rule, Exporter::safeSkinName: trimmed, "/" and ":" made "_", "我的皮肤"
    // when empty.
    QString cleanedSkinName() const;
    const QString &currentSlotID() const { return m_slots.currentSlotID(); }
    QString activeCardID() const { return m_slots.activeCardID(); }
    const QString &exportRoot() const { return m_slots.exportRoot(); }

    // ---- Plain setters ----
    // The user edited the skin-name field.
    void setSkinName(const QString &text);
    void setCurrentSlotID(const QString &id) { m_slots.setCurrentSlotID(id); }
    // The photo transform, clamped (start-up's --scale/--offx/--offy).
    void setPhotoTransform(const PhotoTransform &transform);
    // Replaces the icon-replacement table as it stands (no file or template checks).
    void setIconReplacements(const QMap<QString, QString> &replacements);
    // Reads the export root again from the preferences (refreshExportDirLabel).
    void reloadExportRoot() { m_slots.reloadExportRoot(); }
    // The folder chosen in the "选择导出目录" panel: remembered in the preferences.
    StudioResult chooseExportDir(const QString &path) { return m_slots.chooseExportDir(path); }

    // ---- Regions (EditedRegions) ----
    int clampSelection();
    StudioResult canvasDidSelect(int index);
    StudioResult tableViewSelectionDidChange(int row) { return canvasDidSelect(row); }
    // The canvas's Tab and Shift+Tab (EditedRegions::selectNext) and Escape (clearSelection):
    // changes of the selection alone, no step of the history.
    StudioResult selectNextRegion(int step);
    StudioResult clearSelection();
    StudioResult addRegion();
    StudioResult deleteRegion();
    StudioResult setRegionLocked(bool locked, int index);
    StudioResult regionLockButtonClicked(int row);
    StudioResult canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions);
    StudioResult chooseRegionImage(const QString &path);
    StudioResult clearRegionImage();
    // The canvas's keyboard and clipboard editing (CanvasEditing): arrows move the selected
    // region by canvas points, Ctrl+D duplicates it, the menu cuts, copies and pastes it.
    StudioResult nudgeSelected(int dxPoints, int dyPoints);
    StudioResult duplicateSelected();
    ClipboardOutcome copySelected() const;
    ClipboardOutcome cutSelected();
    StudioResult pasteRegion(const QByteArray &clipboardBytes);
    // A picture dropped on region index (locked or not): its own picture, and it is selected.
    StudioResult setRegionPicture(int index, const QString &path);

    // ---- The selected region's inspector (RegionInspector) ----
    StudioResult renameRegion(const QString &text);
    StudioResult setRegionGeometry(RegionInspector::Geometry field, const QString &text);
    StudioResult regionOpacityChanged(double value);
    StudioResult regionOpacityFieldChanged(const QString &text);
    StudioResult setRegionCircle(bool circle);
    StudioResult moveRegionForward();
    StudioResult moveRegionBackward();
    StudioResult regionPictureSliderChanged(int tag, double value);
    StudioResult regionPictureFieldChanged(int tag, const QString &text);
    StudioResult resetRegionPictureTransform();
    // The video panel's font colour (font.color of the skin).
    StudioResult setFontColor(const QColor &color);
    // The whole-window photo's own transform controls (tags 20 scale, 21 and 22 offsets).
    StudioResult windowPhotoSliderChanged(int tag, double value);
    StudioResult windowPhotoFieldChanged(int tag, const QString &text);
    StudioResult resetWindowPhotoTransform();

    // ---- Background, partitions and photo (DesignBackdrop) ----
    StudioResult bgOpacityChanged(double value);
    StudioResult pickSlotImage(const QString &key, const QString &path);
    StudioResult clearSlotImage(const QString &key);
    StudioResult slotOpacityChanged(const QString &key, double value);
    StudioResult applyPhotoParam(int tag, double value);
    StudioResult photoSliderChanged(int tag, double value) { return applyPhotoParam(tag, value); }
    StudioResult photoFieldChanged(int tag, const QString &text);
    StudioResult resetPhotoTransform();
    // The status of fitCanvas (the canvas itself belongs to the controller): said only when the
    // fit changed the zoom or the pan, nothing when the canvas was fitted already.
    static std::optional<QString> fitCanvasStatus(bool zoomOrPanChanged);
    StudioResult loadPhoto(const QString &path);
    StudioResult clearPhoto();

    // ---- Start-up ----
    StudioResult applyRegionTransforms(const QList<RegionTransformArg> &list);
    // The pictures on the design's own regions, then a full refresh.
    StudioResult applyRegionImages(const QList<RegionImageArg> &list);
    // The region part of the preview demo; the controller then opens the preview window.
    StudioResult preparePreviewDemo(int regionCount,
                                    const QList<RegionImageArg> &regionImages = {});

    // ---- Project file, skin directory and icons (DesignSlots) ----
    ProjectFile snapshotProject() const { return m_slots.snapshotProject(m_state); }
    StudioResult applyProject(const ProjectFile &project, bool quietMissingPhoto);
    StudioResult openProject(const QString &path);
    // The edits kept for the current slot by a run that did not end normally, applied as one
    // step that undo takes back to the design loaded before.
    StudioResult applyRecovered(const ProjectFile &project);
    StudioResult saveProject(const QString &path) const;
    std::optional<StudioResult> loadFromSkinDir(const QString &dir, const QString &name);
    void reloadIconTemplates();
    ResolvedIcons resolvedIcons() const { return m_slots.resolvedIcons(m_state); }

    // ---- Slots (DesignSlots) ----
    // After each of the slot workflow's operations the controller refreshes the slot cards and
    // the status bar (and rebuilds the cards first when slotListChanged is set).
    StudioResult resetEditorToDefaults(const QString &name);
    StudioResult saveCurrentSlot(bool silent) const;
    StudioResult loadCustomSlot(int n, const std::optional<QString> &statusLead = std::nullopt);
    StudioResult loadInitialSlot();
    std::optional<StudioResult> applyLaunchSlot(const QString &id);
    StudioResult selectSlot(const QString &id);
    StudioResult addCustomSkin();
    // An imported skin pack's project in a new slot (DesignSlots::addImportedSkin).
    StudioResult addImportedSkin(const ProjectFile &project);
    Precheck deleteCurrentCustomSkinCheck() const { return m_slots.deleteCurrentCustomSkinCheck(); }
    StudioResult deleteCurrentCustomSkin();
    StudioResult cancelCustomSkin() { return m_slots.cancelCustomSkin(); }
    StatusBarTexts statusBar() const { return m_slots.statusBar(m_state); }

    // ---- Export (ExportPreparation) ----
    Precheck checkExport();
    QList<int> slotsSharingSkinDir() const;
    std::optional<Question> sharedSkinDirQuestion() const;
    ExportJob prepareExport() const;
    // The controller then refreshes the slot cards, the status bar and the Serato list.
    StudioResult finishExport(const ExportJob &job, const ExportResult &result);

    // ---- History (DesignHistory) ----
    // Ends the open continuous edit (a canvas drag, a slider drag, typing in a field): the next
    // change is a step of its own. Harmless when none is open; there is nothing to show.
    StudioResult finishContinuousEdit();
    // Takes the last step back (a full refresh and "已撤销：" + its name); nothing to undo
    // changes nothing and shows nothing.
    StudioResult undo();
    // Brings the last undone step back ("已重做：" + its name).
    StudioResult redo();
    bool canUndo() const { return m_history->canUndo(); }
    bool canRedo() const { return m_history->canRedo(); }
    QString undoText() const { return m_history->undoText(); }
    QString redoText() const { return m_history->redoText(); }
    const DesignHistory &history() const { return *m_history; }

    // ---- Listeners (the recovery writer) ----
    // Called after every change of the content, undo and redo included; empty for none.
    void setChangeListener(std::function<void()> listener)
    {
        m_history->setChangeListener(std::move(listener));
    }
    // Called with a slot's number once its project was written or before it is deleted.
    void setSlotSettledListener(std::function<void(int n)> listener)
    {
        m_slots.setSlotSettledListener(std::move(listener));
    }

private:
    // Every change of the design's content passes through here, with what the change returns.
    // A change that leaves the state as it was is no step; an empty name is none either (a
    // change of the selection alone). The undo of a step brings its selection back as well.
    template <typename Change> auto edit(const QString &step, Change &&change)
    {
        return editContinuous(step, QString(), std::forward<Change>(change));
    }
    // A change that belongs to a continuous edit: changes with the same merge key are one step
    // until finishContinuousEdit().
    template <typename Change>
    auto editContinuous(const QString &step, const QString &mergeKey, Change &&change)
    {
        const DesignState before = m_state;
        if constexpr (std::is_void_v<std::invoke_result_t<Change &, DesignState &>>) {
            change(m_state);
            recordStep(before, step, mergeKey);
        } else {
            auto result = change(m_state);
            recordStep(before, step, mergeKey);
            return result;
        }
    }
    // A change that puts another design in place (a slot loaded, start-up's arguments): the
    // history starts anew after it.
    template <typename Change> auto replaceDesign(Change &&change)
    {
        const DesignState before = m_state;
        const QString slotBefore = m_slots.currentSlotID();
        if constexpr (std::is_void_v<std::invoke_result_t<Change &, DesignState &>>) {
            change(m_state);
            forgetHistoryIfReplaced(before, slotBefore);
        } else {
            auto result = change(m_state);
            forgetHistoryIfReplaced(before, slotBefore);
            return result;
        }
    }
    // Start-up's arguments: applied as the design the user starts from, so never undone.
    template <typename Change> auto startUpChange(Change &&change)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Change &, DesignState &>>) {
            change(m_state);
            m_history->clear();
        } else {
            auto result = change(m_state);
            m_history->clear();
            return result;
        }
    }
    // Kept for changes not yet named: they are no steps.
    template <typename Change> auto edit(Change &&change)
    {
        return edit(QString(), std::forward<Change>(change));
    }
    void recordStep(const DesignState &before, const QString &step, const QString &mergeKey);
    // Another slot or another design: the steps so far belong to what was replaced. A refused
    // slot operation replaces nothing and keeps them.
    void forgetHistoryIfReplaced(const DesignState &before, const QString &slotBefore);

    DesignState m_state;
    DesignSlots m_slots;
    std::unique_ptr<DesignHistory> m_history;
};
