#pragma once

#include "studio/DesignBackdrop.h"
#include "studio/DesignSlots.h"
#include "studio/DesignState.h"
#include "studio/EditedRegions.h"
#include "studio/ExportJob.h"
#include "studio/Precheck.h"
#include "studio/ResolvedIcons.h"
#include "studio/SlotTexts.h"
#include "studio/StudioResult.h"

#include "export/ExportResult.h"
#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"
#include "model/SkinRegion.h"
#include "store/ProjectFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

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
    StudioResult addRegion();
    StudioResult deleteRegion();
    StudioResult setRegionLocked(bool locked, int index);
    StudioResult regionLockButtonClicked(int row);
    StudioResult canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions);
    StudioResult chooseRegionImage(const QString &path);
    StudioResult clearRegionImage();

    // ---- Background, partitions and photo (DesignBackdrop) ----
    StudioResult bgOpacityChanged(double value);
    StudioResult pickSlotImage(const QString &key, const QString &path);
    StudioResult clearSlotImage(const QString &key);
    StudioResult slotOpacityChanged(const QString &key, double value);
    StudioResult applyPhotoParam(int tag, double value);
    StudioResult photoSliderChanged(int tag, double value) { return applyPhotoParam(tag, value); }
    StudioResult photoFieldChanged(int tag, const QString &text);
    StudioResult resetPhotoTransform();
    // The status of fitCanvas (the canvas itself belongs to the controller).
    static QString fitCanvasStatus();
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

private:
    // Every change of the design's content passes through here, with what the change returns.
    template <typename Change> auto edit(Change &&change) { return change(m_state); }

    DesignState m_state;
    DesignSlots m_slots;
};
