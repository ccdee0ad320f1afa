/*
 * Moves a design between the DesignState handed in and its places on disk, and tracks which slot
 * it belongs to. Loading ends in applyProject(), loadFromSkinDir() or resetEditorToDefaults(),
 * which fill the state and rescan the icon templates; saving goes through snapshotProject().
 * saveCurrentSlot() writes to whatever m_currentSlotID names, so a switch has to save before it
 * changes that id. m_seratoUntouched only alters what the cards, the status bar and deletion see,
 * not where the design is saved. Outcomes travel back in a StudioResult, which the larger
 * operations merge from their steps.
 */
#include "studio/DesignSlots.h"

#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "export/SkinDirFormat.h"
#include "media/IconLibrary.h"
#include "model/CodePointOrder.h"
#include "platform/AppPaths.h"
#include "platform/OperationError.h"
#include "platform/Preferences.h"
#include "store/ProjectSetAside.h"
#include "store/RecoveryFiles.h"
#include "store/RegionLines.h"
#include "store/SkinDirReader.h"
#include "store/SkinSlots.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

// The library media left in a slot's skin directory: the frames folder, else the first of the
// video, GIF and still files.
std::optional<QString> libraryMediaIn(const QString &dir)
{
    const QString frames = QDir(dir).filePath(SkinDirFormat::libraryFramesDir);
    if (QFileInfo(frames).isDir()) {
        return frames;
    }
    // The order is the priority: with both a GIF and a still present, the GIF is returned and the
    // still is not looked at.
    for (const QString &name : {SkinDirFormat::libraryMp4, SkinDirFormat::libraryMov,
                                SkinDirFormat::libraryGif, SkinDirFormat::libraryPng}) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

// QFileInfo::exists() follows symbolic links and is false for one whose target is gone. The link
// still occupies the path, so it counts as something here and is treated as a project that cannot
// be read, not as an absent one.
bool somethingAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Why the project at path cannot be read; nothing when it reads or nothing is there.
std::optional<QString> unreadableReason(const QString &path)
{
    if (!somethingAt(path)) {
        return std::nullopt;
    }
    // The parsed project is thrown away; the read runs only to see whether it raises an
    // OperationError.
    try {
        ProjectFile::read(path);
    } catch (const OperationError &error) {
        return error.message();
    }
    return std::nullopt;
}

// Takes the first number of the slot list, so a list starting 3, 5 gives slot 3. An empty list
// gives slot 1, which keeps first() from being called on an empty list.
QString firstSlotID()
{
    const QList<int> numbers = SkinSlots::customSlotIndices();
    return SkinSlots::slotID(numbers.isEmpty() ? 1 : numbers.first());
}

// The region of a document entry; nothing for a "deck" region, which the editor never keeps.
std::optional<SkinRegion> designRegion(const ProjectRegion &stored, int index)
{
    SkinRegion region = stored.toSkinRegion(index);
    // The match ignores case and may sit anywhere in the key: "LeftDeck2" becomes "leftdeck2" and
    // is dropped. Only the key is tested, not the title.
    if (region.key.toLower().contains(QLatin1String("deck"))) {
        return std::nullopt;
    }
    return region;
}

} // namespace

// Only the export root is read here. m_iconTemplates stays empty until reloadIconTemplates() runs,
// and until then resolvedIcons() would report each replacement as having no template.
DesignSlots::DesignSlots()
    : m_exportRoot(AppPaths::exportRoot())
{}

// Changes only the members: nothing is saved or loaded, and the stored active slot stays as it
// was. The next saveCurrentSlot() writes to this id's project.
void DesignSlots::setCurrentSlotID(const QString &id)
{
    m_currentSlotID = id;
    m_seratoUntouched = false;
}

void DesignSlots::reloadExportRoot()
{
    m_exportRoot = AppPaths::exportRoot();
}

StudioResult DesignSlots::chooseExportDir(const QString &path)
{
    // The preference is written first because reloadExportRoot() takes the member's new value from
    // AppPaths, not from path.
    Preferences::setText(AppPaths::keyExportRoot, path);
    reloadExportRoot();
    StudioResult result = StudioResult::withStatus(StudioTexts::exportDirChosen(path));
    result.exportRootChanged = true;
    return result;
}

void DesignSlots::exported(const QString &slotID)
{
    // An export for a slot other than the current one leaves the flag alone, so it cannot make the
    // current card look active again after cancelCustomSkin().
    if (slotID == m_currentSlotID) {
        m_seratoUntouched = false;
    }
}

// ---- Project file and skin directory ----

ProjectFile DesignSlots::snapshotProject(const DesignState &state) const
{
    ProjectFile project;
    // The project gets the name as safeSkinName() returns it, so it can differ from
    // state.skinName, and a later load puts this form into the design.
    project.skinName = Exporter::safeSkinName(state.skinName);
    state.backdrop.fillProject(project);
    for (const SkinRegion &region : state.regions.list()) {
        project.regions.append(ProjectRegion::fromSkinRegion(region));
    }
    // The export root travels with the project: applyProject() writes a non-empty one back to the
    // preferences, so loading a slot or opening a file can change the root for the whole program.
    project.exportDir = m_exportRoot;

    QList<ProjectIcon> icons;
    // Sorting the names makes the order of the icon entries depend on the names alone, so an
    // unchanged set of replacements is written in the same order each time.
    for (const QString &name : CodePointOrder::sorted(state.iconReplacements.keys())) {
        icons.append({name, state.iconReplacements.value(name)});
    }
    project.icons = icons;
    return project;
}

// Replaces the content of state with the project's. Regions, icon replacements and the photo of
// the earlier design are each replaced or cleared, so nothing of them mixes with the new ones.
// quietMissingPhoto silences only the alert for a photo file that does not exist; one that exists
// but fails to load still gives its alert.
StudioResult DesignSlots::applyProject(DesignState &state, const ProjectFile &project,
                                       bool quietMissingPhoto)
{
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;

    state.skinName = project.skinName;
    state.backdrop.applyProject(project);

    QList<SkinRegion> regions;
    for (int i = 0; i < project.regions.size(); ++i) {
        // The index passed on is the position in the document, not in the filtered list: when
        // entry 1 is dropped, the entry after it is still converted with index 2.
        if (std::optional<SkinRegion> region = designRegion(project.regions.at(i), i)) {
            regions.append(*region);
        }
    }
    state.regions.replace(regions);

    // A project with no export folder, or an empty one, leaves the current export root and its
    // preference as they are.
    if (project.exportDir && !project.exportDir->isEmpty()) {
        Preferences::setText(AppPaths::keyExportRoot, *project.exportDir);
        reloadExportRoot();
        result.exportRootChanged = true;
    }

    state.iconReplacements.clear();
    for (const ProjectIcon &icon : project.icons.value_or(QList<ProjectIcon>())) {
        // A replacement whose picture is no longer a file is left out. When two entries name the
        // same template, the last one with an existing picture wins, as insert() overwrites.
        if (QFileInfo(icon.source).isFile()) {
            state.iconReplacements.insert(icon.templateName, icon.source);
        }
    }
    // This has to follow the loop above, because it prunes the replacements just inserted down to
    // the templates found on this machine.
    reloadIconTemplates(state);

    const QString &photoPath = project.photoPath;
    if (!photoPath.isEmpty() && QFileInfo::exists(photoPath)) {
        const StudioResult loaded = state.backdrop.loadPhoto(photoPath);
        if (loaded.alert) {
            // The previous design's photo must not survive into this one.
            state.backdrop.clearPhoto();
            result.alert = loaded.alert;
        }
    } else {
        if (!photoPath.isEmpty() && !quietMissingPhoto) {
            result.alert = StudioTexts::missingPhoto(photoPath);
        }
        state.backdrop.clearPhoto();
    }
    return result;
}

StudioResult DesignSlots::openProject(DesignState &state, const QString &path)
{
    ProjectFile project;
    qsizetype omitted = 0;
    // Reading finishes before state is touched, which is what keeps the open design intact when
    // the file cannot be read.
    try {
        project = ProjectFile::read(path, &omitted);
    } catch (const OperationError &error) {
        return StudioResult::withAlert(StudioTexts::projectOpenFailed(error.message()));
    }
    StudioResult result = applyProject(state, project, false);
    result.status = StudioTexts::projectOpened(path);
    // The numbers given are the regions that were read and those left out. project.regions is
    // counted before "deck" entries are filtered, so the design itself may hold fewer.
    if (omitted > 0) {
        *result.status +=
            QStringLiteral("；") + StudioTexts::regionsOmitted(project.regions.size(), omitted);
    }
    return result;
}

StudioResult DesignSlots::saveProject(const DesignState &state, const QString &path) const
{
    const QString error = snapshotProject(state).write(path);
    if (!error.isEmpty()) {
        return StudioResult::withAlert(StudioTexts::projectSaveFailed(error));
    }
    return StudioResult::withStatus(StudioTexts::projectSaved(path));
}

std::optional<StudioResult> DesignSlots::loadFromSkinDir(DesignState &state, const QString &dir,
                                                         const QString &name)
{
    // The directory is read in full before state is changed, so a caller that gets nothing back
    // can still fall through to another source, as loadCustomSlot() does.
    const std::optional<SkinDirDesign> design = SkinDirReader::read(dir);
    if (!design) {
        return std::nullopt;
    }
    state.regions.replace(design->regions);
    state.backdrop.applySkinDir(*design);
    state.skinName = name;
    // A skin directory brings no icon replacements here, so those of the previous design have to
    // go or they would be saved into this one.
    state.iconReplacements.clear();
    reloadIconTemplates(state);
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;
    // The skin directory itself is left as it is: only an export writes its regions.txt again.
    if (design->omittedRegions > 0) {
        result.status =
            StudioTexts::regionsOmitted(RegionLines::maxRegions, design->omittedRegions);
    }
    return result;
}

// Call this after filling state.iconReplacements, and before resolvedIcons(), which looks
// templates up in the list scanned here. The replacements it drops are gone from the design, so
// the next snapshot lacks them too.
void DesignSlots::reloadIconTemplates(DesignState &state)
{
    m_iconTemplates = IconLibrary::scan();
    QSet<QString> names;
    for (const IconTemplate &iconTemplate : std::as_const(m_iconTemplates)) {
        names.insert(iconTemplate.name);
    }
    // erase() returns the iterator to the next entry, so the loop steps forward itself only when
    // it keeps one; doing both would skip an entry.
    for (auto it = state.iconReplacements.begin(); it != state.iconReplacements.end();) {
        if (names.contains(it.key())) {
            ++it;
        } else {
            it = state.iconReplacements.erase(it);
        }
    }
}

// Pairs each replacement with its template and loaded picture. One that cannot be used adds its
// reason to skipped and the loop goes on, so a single bad icon does not hold back the rest. The
// checks run from cheap to costly: the picture is loaded only once the template is found and its
// format is supported.
ResolvedIcons DesignSlots::resolvedIcons(const DesignState &state) const
{
    ResolvedIcons resolved;
    for (const QString &name : CodePointOrder::sorted(state.iconReplacements.keys())) {
        const auto found = std::find_if(m_iconTemplates.cbegin(), m_iconTemplates.cend(),
                                        [&](const IconTemplate &t) { return t.name == name; });
        if (found == m_iconTemplates.cend()) {
            resolved.skipped.append(StudioTexts::iconTemplateGone(name));
            continue;
        }
        if (!found->header.supported()) {
            resolved.skipped.append(StudioTexts::iconFormatUnsupported(name, found->header.fmt));
            continue;
        }
        const QImage picture = Exporter::loadCGImage(state.iconReplacements.value(name));
        if (picture.isNull()) {
            resolved.skipped.append(StudioTexts::iconSourceUnreadable(name));
            continue;
        }
        resolved.pairs.append({*found, picture});
    }
    return resolved;
}

// Takes the design back to an empty set of regions and default backdrop settings. The photo is
// cleared by a call of its own next to resetSettings(), and the status is left unset for the
// caller to fill.
StudioResult DesignSlots::resetEditorToDefaults(DesignState &state, const QString &name)
{
    state.regions = EditedRegions();
    state.backdrop.resetSettings();
    state.backdrop.clearPhoto();
    state.iconReplacements.clear();
    state.skinName = name;
    reloadIconTemplates(state);
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;
    return result;
}

// Writes the design to the project of the slot in m_currentSlotID, in three steps: an existing
// file that does not read is moved aside, the snapshot is written, and the slot is settled. silent
// holds back the failure alerts, but not the notice that an unreadable file was moved, since the
// user has to learn where it went.
StudioResult DesignSlots::saveCurrentSlot(const DesignState &state, bool silent) const
{
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    if (!n) {
        return {};
    }
    // A folder that cannot be made shows up as the write's own error.
    QDir().mkpath(SkinSlots::projectsDir());
    const QString path = SkinSlots::projectPath(*n);

    // A project that does not read (damaged, or written by a newer version) is the user's work:
    // it is kept aside before anything is written in its place. Loading the slot already does
    // this; here it covers a file that changed since, or one that could not be moved then.
    StudioResult result;
    if (const std::optional<QString> reason = unreadableReason(path)) {
        const std::optional<QString> kept =
            ProjectSetAside::moveAside(path, QDateTime::currentDateTime());
        // When the old file cannot be moved, nothing is written over it. The slot is not settled
        // either, so its recovery file stays.
        if (!kept) {
            return silent ? StudioResult()
                          : StudioResult::withAlert(StudioTexts::slotSaveFailed(
                                StudioTexts::slotProjectNotReplaced(path)));
        }
        result.alert =
            StudioTexts::slotProjectKeptUnreadable(SkinSlots::customName(*n), *reason, *kept);
    }

    const QString error = snapshotProject(state).write(path);
    if (!error.isEmpty() && !silent) {
        result.alert = StudioTexts::slotSaveFailed(error);
    }
    // Only a write that succeeded may settle the slot, because settling removes the recovery file,
    // which would otherwise still be needed for the unsaved edits.
    if (error.isEmpty()) {
        settle(*n);
    }
    return result;
}

// The listener is called first, and the recovery file is removed after it returns, so the listener
// must not leave anything in that file that has to last.
void DesignSlots::settle(int n) const
{
    if (m_slotSettled) {
        m_slotSettled(n);
    }
    RecoveryFiles::remove(n);
}

// Tries three sources in turn: the slot's project, its skin directory, then the default design. A
// missing project file is an ordinary case and gives no alert; one that is present but unreadable,
// or read with regions left out, is moved aside first. The caller has to save the previous slot
// beforehand, as state is overwritten.
StudioResult DesignSlots::loadCustomSlot(DesignState &state, int n,
                                         const std::optional<QString> &statusLead)
{
    const QString name = SkinSlots::customName(n);
    const QString path = SkinSlots::projectPath(n);
    std::optional<ProjectFile> project;
    qsizetype omitted = 0;
    std::optional<QString> unreadable;
    try {
        project = ProjectFile::read(path, &omitted);
    } catch (const OperationError &error) {
        // An unreadable project falls back to the skin directory.
        if (somethingAt(path)) {
            unreadable = error.message();
        }
    }

    // The silent save that follows would write the fallback or the shortened design over the
    // user's file: keep that file aside now, and say once where it went.
    std::optional<Alert> kept;
    if (unreadable || omitted > 0) {
        if (const std::optional<QString> keptPath =
                ProjectSetAside::moveAside(path, QDateTime::currentDateTime())) {
            // The count in the second alert is that of the whole file: 60 regions read and 5
            // omitted are reported as 65. project is set in that case, since omitted is only above
            // zero after a successful read.
            kept = unreadable ? StudioTexts::slotProjectKeptUnreadable(name, *unreadable, *keptPath)
                              : StudioTexts::slotProjectKeptTooManyRegions(
                                    name, project->regions.size() + omitted, *keptPath);
        } else {
            kept = StudioTexts::slotProjectNotKept(name, path);
        }
    }

    StudioResult result;
    if (project) {
        // A missing photo is kept quiet here because slots are loaded at start-up and at each
        // switch, where the alert would come back every time.
        result = applyProject(state, *project, true);
        const QString library = QStringLiteral("library");
        // A path the project names itself wins; the media in the slot's skin directory only fills
        // in when the project has no "library" entry.
        if (!state.backdrop.slotImagePaths().contains(library)) {
            if (const std::optional<QString> media = libraryMediaIn(SkinSlots::customDir(n))) {
                state.backdrop.setSlotImagePath(library, *media);
            }
        }
        result.status =
            statusLead.value_or(StudioTexts::slotLoaded(name, state.regions.list().size()));
        if (omitted > 0) {
            *result.status += QStringLiteral("；") +
                              StudioTexts::regionsOmitted(project->regions.size(), omitted);
        }
    } else if (const std::optional<StudioResult> read =
                   loadFromSkinDir(state, SkinSlots::customDir(n), name)) {
        result = *read;
        // loadFromSkinDir's own status only says what was left out.
        const QString loaded =
            statusLead.value_or(StudioTexts::slotLoaded(name, state.regions.list().size()));
        // The lead comes first and the omission note, if there is one, follows after "；", the same
        // shape as the project branch gives.
        result.status = read->status ? loaded + QStringLiteral("；") + *read->status : loaded;
    } else {
        // Neither a project nor a skin directory could be used, as with a newly added slot.
        // Without a statusLead the status stays empty here, since nothing was loaded.
        result = resetEditorToDefaults(state, name);
        if (statusLead) {
            result.status = statusLead;
        }
    }
    // This replaces an alert that applyProject() may have set for the photo: where the user's own
    // file went matters more.
    if (kept) {
        result.alert = kept;
    }
    result.refresh = Refresh::Full;
    return result;
}

StudioResult DesignSlots::loadInitialSlot(DesignState &state)
{
    const QString stored = SkinSlots::activeSlotID();
    const std::optional<int> n = SkinSlots::parse(stored);
    // Parsing is not enough: a stored id may name a slot that has since left the list.
    if (n && SkinSlots::customSlotIndices().contains(*n)) {
        m_currentSlotID = stored;
    } else {
        m_currentSlotID = firstSlotID();
        SkinSlots::setActiveSlotID(m_currentSlotID);
    }

    m_seratoUntouched = false;

    // The slot is loaded exactly as a switch to it loads it, its whole-window photo included:
    // the silent saves that follow write back what the slot's project holds.
    StudioResult result;
    if (const std::optional<int> current = SkinSlots::parse(m_currentSlotID)) {
        result = loadCustomSlot(state, *current);
    }
    return result;
}

// Unlike selectSlot(), this does not save first, so it must run before the user has edits in the
// design. An id that does not parse returns before anything changes.
std::optional<StudioResult> DesignSlots::applyLaunchSlot(DesignState &state, const QString &id)
{
    const std::optional<int> n = SkinSlots::parse(id);
    if (!n) {
        return std::nullopt;
    }
    m_currentSlotID = id;
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(id);
    return loadCustomSlot(state, *n);
}

StudioResult DesignSlots::selectSlot(DesignState &state, const QString &id)
{
    // After "取消自定义" the design's own card is no longer active: clicking it makes that slot
    // the active one again, the same way as any other card.
    if (id == m_currentSlotID && !m_seratoUntouched) {
        return {};
    }
    // This must come before m_currentSlotID changes; after it, the old design would be written
    // into the new slot's project. It also matters when the card of the same slot is clicked after
    // cancelCustomSkin(), because the slot is then loaded again from its file.
    StudioResult result = saveCurrentSlot(state, true);
    m_currentSlotID = id;
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(id);
    const QString switched = StudioTexts::slotSwitched(SkinSlots::displayName(id));
    if (const std::optional<int> n = SkinSlots::parse(id)) {
        result.merge(loadCustomSlot(state, *n, switched));
    } else {
        // An id that is no slot leaves the design as it is. From then on saveCurrentSlot() returns
        // without writing, as it parses the same id.
        result.status = switched;
    }
    return result;
}

// The save comes before the slot is added, while m_currentSlotID still names the old one. When no
// slot can be added, the id and the flag keep their values and the design goes on belonging to the
// old slot. The new slot is current on return but not loaded; that is left to the caller.
std::optional<int> DesignSlots::makeNewSlot(const DesignState &state, StudioResult &result)
{
    result = saveCurrentSlot(state, true);
    const std::optional<int> n = SkinSlots::addCustomSlot();
    if (!n) {
        result.merge(StudioResult::withAlert(StudioTexts::slotsFull()));
        return std::nullopt;
    }
    m_currentSlotID = SkinSlots::slotID(*n);
    m_seratoUntouched = false;
    SkinSlots::setActiveSlotID(m_currentSlotID);
    return n;
}

StudioResult DesignSlots::addCustomSkin(DesignState &state)
{
    StudioResult result;
    const std::optional<int> n = makeNewSlot(state, result);
    if (!n) {
        return result;
    }
    result.merge(loadCustomSlot(state, *n, StudioTexts::slotCreated(SkinSlots::customName(*n))));
    // The second save goes to the new slot and gives it a project file at once, so the next load
    // finds a project and need not fall back to the defaults.
    result.merge(saveCurrentSlot(state, true));
    result.slotListChanged = true;
    return result;
}

StudioResult DesignSlots::addImportedSkin(DesignState &state, const ProjectFile &project)
{
    StudioResult result;
    const std::optional<int> n = makeNewSlot(state, result);
    if (!n) {
        return result;
    }
    result.merge(applyProject(state, project, false));

    // applyProject() has dropped the icons this machine cannot use, so the snapshot alone would
    // lose them. The imported list goes into the map first and the snapshot's entries over it:
    // with A and B imported and only A usable, the snapshot holds A and the file written holds
    // both.
    ProjectFile stored = snapshotProject(state);
    QMap<QString, QString> icons;
    for (const ProjectIcon &icon : project.icons.value_or(QList<ProjectIcon>())) {
        icons.insert(icon.templateName, icon.source);
    }
    for (const ProjectIcon &icon : stored.icons.value_or(QList<ProjectIcon>())) {
        icons.insert(icon.templateName, icon.source);
    }
    QList<ProjectIcon> kept;
    for (const QString &name : CodePointOrder::sorted(icons.keys())) {
        kept.append({name, icons.value(name)});
    }
    stored.icons = kept;
    // The project is written here rather than through saveCurrentSlot(), whose own snapshot would
    // leave out the icons added back above.
    QDir().mkpath(SkinSlots::projectsDir());
    const QString error = stored.write(SkinSlots::projectPath(*n));
    if (!error.isEmpty()) {
        result.alert = StudioTexts::slotSaveFailed(error);
    }
    result.refresh = Refresh::Full;
    result.slotListChanged = true;
    return result;
}

// Decides without changing anything: either stop is set or question is, not both. The rule that
// one slot has to remain is checked here only, so this has to run before
// deleteCurrentCustomSkin().
Precheck DesignSlots::deleteCurrentCustomSkinCheck() const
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

StudioResult DesignSlots::deleteCurrentCustomSkin(DesignState &state)
{
    const std::optional<int> n = SkinSlots::parse(m_currentSlotID);
    if (!n || m_seratoUntouched) {
        return {};
    }
    // The name is read while the slot is still in the list, because the status after the deletion
    // needs it.
    const QString name = SkinSlots::customName(*n);
    // The design is not saved first, since its slot is going away. Settling it drops the kept
    // edits and the recovery file, so they do not outlive the slot.
    settle(*n);
    SkinSlots::removeCustomSlot(*n);
    m_currentSlotID = firstSlotID();
    SkinSlots::setActiveSlotID(m_currentSlotID);
    StudioResult result =
        loadCustomSlot(state, *SkinSlots::parse(m_currentSlotID), StudioTexts::slotDeleted(name));
    result.slotListChanged = true;
    return result;
}

StudioResult DesignSlots::cancelCustomSkin()
{
    SkinSlots::setDefaultSkinName(std::nullopt);
    SkinSlots::setActiveSlotID(QStringLiteral("none"));
    // Only the default skin and the start-up choice change. The design stays the slot's own, so
    // later edits are saved into that slot as before instead of being dropped at the next switch
    // or on quitting.
    m_seratoUntouched = true;
    return StudioResult::withStatus(StudioTexts::defaultSkinCleared());
}

QString DesignSlots::activeCardID() const
{
    // The same "none" that cancelCustomSkin() stores as the active slot, though m_currentSlotID
    // keeps naming the slot that saves go to.
    return m_seratoUntouched ? QStringLiteral("none") : m_currentSlotID;
}

StatusBarTexts DesignSlots::statusBar(const DesignState &state) const
{
    StatusBarTexts texts;
    if (SkinSlots::parse(m_currentSlotID) && !m_seratoUntouched) {
        texts.skin = StudioTexts::statusSkin(SkinSlots::displayName(m_currentSlotID));
        texts.meta = StudioTexts::statusMeta(SkinSlots::isConfigured(m_currentSlotID),
                                             state.regions.list().size());
        // The badge belongs to a skin that Serato starts with; next to "未设置默认皮肤" it would
        // contradict the text.
        const std::optional<QString> defaultSkin = SkinSlots::defaultSkinName();
        // The design's name is put through safeSkinName() before the comparison, the same form
        // snapshotProject() writes. With no default skin set, there is no badge.
        texts.showDefaultBadge =
            defaultSkin && *defaultSkin == Exporter::safeSkinName(state.skinName);
    } else {
        texts.skin = StudioTexts::statusNoSkin();
        texts.meta = StudioTexts::statusNoDefault();
    }
    return texts;
}

// Works from the stored slot alone, not from the open design, so unsaved edits do not show in the
// region count. A slot that is not configured gets no badge, even when its title equals the
// default skin's name.
SlotCardTexts DesignSlots::slotCard(const QString &id, const std::optional<QString> &defaultSkin)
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
