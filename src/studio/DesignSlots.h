#pragma once

#include "studio/DesignState.h"
#include "studio/Precheck.h"
#include "studio/ResolvedIcons.h"
#include "studio/SlotTexts.h"
#include "studio/StudioResult.h"

#include "media/IconTemplate.h"
#include "store/ProjectFile.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The slot and project side of the design: which slot the design belongs to, the export root,
// the icon templates, and the operations that bring a design in from a slot, a project file or
// an exported skin directory, or write it out to them. Each operation works on the design's
// state handed to it.
class DesignSlots
{
public:
    // The export root of the preferences, slot1.
    DesignSlots();

    // The slot whose project the design is saved into ("none" when there is none).
    const QString &currentSlotID() const { return m_currentSlotID; }
    // "取消自定义（用默认皮肤）" was chosen since the slot was loaded: Serato starts without a
    // skin, no card is active and the status bar says so, while the design still belongs to
    // currentSlotID().
    bool seratoUntouched() const { return m_seratoUntouched; }
    // The slot whose card is shown as active: currentSlotID(), or "none" after
    // "取消自定义（用默认皮肤）".
    QString activeCardID() const;
    const QString &exportRoot() const { return m_exportRoot; }
    const QList<IconTemplate> &iconTemplates() const { return m_iconTemplates; }

    void setCurrentSlotID(const QString &id);
    // Reads the export root again from the preferences (refreshExportDirLabel).
    void reloadExportRoot();
    // The folder chosen in the "选择导出目录" panel: remembered in the preferences.
    StudioResult chooseExportDir(const QString &path);
    // An export of the job's slot finished: that slot's card is the active one again.
    void exported(const QString &slotID);

    // ---- Icon templates ----
    // Scans the templates again and drops the replacements of templates that are gone.
    void reloadIconTemplates(DesignState &state);
    ResolvedIcons resolvedIcons(const DesignState &state) const;

    // ---- Project file ----
    ProjectFile snapshotProject(const DesignState &state) const;
    StudioResult applyProject(DesignState &state, const ProjectFile &project,
                              bool quietMissingPhoto);
    // The file chosen in the "打开工程" panel; an unreadable file leaves the design as it was
    // and gives the alert "打开工程失败".
    StudioResult openProject(DesignState &state, const QString &path);
    // Writes the snapshot to the file chosen in the "保存工程" panel; a failure gives the alert
    // "保存失败".
    StudioResult saveProject(const DesignState &state, const QString &path) const;
    // Nothing (and no change) when dir holds no regions.txt.
    std::optional<StudioResult> loadFromSkinDir(DesignState &state, const QString &dir,
                                                const QString &name);

    // ---- Slots ----
    // The default design under the given name.
    StudioResult resetEditorToDefaults(DesignState &state, const QString &name);
    // Writes the current slot's project file; nothing for a non-slot id. A failure gives the
    // alert "槽位保存失败" unless silent.
    StudioResult saveCurrentSlot(const DesignState &state, bool silent) const;
    // Slot n's project, else its skin directory, else the default design. The status says what
    // was loaded, or begins with statusLead; either way it ends with what was left out.
    StudioResult loadCustomSlot(DesignState &state, int n,
                                const std::optional<QString> &statusLead = std::nullopt);

    // Start-up: the "activeSlot" slot when it is in the slot list, else the first slot of the
    // list (then stored as "activeSlot"); loaded as selectSlot loads it, its photo included.
    StudioResult loadInitialSlot(DesignState &state);
    // A slot given on the command line: made current and active and loaded, without saving the
    // previous one; nothing for an id that names no slot.
    std::optional<StudioResult> applyLaunchSlot(DesignState &state, const QString &id);
    // A card was clicked: the current slot is saved silently, the other one loaded. Clicking the
    // current slot's card changes nothing.
    StudioResult selectSlot(DesignState &state, const QString &id);
    // "＋ 新建皮肤": saves the current slot, adds a slot, loads and saves its default design.
    StudioResult addCustomSkin(DesignState &state);
    // An imported skin pack's project, its pictures already in their folder: saves the current
    // slot, adds a slot (the alert "皮肤数量已满" when none can be added), opens the project
    // there and writes the slot's project. Icon replacements the design cannot use here (no such
    // template on this machine) stay in that project.
    StudioResult addImportedSkin(DesignState &state, const ProjectFile &project);
    // "－ 删除当前": stops with an alert when there is no slot to delete, else asks.
    Precheck deleteCurrentCustomSkinCheck() const;
    // After the first button of that question: deletes the slot and loads the first one left.
    StudioResult deleteCurrentCustomSkin(DesignState &state);
    // "取消自定义（用默认皮肤）": forgets the default skin and stores "none" as the active slot;
    // no card is active any more, but the design stays the current slot's and is still saved
    // there (seratoUntouched()). The controller then starts Serato without a skin.
    StudioResult cancelCustomSkin();
    // What the status bar says about the current slot.
    StatusBarTexts statusBar(const DesignState &state) const;
    // What the card of slot id shows, with the default skin name read once for all cards.
    static SlotCardTexts slotCard(const QString &id, const std::optional<QString> &defaultSkin);

    // Called with a slot's number once its project was written, and before the slot is deleted:
    // the unsaved edits of that slot need no keeping any more. Its recovery file goes after the
    // call. An empty function for none.
    void setSlotSettledListener(std::function<void(int n)> listener)
    {
        m_slotSettled = std::move(listener);
    }

private:
    void settle(int n) const;
    // Saves the current slot silently, then adds a slot and makes it current and active. Nothing
    // (and the alert "皮肤数量已满" in result) when the slot list is full; result holds the save.
    std::optional<int> makeNewSlot(const DesignState &state, StudioResult &result);

    QString m_currentSlotID = QStringLiteral("slot1");
    bool m_seratoUntouched = false;
    QString m_exportRoot;
    QList<IconTemplate> m_iconTemplates;
    std::function<void(int n)> m_slotSettled;
};
