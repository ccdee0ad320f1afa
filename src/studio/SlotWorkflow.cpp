/*
 * Wraps the design's slot operations and adds what the window must refresh after them. Most go
 * through withSlots, which asks for new texts on the cards and status bar, and for new cards when
 * the slot list changed. Paths that stop early return a result with fewer flags or none, so the
 * window leaves the rest alone.
 */
#include "studio/SlotWorkflow.h"

#include "store/SkinSlots.h"

namespace {

// A slot operation's result with the cards and the status bar to follow.
SlotResult withSlots(const StudioResult &studio)
{
    SlotResult result;
    result.studio = studio;
    result.rebuildCards = studio.slotListChanged;
    result.refreshCards = true;
    result.refreshStatusBar = true;
    return result;
}

} // namespace

namespace SlotWorkflow {

SlotResult loadInitialSlot(StudioDesign &design)
{
    return withSlots(design.loadInitialSlot());
}

SlotResult applyLaunchSlot(StudioDesign &design, const QString &id)
{
    const std::optional<StudioResult> loaded = design.applyLaunchSlot(id);
    // When the design loaded nothing, the empty result has no flag set and the window does
    // nothing.
    return loaded ? withSlots(*loaded) : SlotResult();
}

SlotResult selectSlot(StudioDesign &design, const QString &id)
{
    // Cancelling the custom skin can leave this ID current, so the ID alone does not decide: while
    // seratoUntouched() holds, a click on the same card still goes through selectSlot().
    if (id == design.currentSlotID() && !design.slotSide().seratoUntouched()) {
        SlotResult result;
        result.refreshCards = true;
        return result;
    }
    return withSlots(design.selectSlot(id));
}

SlotResult addCustomSkin(StudioDesign &design)
{
    return withSlots(design.addCustomSkin());
}

SlotResult deleteCurrentCustomSkin(StudioDesign &design, const AskQuestion &ask)
{
    const Precheck check = design.deleteCurrentCustomSkinCheck();
    SlotResult result;
    if (check.stop) {
        result.studio = StudioResult::withAlert(*check.stop);
        return result;
    }
    // The answer is a button index; anything but 0, the first button, deletes nothing and
    // refreshes nothing.
    if (check.question && ask(*check.question) != 0) {
        return result;
    }
    return withSlots(design.deleteCurrentCustomSkin());
}

SlotResult cancelCustomSkin(StudioDesign &design)
{
    SlotResult result = withSlots(design.cancelCustomSkin());
    result.restartUntouched = true;
    return result;
}

QList<SlotCard> slotCards(const StudioDesign &design)
{
    const QString active = design.activeCardID();
    // Read once before the loop, so that the cards are compared with the same default.
    const std::optional<QString> defaultSkin = SkinSlots::defaultSkinName();
    QList<SlotCard> cards;
    for (const int n : SkinSlots::customSlotIndices()) {
        SlotCard card;
        card.slotID = SkinSlots::slotID(n);
        card.texts = DesignSlots::slotCard(card.slotID, defaultSkin);
        card.thumbColors = SkinSlots::thumbColors(card.slotID);
        card.isActive = card.slotID == active;
        cards.append(card);
    }
    return cards;
}

} // namespace SlotWorkflow
