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

    StudioResult result;
    if (const std::optional<int> current = SkinSlots::parse(m_currentSlotID)) {
        result = loadCustomSlot(*current);
    }
    // The editor always starts without the whole-window photo.
    if (!m_photoImage.isNull()) {
        result.merge(clearPhoto());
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
    SkinSlots::setActiveSlotID(id);
    return loadCustomSlot(*n);
}

StudioResult StudioDesign::selectSlot(const QString &id)
{
    if (id == m_currentSlotID) {
        return {};
    }
    saveCurrentSlot(true);
    m_currentSlotID = id;
    SkinSlots::setActiveSlotID(id);
    StudioResult result;
    if (const std::optional<int> n = SkinSlots::parse(id)) {
        result = loadCustomSlot(*n);
    }
    result.status = StudioTexts::slotSwitched(SkinSlots::displayName(id));
    return result;
}

StudioResult StudioDesign::addCustomSkin()
{
    saveCurrentSlot(true);
    const std::optional<int> n = SkinSlots::addCustomSlot();
    if (!n) {
        return StudioResult::withAlert(StudioTexts::slotsFull());
    }
    m_currentSlotID = SkinSlots::slotID(*n);
    SkinSlots::setActiveSlotID(m_currentSlotID);
    StudioResult result = loadCustomSlot(*n);
    saveCurrentSlot(true);
    result.slotListChanged = true;
    result.status = StudioTexts::slotCreated(SkinSlots::customName(*n));
    return result;
}

Precheck StudioDesign::deleteCurrentCustomSkinCheck() const
{
    Precheck check;
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    if (!n) {
        check.stop = StudioTexts::noSlotSelected();
    } else if (SkinSlots::customSlotIndices().size() < 2) {
        check.stop = StudioTexts::lastSlot();
    } else {
        check.question = Question{StudioTexts::deleteSlotQuestion(SkinSlots::customName(*n)),
                                  StudioTexts::deleteSlotInformative(),
                                  {StudioTexts::deleteButton(), StudioTexts::cancel()}};
    }
    return check;
}

StudioResult StudioDesign::deleteCurrentCustomSkin()
{
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    if (!n) {
        return {};
    }
    const QString name = SkinSlots::customName(*n);
    SkinSlots::removeCustomSlot(*n);
    m_currentSlotID = Internal::firstSlotID();
    SkinSlots::setActiveSlotID(m_currentSlotID);
    StudioResult result = loadCustomSlot(*SkinSlots::parse(m_currentSlotID));
    result.slotListChanged = true;
    result.status = StudioTexts::slotDeleted(name);
    return result;
}

StudioResult StudioDesign::cancelCustomSkin()
{
    SkinSlots::setDefaultSkinName(std::nullopt);
    const QString none = QStringLiteral("none");
    SkinSlots::setActiveSlotID(none);
    m_currentSlotID = none;
    return StudioResult::withStatus(StudioTexts::defaultSkinCleared());
}

StatusBarTexts StudioDesign::statusBar() const
{
    StatusBarTexts texts;
    if (SkinSlots::parse(m_currentSlotID)) {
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
