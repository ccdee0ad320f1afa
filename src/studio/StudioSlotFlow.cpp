// The slot workflow: which slot is current, switching, adding, deleting and cancelling slots.

#include "studio/StudioDesign.h"

#include "studio/StudioTexts.h"

#include "store/SkinSlots.h"

namespace Internal {

QString firstSlotID()
{
    const QList<int> numbers = SkinSlots::customSlotIndices();
    return SkinSlots::slotID(numbers.isEmpty() ? 1 : numbers.first());
}

} // namespace Internal

StudioResult StudioDesign::loadInitialSlot()
{
    const QString stored = SkinSlots::activeSlotID();
    const std::optional<int> n = SkinSlots::parse(stored);
    if (n && SkinSlots::customSlotIndices().contains(*n)) {
        m_currentSlotID = stored;
    } else {
        m_currentSlotID = Internal::firstSlotID();
        SkinSlots::setActiveSlotID(m_currentSlotID);
    }

    m_seratoUntouched = false;

    // The slot is loaded exactly as a switch to it loads it, its whole-window photo included:
    // the silent saves that follow write back what the slot's project holds.
    StudioResult result;
    if (const std::optional<int> current = SkinSlots::parse(m_currentSlotID)) {
        result = loadCustomSlot(*current);
    }
    return result;
}

std::optional<StudioResult> StudioDesign::applyLaunchSlot(const QString &id)
{
    const std::optional<int> n = SkinSlots::parse(id);
    if (!n) {
        return std::nullopt;
    }
    m_currentSlotID = id;
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(id);
    return loadCustomSlot(*n);
}

StudioResult StudioDesign::selectSlot(const QString &id)
{
    // After "取消自定义" the design's own card is no longer active: clicking it makes that slot
    // the active one again, the same way as any other card.
    if (id == m_currentSlotID && !m_seratoUntouched) {
        return {};
    }
    StudioResult result = saveCurrentSlot(true);
    m_currentSlotID = id;
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(id);
    const QString switched = StudioTexts::slotSwitched(SkinSlots::displayName(id));
    if (const std::optional<int> n = SkinSlots::parse(id)) {
        result.merge(loadCustomSlot(*n, switched));
    } else {
        result.status = switched;
    }
    return result;
}

StudioResult StudioDesign::addCustomSkin()
{
    StudioResult result = saveCurrentSlot(true);
    const std::optional<int> n = SkinSlots::addCustomSlot();
    if (!n) {
        result.merge(StudioResult::withAlert(StudioTexts::slotsFull()));
        return result;
    }
    m_currentSlotID = SkinSlots::slotID(*n);
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(m_currentSlotID);
    result.merge(loadCustomSlot(*n, StudioTexts::slotCreated(SkinSlots::customName(*n))));
    result.merge(saveCurrentSlot(true));
    result.slotListChanged = true;
    return result;
}

Precheck StudioDesign::deleteCurrentCustomSkinCheck() const
{
    Precheck check;
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    // After "取消自定义" no card is selected, so there is no slot the user could mean.
    if (!n || m_seratoUntouched) {
        check.stop = StudioTexts::noSlotSelected();
    } else if (SkinSlots::customSlotIndices().size() < 2) {
        check.stop = StudioTexts::lastSlot();
    } else {
        // Return must not delete: the default answer is "取消".
        check.question = Question{StudioTexts::deleteSlotQuestion(SkinSlots::customName(*n)),
                                  StudioTexts::deleteSlotInformative(),
                                  {StudioTexts::deleteButton(), StudioTexts::cancel()},
                                  1};
    }
    return check;
}

StudioResult StudioDesign::deleteCurrentCustomSkin()
{
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    if (!n || m_seratoUntouched) {
        return {};
    }
    const QString name = SkinSlots::customName(*n);
    SkinSlots::removeCustomSlot(*n);
    m_currentSlotID = Internal::firstSlotID();
    SkinSlots::setActiveSlotID(m_currentSlotID);
    StudioResult result =
        loadCustomSlot(*SkinSlots::parse(m_currentSlotID), StudioTexts::slotDeleted(name));
    result.slotListChanged = true;
    return result;
}

StudioResult StudioDesign::cancelCustomSkin()
{
    SkinSlots::setDefaultSkinName(std::nullopt);
    SkinSlots::setActiveSlotID(QStringLiteral("none"));
    // Only the default skin and the start-up choice change. The design stays the slot's own, so
    // later edits are saved into that slot as before instead of being dropped at the next switch
    // or on quitting.
    m_seratoUntouched = true;
    return StudioResult::withStatus(StudioTexts::defaultSkinCleared());
}

QString StudioDesign::activeCardID() const
{
    return m_seratoUntouched ? QStringLiteral("none") : m_currentSlotID;
}

StatusBarTexts StudioDesign::statusBar() const
{
    StatusBarTexts texts;
    if (SkinSlots::parse(m_currentSlotID) && !m_seratoUntouched) {
        texts.skin = StudioTexts::statusSkin(SkinSlots::displayName(m_currentSlotID));
        texts.meta =
            StudioTexts::statusMeta(SkinSlots::isConfigured(m_currentSlotID), m_regions.size());
    } else {
        texts.skin = StudioTexts::statusNoSkin();
        texts.meta = StudioTexts::statusNoDefault();
    }
    const std::optional<QString> defaultSkin = SkinSlots::defaultSkinName();
    texts.showDefaultBadge = defaultSkin && *defaultSkin == cleanedSkinName();
    return texts;
}

SlotCardTexts StudioDesign::slotCard(const QString &id, const std::optional<QString> &defaultSkin)
{
    SlotCardTexts card;
    card.title = SkinSlots::displayName(id);
    if (SkinSlots::isConfigured(id)) {
        card.subtitle = StudioTexts::savedWithRegions(SkinSlots::regionCount(id));
        if (defaultSkin && *defaultSkin == card.title) {
            card.badge = StudioTexts::defaultBadge();
        }
    } else {
        card.subtitle = StudioTexts::notConfigured();
    }
    return card;
}
