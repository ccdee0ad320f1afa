/*
 * Holds the design being edited and routes changes to it through a few helpers, which differ in
 * what they mean for undo. Discrete changes go through edit with a step name, sliders, typing and
 * drags through editContinuous with a merge key as well, while start-up values and slot loads use
 * startUpChange and replaceDesign, which take no step name. The work itself is done by the parts
 * of DesignState, by m_slots and by helpers such as CanvasEditing. History covers m_state but not
 * m_slots, which is why a change of slot has to clear it.
 */
#include "studio/StudioDesign.h"

#include "studio/CanvasEditing.h"
#include "studio/ExportPreparation.h"
#include "studio/HistoryNames.h"
#include "studio/RecoveryTexts.h"
#include "studio/RegionEditTexts.h"
#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "store/SkinSlots.h"

StudioDesign::StudioDesign()
    : m_history(std::make_unique<DesignHistory>())
{
    // The name starts as that of the first existing slot, or of slot 1 when there is none; no slot
    // is loaded yet, that is left to loadInitialSlot().
    const QList<int> numbers = SkinSlots::customSlotIndices();
    m_state.skinName = SkinSlots::customName(numbers.isEmpty() ? 1 : numbers.first());
}

QString StudioDesign::cleanedSkinName() const
{
    // Worked out on each call; m_state keeps the text as typed, so the name field is not rewritten
    // while the user types. Code that needs the name of a skin on disk should use this one.
    return Exporter::safeSkinName(m_state.skinName);
}

void StudioDesign::setSkinName(const QString &text)
{
    // The fixed key "skinName" is shared by successive keystrokes, so that they can be merged into
    // one step instead of one per letter.
    editContinuous(HistoryNames::skinName(), QStringLiteral("skinName"),
                   [&](DesignState &state) { state.skinName = text; });
}

void StudioDesign::setPhotoTransform(const PhotoTransform &transform)
{
    startUpChange([&](DesignState &state) { state.backdrop.setPhotoTransform(transform); });
}

void StudioDesign::setIconReplacements(const QMap<QString, QString> &replacements)
{
    edit(HistoryNames::icons(), [&](DesignState &state) { state.iconReplacements = replacements; });
}

// ---- Regions ----

int StudioDesign::clampSelection()
{
    // Selection changes pass an empty step name, which recordStep drops, so moving the selection
    // adds nothing to undo. The same holds for the next three methods.
    return edit(QString(), [](DesignState &state) { return state.regions.clampSelection(); });
}

StudioResult StudioDesign::canvasDidSelect(int index)
{
    return edit(QString(),
                [&](DesignState &state) { return state.regions.canvasDidSelect(index); });
}

StudioResult StudioDesign::selectNextRegion(int step)
{
    return edit(QString(), [&](DesignState &state) { return state.regions.selectNext(step); });
}

StudioResult StudioDesign::clearSelection()
{
    return edit(QString(), [](DesignState &state) { return state.regions.clearSelection(); });
}

StudioResult StudioDesign::addRegion()
{
    return edit(HistoryNames::addRegion(),
                [](DesignState &state) { return state.regions.addRegion(); });
}

StudioResult StudioDesign::deleteRegion()
{
    // The step name is an argument and so is built before the lambda runs. Names that describe a
    // region, as in the lock and picture edits below, depend on this: they read m_state as it was
    // before the change.
    return edit(HistoryNames::deleteRegion(),
                [](DesignState &state) { return state.regions.deleteRegion(); });
}

StudioResult StudioDesign::setRegionLocked(bool locked, int index)
{
    return edit(HistoryNames::lock(m_state.regions, index, locked),
                [&](DesignState &state) { return state.regions.setRegionLocked(locked, index); });
}

StudioResult StudioDesign::regionLockButtonClicked(int row)
{
    // The bounds are tested before at(), so a row such as -1 reads as unlocked instead of reaching
    // past the list. The step is then named for the opposite of the present state, because the
    // click toggles it: a locked row gives an unlock step.
    const bool locked =
        row >= 0 && row < m_state.regions.list().size() && m_state.regions.list().at(row).locked;
    return edit(HistoryNames::lock(m_state.regions, row, !locked),
                [&](DesignState &state) { return state.regions.regionLockButtonClicked(row); });
}

StudioResult StudioDesign::canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions)
{
    // The step is named by comparing with the state in which the drag began, not with the last
    // mouse move. If x goes from 0.10 to 0.15 to 0.20, m_state already holds 0.15 at the second
    // call, but the name has to describe the whole way from 0.10. Outside a drag m_state itself is
    // the start. value_or returns a temporary, which the const reference keeps alive to the end of
    // the method.
    const DesignState &start = m_history->continuousStart().value_or(m_state);
    // The index is part of the key, so drags of regions 2 and 3 run under "region:2" and
    // "region:3" and do not share one.
    return editContinuous(HistoryNames::drag(start.regions, index, canvasRegions),
                          QStringLiteral("region:%1").arg(index), [&](DesignState &state) {
                              return state.regions.canvasDidChangeRegion(index, canvasRegions);
                          });
}

StudioResult StudioDesign::chooseRegionImage(const QString &path)
{
    // Names the step after the selected region, the one chooseRegionImage works on;
    // setRegionPicture below does the same for a region given by its index, whatever is selected.
    return edit(HistoryNames::regionPicture(m_state.regions, m_state.regions.selectedIndex()),
                [&](DesignState &state) { return state.regions.chooseRegionImage(path); });
}

StudioResult StudioDesign::clearRegionImage()
{
    return edit(HistoryNames::clearRegionPicture(m_state.regions, m_state.regions.selectedIndex()),
                [](DesignState &state) { return state.regions.clearRegionImage(); });
}

StudioResult StudioDesign::nudgeSelected(int dxPoints, int dyPoints)
{
    return edit(RegionEditTexts::nudgeStep(m_state.regions), [&](DesignState &state) {
        return CanvasEditing::nudge(state.regions, dxPoints, dyPoints);
    });
}

StudioResult StudioDesign::duplicateSelected()
{
    return edit(RegionEditTexts::duplicateStep(m_state.regions),
                [](DesignState &state) { return CanvasEditing::duplicate(state.regions); });
}

ClipboardOutcome StudioDesign::copySelected() const
{
    // Copying leaves the design as it is, so it goes round edit and the method can be const.
    return CanvasEditing::copy(m_state.regions);
}

ClipboardOutcome StudioDesign::cutSelected()
{
    // Copying and removing happen inside one edit, so a single undo brings the region back.
    return edit(RegionEditTexts::cutStep(m_state.regions),
                [](DesignState &state) { return CanvasEditing::cut(state.regions); });
}

StudioResult StudioDesign::pasteRegion(const QByteArray &clipboardBytes)
{
    return edit(RegionEditTexts::pasteStep(), [&](DesignState &state) {
        return CanvasEditing::paste(state.regions, clipboardBytes);
    });
}

StudioResult StudioDesign::setRegionPicture(int index, const QString &path)
{
    return edit(HistoryNames::regionPicture(m_state.regions, index), [&](DesignState &state) {
        return CanvasEditing::setRegionPicture(state.regions, index, path);
    });
}

// ---- Background, partitions and photo ----

StudioResult StudioDesign::bgOpacityChanged(double value)
{
    // A slider sends many values in one movement; the shared key lets them count as one step.
    return editContinuous(
        HistoryNames::backgroundOpacity(), QStringLiteral("bgOpacity"),
        [&](DesignState &state) { return state.backdrop.bgOpacityChanged(value); });
}

StudioResult StudioDesign::pickSlotImage(const QString &key, const QString &path)
{
    return edit(HistoryNames::slotPicture(key),
                [&](DesignState &state) { return state.backdrop.pickSlotImage(key, path); });
}

StudioResult StudioDesign::clearSlotImage(const QString &key)
{
    return edit(HistoryNames::clearSlotPicture(key),
                [&](DesignState &state) { return state.backdrop.clearSlotImage(key); });
}

StudioResult StudioDesign::slotOpacityChanged(const QString &key, double value)
{
    // The partition's key is part of the merge key, so moving the slider of one partition and then
    // that of another does not run under the same key.
    return editContinuous(
        HistoryNames::slotOpacity(key), QStringLiteral("slotOpacity:") + key,
        [&](DesignState &state) { return state.backdrop.slotOpacityChanged(key, value); });
}

StudioResult StudioDesign::applyPhotoParam(int tag, double value)
{
    // The tag is part of the key, which keeps the sliders apart although their steps have the same
    // name. A value typed into a field goes through photoFieldChanged instead, as a discrete edit
    // without a key.
    return editContinuous(
        HistoryNames::libraryTransform(), QStringLiteral("libraryTransform:%1").arg(tag),
        [&](DesignState &state) { return state.backdrop.applyPhotoParam(tag, value); });
}

StudioResult StudioDesign::photoFieldChanged(int tag, const QString &text)
{
    return edit(HistoryNames::libraryTransform(),
                [&](DesignState &state) { return state.backdrop.photoFieldChanged(tag, text); });
}

StudioResult StudioDesign::resetPhotoTransform()
{
    return edit(HistoryNames::resetLibraryTransform(),
                [](DesignState &state) { return state.backdrop.resetPhotoTransform(); });
}

std::optional<QString> StudioDesign::fitCanvasStatus(bool zoomOrPanChanged)
{
    // Fitting the view does not touch the design. Nothing is returned when the view was already
    // fitted, so the status in place can stay.
    if (!zoomOrPanChanged) {
        return std::nullopt;
    }
    return StudioTexts::canvasFitted();
}

StudioResult StudioDesign::loadPhoto(const QString &path)
{
    return edit(HistoryNames::photo(),
                [&](DesignState &state) { return state.backdrop.loadPhoto(path); });
}

StudioResult StudioDesign::clearPhoto()
{
    // Clearing when there is no photo shows nothing new: no step.
    const bool hasPhoto =
        m_state.backdrop.photoPath().has_value() || !m_state.backdrop.photoImage().isNull();
    // Either a path or an image counts as a photo, so a path whose picture is not loaded still
    // gives a named step. With neither, the edit still runs, but under the empty name.
    return edit(hasPhoto ? HistoryNames::clearPhoto() : QString(),
                [](DesignState &state) { return state.backdrop.clearPhoto(); });
}

// ---- Start-up ----

StudioResult StudioDesign::applyRegionTransforms(const QList<RegionTransformArg> &list)
{
    // Values given at start-up are applied through startUpChange, without a step name, as
    // setPhotoTransform does; they are where the user begins, not something the user did.
    return startUpChange(
        [&](DesignState &state) { return state.regions.applyRegionTransforms(list); });
}

StudioResult StudioDesign::applyRegionImages(const QList<RegionImageArg> &list)
{
    return startUpChange([&](DesignState &state) { return state.regions.applyRegionImages(list); });
}

StudioResult StudioDesign::preparePreviewDemo(int regionCount,
                                              const QList<RegionImageArg> &regionImages)
{
    return startUpChange([&](DesignState &state) {
        return state.regions.preparePreviewDemo(regionCount, regionImages);
    });
}

// ---- Project file, skin directory and icons ----

StudioResult StudioDesign::applyProject(const ProjectFile &project, bool quietMissingPhoto)
{
    // Opening a project replaces the design inside the current slot and is a named step, so it can
    // be undone, unlike the slot loads below, which go through replaceDesign.
    return edit(HistoryNames::openProject(), [&](DesignState &state) {
        return m_slots.applyProject(state, project, quietMissingPhoto);
    });
}

StudioResult StudioDesign::openProject(const QString &path)
{
    return edit(HistoryNames::openProject(),
                [&](DesignState &state) { return m_slots.openProject(state, path); });
}

StudioResult StudioDesign::applyRecovered(const ProjectFile &project)
{
    StudioResult result = edit(RecoveryTexts::step(), [&](DesignState &state) {
        return m_slots.applyProject(state, project, true);
    });
    // Replaces the status applyProject gave. The name is read after the edit, so it is that of the
    // recovered design, not of the one it replaced.
    result.status = RecoveryTexts::recovered(cleanedSkinName());
    return result;
}

StudioResult StudioDesign::saveProject(const QString &path) const
{
    return m_slots.saveProject(m_state, path);
}

std::optional<StudioResult> StudioDesign::loadFromSkinDir(const QString &dir, const QString &name)
{
    return replaceDesign(
        [&](DesignState &state) { return m_slots.loadFromSkinDir(state, dir, name); });
}

void StudioDesign::reloadIconTemplates()
{
    // Runs under the empty name, so reloading the templates adds no undo step.
    edit(QString(), [&](DesignState &state) { m_slots.reloadIconTemplates(state); });
}

// ---- Slots ----

StudioResult StudioDesign::resetEditorToDefaults(const QString &name)
{
    return replaceDesign(
        [&](DesignState &state) { return m_slots.resetEditorToDefaults(state, name); });
}

StudioResult StudioDesign::saveCurrentSlot(bool silent) const
{
    return m_slots.saveCurrentSlot(m_state, silent);
}

StudioResult StudioDesign::loadCustomSlot(int n, const std::optional<QString> &statusLead)
{
    return replaceDesign(
        [&](DesignState &state) { return m_slots.loadCustomSlot(state, n, statusLead); });
}

StudioResult StudioDesign::loadInitialSlot()
{
    return replaceDesign([&](DesignState &state) { return m_slots.loadInitialSlot(state); });
}

std::optional<StudioResult> StudioDesign::applyLaunchSlot(const QString &id)
{
    return replaceDesign([&](DesignState &state) { return m_slots.applyLaunchSlot(state, id); });
}

StudioResult StudioDesign::selectSlot(const QString &id)
{
    return replaceDesign([&](DesignState &state) { return m_slots.selectSlot(state, id); });
}

StudioResult StudioDesign::addCustomSkin()
{
    return replaceDesign([&](DesignState &state) { return m_slots.addCustomSkin(state); });
}

StudioResult StudioDesign::addImportedSkin(const ProjectFile &project)
{
    // Expects picture paths that are already absolute. SkinPackFlow takes slotListChanged in the
    // result as the sign of success and deletes the imported folder without it.
    return replaceDesign(
        [&](DesignState &state) { return m_slots.addImportedSkin(state, project); });
}

StudioResult StudioDesign::deleteCurrentCustomSkin()
{
    // Asks nothing itself: the caller has to go through deleteCurrentCustomSkinCheck() and its
    // question first, as SlotWorkflow does.
    return replaceDesign(
        [&](DesignState &state) { return m_slots.deleteCurrentCustomSkin(state); });
}

// ---- Export ----

Precheck StudioDesign::checkExport()
{
    // The check gets the state by mutable reference, so it runs inside edit, but under the empty
    // name: checking is not something to undo.
    return edit(QString(),
                [](DesignState &state) { return ExportPreparation::checkExport(state); });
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
    // m_state is the design as it stands now, which may have moved on since prepareExport made the
    // job; the job is passed along so that the report can tell what was exported.
    return ExportPreparation::finishExport(job, result, m_state, m_slots);
}

// ---- History ----

void StudioDesign::recordStep(const DesignState &before, const QString &step,
                              const QString &mergeKey)
{
    // Has to be called after the change, since m_state is taken as the state after the step and
    // before as the one undo goes back to. An empty name marks a change that is not a step.
    if (!step.isEmpty()) {
        m_history->record(before, m_state, step, mergeKey);
    }
}

void StudioDesign::forgetHistoryIfReplaced(const DesignState &before, const QString &slotBefore)
{
    // The slot is compared as well as the state, because two slots can hold equal designs. If slot
    // 1's steps survived a move to slot 2, undo would put slot 1's design into slot 2. An
    // operation that changed neither, such as a refused one, keeps the history.
    if (m_state != before || m_slots.currentSlotID() != slotBefore) {
        m_history->clear();
    }
}

StudioResult StudioDesign::finishContinuousEdit()
{
    // Marks the end of a drag or slider movement. Two separate drags of region 2 share the key
    // "region:2", so the key alone cannot tell them apart.
    m_history->finishContinuous();
    return {};
}

StudioResult StudioDesign::undo()
{
    // Puts the earlier state into m_state and returns the step's name, or nothing when there is no
    // step to undo; the empty result then leaves the window as it is.
    const std::optional<QString> name = m_history->undo(m_state);
    if (!name) {
        return {};
    }
    StudioResult result =
        StudioResult::refreshing(Refresh::Full, DesignHistory::undoneStatus(*name));
    // Set whichever step was undone: the skin name is part of DesignState, so any restored state
    // may carry a different one and the name field has to be filled again.
    result.skinNameChanged = true;
    return result;
}

StudioResult StudioDesign::redo()
{
    // Mirrors undo(), with the same full refresh and the same reload of the name field.
    const std::optional<QString> name = m_history->redo(m_state);
    if (!name) {
        return {};
    }
    StudioResult result =
        StudioResult::refreshing(Refresh::Full, DesignHistory::redoneStatus(*name));
    result.skinNameChanged = true;
    return result;
}
