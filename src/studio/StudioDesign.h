#pragma once

#include "studio/ExportJob.h"
#include "studio/Precheck.h"
#include "studio/RegionEdits.h"
#include "studio/ResolvedIcons.h"
#include "studio/SlotTexts.h"
#include "studio/StudioResult.h"

#include "export/ExportResult.h"
#include "media/IconTemplate.h"
#include "model/PhotoTransform.h"
#include "model/SkinRegion.h"
#include "store/ProjectFile.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The design being edited in the studio and every operation on it that needs no widget. The
// studio controller owns one, forwards control actions to it and shows what the returned
// StudioResult asks for; nothing here opens a dialog or touches a control.
//
// Operations that follow an open panel take the chosen path: the controller opens the panel
// (and only when canEditSelectedRegion() for a region picture), and a cancelled panel never
// reaches the design.
class StudioDesign
{
public:
    // The background partitions; a partition control's tag is its position in this list.
    static inline const QStringList slotKeys = {QStringLiteral("upper"), QStringLiteral("lower"),
                                                QStringLiteral("library")};
    // A moving library picture above this size is warned about.
    static constexpr qint64 movingPictureWarnBytes = 41943040;
    // Tags of the library-picture transform sliders and fields.
    static constexpr int tagLibraryScale = 10;
    static constexpr int tagLibraryOffsetX = 11;
    static constexpr int tagLibraryOffsetY = 12;
    // The size of the black base picture of an export without photo.
    static constexpr int blankBaseWidth = 1512;
    static constexpr int blankBaseHeight = 982;

    // The partition key of a control's tag; nothing outside slotKeys.
    static std::optional<QString> slotKeyForTag(int tag);
    // True for a file that the library partition takes without decoding (gif, mp4, mov, m4v).
    static bool isMovingPicture(const QString &path);
    // The name field's rule, Exporter::safeSkinName: trimmed, "/" and ":" made "_", "我的皮肤"
    // when empty.
    static QString cleanSkinName(const QString &text);
    // upper, lower and library at 1.0.
    static QMap<QString, double> defaultSlotOpacities();

    // A new design: the two built-in regions, the first selected, opacity 0.35, default font
    // colour, no photo, opacities 1, boundaries 0.42 and 0.64, the export root of the
    // preferences, slot1, and the name of the first slot of the slot library.
    StudioDesign();

    // ---- The state ----
    const QList<SkinRegion> &regions() const { return m_regions; }
    // −1 (none) or an index of regions().
    int selectedIndex() const { return m_selectedIndex; }
    // The selected region when the selection is valid.
    const SkinRegion *selectedRegion() const;
    // A valid selection of an unlocked region.
    bool canEditSelectedRegion() const;
    double backgroundOpacity() const { return m_bgOpacity; }
    QColor fontColor() const { return m_fontColor; }
    const QMap<QString, QString> &slotImagePaths() const { return m_slotImagePaths; }
    const QMap<QString, double> &slotOpacities() const { return m_slotOpacities; }
    double slotMid() const { return m_slotMid; }
    double slotLibrary() const { return m_slotLibrary; }
    // Where the whole-window photo came from; nothing without a photo.
    const std::optional<QString> &photoPath() const { return m_photoPath; }
    // The whole-window photo; a null image without one.
    const QImage &photoImage() const { return m_photoImage; }
    // Goes up by one whenever the photo is loaded or removed.
    int photoRevision() const { return m_photoRevision; }
    const PhotoTransform &photoTransform() const { return m_photoTransform; }
    const PhotoTransform &libraryTransform() const { return m_libraryTransform; }
    const QString &exportRoot() const { return m_exportRoot; }
    const QList<IconTemplate> &iconTemplates() const { return m_iconTemplates; }
    // Template name → replacement picture path.
    const QMap<QString, QString> &iconReplacements() const { return m_iconReplacements; }
    // The skin-name field's text as it stands.
    const QString &skinName() const { return m_skinName; }
    QString cleanedSkinName() const { return cleanSkinName(m_skinName); }
    // The slot whose project the design is saved into ("none" when there is none).
    const QString &currentSlotID() const { return m_currentSlotID; }
    // "取消自定义（用默认皮肤）" was chosen since the slot was loaded: Serato starts without a
    // skin, no card is active and the status bar says so, while the design still belongs to
    // currentSlotID().
    bool seratoUntouched() const { return m_seratoUntouched; }
    // The slot whose card is shown as active: currentSlotID(), or "none" after
    // "取消自定义（用默认皮肤）".
    QString activeCardID() const;

    // ---- Plain setters ----
    // The user edited the skin-name field.
    void setSkinName(const QString &text) { m_skinName = text; }
    void setCurrentSlotID(const QString &id)
    {
        m_currentSlotID = id;
        m_seratoUntouched = false;
    }
    // The photo transform, clamped (start-up's --scale/--offx/--offy).
    void setPhotoTransform(const PhotoTransform &transform);
    // Replaces the icon-replacement table as it stands (no file or template checks).
    void setIconReplacements(const QMap<QString, QString> &replacements);
    // Reads the export root again from the preferences (refreshExportDirLabel).
    void reloadExportRoot();
    // The folder chosen in the "选择导出目录" panel: remembered in the preferences.
    StudioResult chooseExportDir(const QString &path);

    // ---- Selection ----
    // Pulls a selection that is too large back to the last region (−1 without regions); the
    // first step of the full refresh. Returns the selection.
    int clampSelection();
    // canvasDidSelect / tableViewSelectionDidChange: an index inside the list becomes the
    // selection (full refresh); others are ignored.
    StudioResult canvasDidSelect(int index);
    StudioResult tableViewSelectionDidChange(int row) { return canvasDidSelect(row); }

    // ---- Regions ----
    StudioResult addRegion();
    StudioResult deleteRegion();
    // Sets the lock flag of the region at index and selects it; an index outside does nothing.
    StudioResult setRegionLocked(bool locked, int index);
    // The lock button of a table row: flips that region's lock.
    StudioResult regionLockButtonClicked(int row);
    // A drag on the canvas changed its copy of region index.
    StudioResult canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions);
    // The region picture chosen in the "选择区域图片" panel.
    StudioResult chooseRegionImage(const QString &path);
    StudioResult clearRegionImage();

    // ---- Background and partitions ----
    StudioResult bgOpacityChanged(double value);
    // The picture chosen in a partition row's panel.
    StudioResult pickSlotImage(const QString &key, const QString &path);
    StudioResult clearSlotImage(const QString &key);
    StudioResult slotOpacityChanged(const QString &key, double value);

    // ---- Library-picture transform ----
    // Tag 10 scale (0.2…3), 11 and 12 offsets (−1…1); other tags do nothing.
    StudioResult applyPhotoParam(int tag, double value);
    StudioResult photoSliderChanged(int tag, double value) { return applyPhotoParam(tag, value); }
    // A field's text, trimmed of blanks and tabs; text that is no number keeps the value the
    // field showed.
    StudioResult photoFieldChanged(int tag, const QString &text);
    StudioResult resetPhotoTransform();
    // The status of fitCanvas (the canvas itself belongs to the controller).
    static QString fitCanvasStatus();

    // ---- Whole-window photo ----
    // Decodes the file; an undecodable file leaves the state as it was and gives an alert.
    StudioResult loadPhoto(const QString &path);
    // No photo, no path; the revision goes up.
    StudioResult clearPhoto();

    // ---- Start-up ----
    StudioResult applyRegionTransforms(const QList<RegionTransformEntry> &list);
    static void applyRegionImages(const QList<RegionImageEntry> &list, QList<SkinRegion> &regions);
    // applyRegionImages on the design's own regions, then a full refresh.
    StudioResult applyRegionImages(const QList<RegionImageEntry> &list);
    // The region part of the preview demo; the controller then opens the preview window.
    StudioResult preparePreviewDemo(int regionCount,
                                    const QList<RegionImageEntry> &regionImages = {});

    // ---- Project file ----
    ProjectFile snapshotProject() const;
    StudioResult applyProject(const ProjectFile &project, bool quietMissingPhoto);
    // The file chosen in the "打开工程" panel; an unreadable file leaves the design as it was
    // and gives the alert "打开工程失败".
    StudioResult openProject(const QString &path);
    // Writes the snapshot to the file chosen in the "保存工程" panel; a failure gives the alert
    // "保存失败".
    StudioResult saveProject(const QString &path) const;

    // ---- Exported skin directory and icon templates ----
    // Nothing (and no change) when dir holds no regions.txt.
    std::optional<StudioResult> loadFromSkinDir(const QString &dir, const QString &name);
    void reloadIconTemplates();
    ResolvedIcons resolvedIcons() const;

    // ---- Slots ----
    // The default design under the given name.
    StudioResult resetEditorToDefaults(const QString &name);
    // Writes the current slot's project file; nothing for a non-slot id. A failure gives the
    // alert "槽位保存失败" unless silent.
    StudioResult saveCurrentSlot(bool silent);
    // Slot n's project, else its skin directory, else the default design. The status says what
    // was loaded, or begins with statusLead; either way it ends with what was left out.
    StudioResult loadCustomSlot(int n, const std::optional<QString> &statusLead = std::nullopt);

    // The slot workflow. After each of these the controller refreshes the slot cards and the
    // status bar (and rebuilds the cards first when slotListChanged is set).
    //
    // Start-up: the "activeSlot" slot when it is in the slot list, else the first slot of the
    // list (then stored as "activeSlot"); loaded as selectSlot loads it, its photo included.
    StudioResult loadInitialSlot();
    // A slot given on the command line: made current and active and loaded, without saving the
    // previous one; nothing for an id that names no slot.
    std::optional<StudioResult> applyLaunchSlot(const QString &id);
    // A card was clicked: the current slot is saved silently, the other one loaded. Clicking the
    // current slot's card changes nothing.
    StudioResult selectSlot(const QString &id);
    // "＋ 新建皮肤": saves the current slot, adds a slot, loads and saves its default design.
    StudioResult addCustomSkin();
    // "－ 删除当前": stops with an alert when there is no slot to delete, else asks.
    Precheck deleteCurrentCustomSkinCheck() const;
    // After the first button of that question: deletes the slot and loads the first one left.
    StudioResult deleteCurrentCustomSkin();
    // "取消自定义（用默认皮肤）": forgets the default skin and stores "none" as the active slot;
    // no card is active any more, but the design stays the current slot's and is still saved
    // there (seratoUntouched()). The controller then starts Serato without a skin.
    StudioResult cancelCustomSkin();
    // What the status bar says about the current slot.
    StatusBarTexts statusBar() const;
    // What the card of slot id shows, with the default skin name read once for all cards.
    static SlotCardTexts slotCard(const QString &id, const std::optional<QString> &defaultSkin);

    // ---- Export ----
    // The checks before an export; cleans the skin name.
    Precheck checkExport();
    // The other slots whose skin directory is the one this design exports into: the same
    // cleaned skin name (Exporter::safeSkinName) under the same export root, as their projects
    // name it (a project without export folder means the current one); a slot without a
    // readable project counts with its own skin directory when that exists. In slot order;
    // the current slot is never among them.
    QList<int> slotsSharingSkinDir() const;
    // The question before an export that would overwrite another slot's skin directory, with
    // the cancel answer as the default; nothing when no other slot uses it.
    std::optional<Question> sharedSkinDirQuestion() const;
    // The copy of every input that the export runs on (after checkExport went ahead).
    ExportJob prepareExport() const;
    // The report of a successful export; also makes the skin the default skin, the job's slot
    // the active one and saves the current slot silently. The controller then refreshes the
    // slot cards, the status bar and the Serato list.
    StudioResult finishExport(const ExportJob &job, const ExportResult &result);

private:
    void resetDesign();
    void setPhoto(const QImage &photo, const std::optional<QString> &path);
    bool hasValidSelection() const;
    bool hasNativeBackground() const;

    QList<SkinRegion> m_regions;
    int m_selectedIndex = 0;
    double m_bgOpacity = 0.35;
    QColor m_fontColor;
    QMap<QString, QString> m_slotImagePaths;
    QMap<QString, double> m_slotOpacities;
    double m_slotMid = 0.42;
    double m_slotLibrary = 0.64;
    std::optional<QString> m_photoPath;
    QImage m_photoImage;
    int m_photoRevision = 0;
    QString m_exportRoot;
    PhotoTransform m_photoTransform;
    PhotoTransform m_libraryTransform;
    QList<IconTemplate> m_iconTemplates;
    QMap<QString, QString> m_iconReplacements;
    QString m_skinName;
    QString m_currentSlotID = QStringLiteral("slot1");
    bool m_seratoUntouched = false;
};
