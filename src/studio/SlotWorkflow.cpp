#include "studio/SlotWorkflow.h"

#include "store/SkinSlots.h"

#include <cmath>

namespace Internal {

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

} // namespace Internal

namespace SlotWorkflow {

SlotResult loadInitialSlot(StudioDesign &design)
{
    return Internal::withSlots(design.loadInitialSlot());
}

SlotResult applyLaunchSlot(StudioDesign &design, const QString &id)
{
    const std::optional<StudioResult> loaded = design.applyLaunchSlot(id);
    return loaded ? Internal::withSlots(*loaded) : SlotResult();
}

SlotResult selectSlot(StudioDesign &design, const QString &id)
{
    if (id == design.currentSlotID() && !design.seratoUntouched()) {
        SlotResult result;
        result.refreshCards = true;
        return result;
    }
    return Internal::withSlots(design.selectSlot(id));
}

SlotResult addCustomSkin(StudioDesign &design)
{
    return Internal::withSlots(design.addCustomSkin());
}

SlotResult deleteCurrentCustomSkin(StudioDesign &design, const AskQuestion &ask)
{
    const Precheck check = design.deleteCurrentCustomSkinCheck();
    SlotResult result;
    if (check.stop) {
        result.studio = StudioResult::withAlert(*check.stop);
        return result;
    }
    if (check.question && ask(*check.question) != 0) {
        return result;
    }
    return Internal::withSlots(design.deleteCurrentCustomSkin());
}

SlotResult cancelCustomSkin(StudioDesign &design)
{
    SlotResult result = Internal::withSlots(design.cancelCustomSkin());
    result.restartUntouched = true;
    return result;
}

QList<SlotCard> slotCards(const StudioDesign &design)
{
    const QString active = design.activeCardID();
    const std::optional<QString> defaultSkin = SkinSlots::defaultSkinName();
    QList<SlotCard> cards;
    for (const int n : SkinSlots::customSlotIndices()) {
        SlotCard card;
        card.slotID = SkinSlots::slotID(n);
        card.texts = StudioDesign::slotCard(card.slotID, defaultSkin);
        card.thumbColors = SkinSlots::thumbColors(card.slotID);
        card.isActive = card.slotID == active;
        cards.append(card);
    }
    return cards;
}

int zoomPercent(double zoom)
{
    return int(std::lround(zoom * 100));
}

QString statusZoomText(double zoom)
{
    return QStringLiteral("预览 ") + QString::number(zoomPercent(zoom)) + QStringLiteral("%");
}

} // namespace SlotWorkflow
