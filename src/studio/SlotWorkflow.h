#pragma once

#include "studio/FlowPrompts.h"
#include "studio/StudioDesign.h"
#include "studio/StudioResult.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// What one card of the skin library shows.
struct SlotCard
{
    // "slot" + n; the card's identity, handed back to selectSlot when it is clicked.
    QString slotID;
    QString title;
    // "已保存 · k 区域" or "未配置".
    QString subtitle;
    // "默认" on the card of the default skin.
    std::optional<QString> badge;
    // Always present for a slot; the window falls back to the theme's line and card colours.
    std::optional<std::pair<QColor, QColor>> thumbColors;
    bool isActive = false;

    bool operator==(const SlotCard &) const = default;
};

// The four parts of the status bar below the window.
struct StatusBarTexts
{
    // statusSkinLabel: "皮肤：" + name, or "当前：原版（未换肤）".
    QString skin;
    // statusMetaLabel: "已配置 · k 区域" / "未配置 · k 区域", or "未设置默认皮肤".
    QString meta;
    // statusDefaultBadge is shown.
    bool defaultBadgeVisible = false;
    // statusZoomLabel: "预览 " + n + "%".
    QString zoom;

    bool operator==(const StatusBarTexts &) const = default;
};

// What the window brings up to date after a slot operation. The StudioResult is shown as usual
// (alert, refresh, fields, status); then the cards are made again when rebuildCards is set, the
// cards' texts are refreshed when refreshCards is set and the status bar when refreshStatusBar
// is set.
struct SlotResult
{
    StudioResult studio;
    // The slot list changed (rebuildSkinCards): one card per SlotWorkflow::slotCards() entry.
    bool rebuildCards = false;
    // refreshSlotCards: every card takes the texts of its SlotWorkflow::slotCards() entry.
    bool refreshCards = false;
    // refreshStatusBar: SlotWorkflow::statusBar().
    bool refreshStatusBar = false;
    // cancelCustomSkin only: now start Serato without a skin
    // (SeratoLauncher::cancelCustomSkinRestart with the selected bundle) and show its outcome.
    bool restartUntouched = false;
};

// The skin library on the left of the window: which slot is being edited, switching with a
// silent save first, adding, deleting and leaving the slots, and the texts of the cards and the
// status bar. Saving and loading one slot are StudioDesign::saveCurrentSlot, loadCustomSlot and
// resetEditorToDefaults.
namespace SlotWorkflow {

// Once the window exists: the "activeSlot" slot when it is in the slot list, else the first slot
// of the list (stored as "activeSlot"); loaded, but always without its whole-window photo.
SlotResult loadInitialSlot(StudioDesign &design);

// A slot named on the command line: made current, stored and loaded without saving the slot
// before it and without consulting the slot list. Anything but a slot id does nothing.
SlotResult applyLaunchSlot(StudioDesign &design, const QString &id);

// A card was clicked. The current slot's card changes nothing but the cards; another card saves
// the current slot silently, then loads that slot.
SlotResult selectSlot(StudioDesign &design, const QString &id);

// "＋ 新建皮肤": saves the current slot silently, adds a slot with the default design and writes
// its project at once; "皮肤数量已满" when all slots are taken.
SlotResult addCustomSkin(StudioDesign &design);

// "－ 删除当前": asks "删除「name」？" first; deletes the slot's project and skin directory and
// loads the first slot of the list. Alerts when no slot is current or only one is left.
SlotResult deleteCurrentCustomSkin(StudioDesign &design, const AskQuestion &ask);

// "取消自定义（用默认皮肤）": forgets the default skin, stores "none" as the active slot and leaves
// the design in the editor belonging to no slot. The window then restarts Serato untouched.
SlotResult cancelCustomSkin(StudioDesign &design);

// The cards of the slot list, in slot-number order.
QList<SlotCard> slotCards(const QString &currentSlotID);

// The canvas zoom as a whole percentage, rounded half away from zero (1.254 gives 125).
int zoomPercent(double zoom);

// The status bar for the design in the editor and the canvas zoom.
StatusBarTexts statusBar(const StudioDesign &design, double canvasZoom);

} // namespace SlotWorkflow
