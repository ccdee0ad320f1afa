#pragma once

#include "studio/FlowPrompts.h"
#include "studio/SlotTexts.h"
#include "studio/StudioDesign.h"
#include "studio/StudioResult.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// One card of the skin library.
struct SlotCard
{
    // "slot" + n; handed back to selectSlot when the card is clicked.
    QString slotID;
    // Title, subtitle ("已保存 · k 区域" / "未配置") and the badge "默认".
    SlotCardTexts texts;
    // Always present for a slot; the window falls back to the theme's line and card colours.
    std::optional<std::pair<QColor, QColor>> thumbColors;
    bool isActive = false;

    bool operator==(const SlotCard &) const = default;
};

// What the window brings up to date after a slot operation. The StudioResult is shown as usual
// (alert, refresh, fields, status); then the cards are made again when rebuildCards is set, the
// cards take their texts again when refreshCards is set and the status bar when
// refreshStatusBar is set.
struct SlotResult
{
    StudioResult studio;
    // The slot list changed (rebuildSkinCards): one card per slotCards() entry.
    bool rebuildCards = false;
    // refreshSlotCards: every card takes its slotCards() entry.
    bool refreshCards = false;
    // refreshStatusBar: StudioDesign::statusBar() and the canvas zoom.
    bool refreshStatusBar = false;
    // cancelCustomSkin only: now start Serato without a skin
    // (SeratoLauncher::cancelCustomSkinRestart with the selected bundle) and show its outcome.
    bool restartUntouched = false;
};

// The skin library's operations as the window runs them: the design's slot operations
// (StudioDesign::loadInitialSlot … cancelCustomSkin) with what each asks the window to refresh,
// the deletion's question through a callback, and the data of the cards.
namespace SlotWorkflow {

// Once the window exists.
SlotResult loadInitialSlot(StudioDesign &design);
// A slot named on the command line; anything but a slot id does nothing at all.
SlotResult applyLaunchSlot(StudioDesign &design, const QString &id);
// A card was clicked; the current slot's own card only refreshes the cards, except after
// "取消自定义" when it makes that slot active again.
SlotResult selectSlot(StudioDesign &design, const QString &id);
// "＋ 新建皮肤".
SlotResult addCustomSkin(StudioDesign &design);
// "－ 删除当前": an alert when there is nothing to delete, else ask "删除「name」？" and delete
// only after its first button.
SlotResult deleteCurrentCustomSkin(StudioDesign &design, const AskQuestion &ask);
// "取消自定义（用默认皮肤）": the state part, then the window restarts Serato untouched.
SlotResult cancelCustomSkin(StudioDesign &design);

// The cards of the slot list, in slot-number order, with the default skin read once; the card of
// design.activeCardID() is active.
QList<SlotCard> slotCards(const StudioDesign &design);

} // namespace SlotWorkflow
