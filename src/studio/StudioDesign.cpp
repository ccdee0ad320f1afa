#include "studio/StudioDesign.h"

#include "studio/ExportPreparation.h"
#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "store/SkinSlots.h"

StudioDesign::StudioDesign()
{
    const QList<int> numbers = SkinSlots::customSlotIndices();
    m_state.skinName = SkinSlots::customName(numbers.isEmpty() ? 1 : numbers.first());
}

QString StudioDesign::cleanedSkinName() const
{
    return Exporter::safeSkinName(m_state.skinName);
}

void StudioDesign::setSkinName(const QString &text)
{
    edit([&](DesignState &state) { state.skinName = text; });
}

void StudioDesign::setPhotoTransform(const PhotoTransform &transform)
{
    edit([&](DesignState &state) { state.backdrop.setPhotoTransform(transform); });
}

void StudioDesign::setIconReplacements(const QMap<QString, QString> &replacements)
{
    edit([&](DesignState &state) { state.iconReplacements = replacements; });
}

// ---- Regions ----

int StudioDesign::clampSelection()
{
    return edit([](DesignState &state) { return state.regions.clampSelection(); });
}

StudioResult StudioDesign::canvasDidSelect(int index)
{
    return edit([&](DesignState &state) { return state.regions.canvasDidSelect(index); });
}

StudioResult StudioDesign::addRegion()
{
    return edit([](DesignState &state) { return state.regions.addRegion(); });
}

StudioResult StudioDesign::deleteRegion()
{
    return edit([](DesignState &state) { return state.regions.deleteRegion(); });
}

StudioResult StudioDesign::setRegionLocked(bool locked, int index)
{
    return edit([&](DesignState &state) { return state.regions.setRegionLocked(locked, index); });
}

StudioResult StudioDesign::regionLockButtonClicked(int row)
{
    return edit([&](DesignState &state) { return state.regions.regionLockButtonClicked(row); });
}

StudioResult StudioDesign::canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions)
{
    return edit([&](DesignState &state) {
        return state.regions.canvasDidChangeRegion(index, canvasRegions);
    });
}

StudioResult StudioDesign::chooseRegionImage(const QString &path)
{
    return edit([&](DesignState &state) { return state.regions.chooseRegionImage(path); });
}

StudioResult StudioDesign::clearRegionImage()
{
    return edit([](DesignState &state) { return state.regions.clearRegionImage(); });
}

// ---- Background, partitions and photo ----

StudioResult StudioDesign::bgOpacityChanged(double value)
{
    return edit([&](DesignState &state) { return state.backdrop.bgOpacityChanged(value); });
}

StudioResult StudioDesign::pickSlotImage(const QString &key, const QString &path)
{
    return edit([&](DesignState &state) { return state.backdrop.pickSlotImage(key, path); });
}

StudioResult StudioDesign::clearSlotImage(const QString &key)
{
    return edit([&](DesignState &state) { return state.backdrop.clearSlotImage(key); });
}

StudioResult StudioDesign::slotOpacityChanged(const QString &key, double value)
{
    return edit([&](DesignState &state) { return state.backdrop.slotOpacityChanged(key, value); });
}

StudioResult StudioDesign::applyPhotoParam(int tag, double value)
{
    return edit([&](DesignState &state) { return state.backdrop.applyPhotoParam(tag, value); });
}

StudioResult StudioDesign::photoFieldChanged(int tag, const QString &text)
{
    return edit([&](DesignState &state) { return state.backdrop.photoFieldChanged(tag, text); });
}

StudioResult StudioDesign::resetPhotoTransform()
{
    return edit([](DesignState &state) { return state.backdrop.resetPhotoTransform(); });
}

QString StudioDesign::fitCanvasStatus()
{
    return StudioTexts::canvasFitted();
}

StudioResult StudioDesign::loadPhoto(const QString &path)
{
    return edit([&](DesignState &state) { return state.backdrop.loadPhoto(path); });
}

StudioResult StudioDesign::clearPhoto()
{
    return edit([](DesignState &state) { return state.backdrop.clearPhoto(); });
}

// ---- Start-up ----

StudioResult StudioDesign::applyRegionTransforms(const QList<RegionTransformArg> &list)
{
    return edit([&](DesignState &state) { return state.regions.applyRegionTransforms(list); });
}

StudioResult StudioDesign::applyRegionImages(const QList<RegionImageArg> &list)
{
    return edit([&](DesignState &state) { return state.regions.applyRegionImages(list); });
}

StudioResult StudioDesign::preparePreviewDemo(int regionCount,
                                              const QList<RegionImageArg> &regionImages)
{
    return edit([&](DesignState &state) {
        return state.regions.preparePreviewDemo(regionCount, regionImages);
    });
}

// ---- Project file, skin directory and icons ----

StudioResult StudioDesign::applyProject(const ProjectFile &project, bool quietMissingPhoto)
{
    return edit([&](DesignState &state) {
        return m_slots.applyProject(state, project, quietMissingPhoto);
    });
}

StudioResult StudioDesign::openProject(const QString &path)
{
    return edit([&](DesignState &state) { return m_slots.openProject(state, path); });
}

StudioResult StudioDesign::saveProject(const QString &path) const
{
    return m_slots.saveProject(m_state, path);
}

std::optional<StudioResult> StudioDesign::loadFromSkinDir(const QString &dir, const QString &name)
{
    return edit([&](DesignState &state) { return m_slots.loadFromSkinDir(state, dir, name); });
}

void StudioDesign::reloadIconTemplates()
{
    edit([&](DesignState &state) { m_slots.reloadIconTemplates(state); });
}

// ---- Slots ----

StudioResult StudioDesign::resetEditorToDefaults(const QString &name)
{
    return edit([&](DesignState &state) { return m_slots.resetEditorToDefaults(state, name); });
}

StudioResult StudioDesign::saveCurrentSlot(bool silent) const
{
    return m_slots.saveCurrentSlot(m_state, silent);
}

StudioResult StudioDesign::loadCustomSlot(int n, const std::optional<QString> &statusLead)
{
    return edit([&](DesignState &state) { return m_slots.loadCustomSlot(state, n, statusLead); });
}

StudioResult StudioDesign::loadInitialSlot()
{
    return edit([&](DesignState &state) { return m_slots.loadInitialSlot(state); });
}

std::optional<StudioResult> StudioDesign::applyLaunchSlot(const QString &id)
{
    return edit([&](DesignState &state) { return m_slots.applyLaunchSlot(state, id); });
}

StudioResult StudioDesign::selectSlot(const QString &id)
{
    return edit([&](DesignState &state) { return m_slots.selectSlot(state, id); });
}

StudioResult StudioDesign::addCustomSkin()
{
    return edit([&](DesignState &state) { return m_slots.addCustomSkin(state); });
}

StudioResult StudioDesign::deleteCurrentCustomSkin()
{
    return edit([&](DesignState &state) { return m_slots.deleteCurrentCustomSkin(state); });
}

// ---- Export ----

Precheck StudioDesign::checkExport()
{
    return edit([](DesignState &state) { return ExportPreparation::checkExport(state); });
}

QList<int> StudioDesign::slotsSharingSkinDir() const
{
    return ExportPreparation::slotsSharingSkinDir(m_state, m_slots);
}

std::optional<Question> StudioDesign::sharedSkinDirQuestion() const
{
    return ExportPreparation::sharedSkinDirQuestion(m_state, m_slots);
}

ExportJob StudioDesign::prepareExport() const
{
    return ExportPreparation::prepareExport(m_state, m_slots);
}

StudioResult StudioDesign::finishExport(const ExportJob &job, const ExportResult &result)
{
    return ExportPreparation::finishExport(job, result, m_state, m_slots);
}
