// The two mappings between the design and a project file.

#include "studio/StudioDesign.h"

#include "model/CodePointOrder.h"
#include "studio/StudioTexts.h"

#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"

#include <QFileInfo>

namespace Internal {

// The region of a document entry; nothing for a "deck" region, which the editor never keeps.
std::optional<SkinRegion> designRegion(const ProjectRegion &stored, int index)
{
    // The key is tested after the conversion and in lower case, so "Deck1" and "leftDECK" are
    // dropped alike.
    SkinRegion region = stored.toSkinRegion(index);
    if (region.key.toLower().contains(QLatin1String("deck"))) {
        return std::nullopt;
    }
    return region;
}

// Serves both the photo and the library picture. An absent value becomes the neutral one, scale 1
// or offset 0, and the result goes through PhotoTransform's clamps, so numbers from a project file
// cannot enter the design unchecked.
PhotoTransform clampedTransform(const std::optional<double> &scale,
                                const std::optional<double> &offsetX,
                                const std::optional<double> &offsetY)
{
    PhotoTransform transform;
    transform.scale = PhotoTransform::clampedScale(scale.value_or(1));
    transform.offsetX = PhotoTransform::clampedOffset(offsetX.value_or(0));
    transform.offsetY = PhotoTransform::clampedOffset(offsetY.value_or(0));
    return transform;
}

} // namespace Internal

// Collects the design into the value that saveProject and saveCurrentSlot write to disk.
// applyProject is the reverse mapping: a field added here needs its counterpart there, or it is
// lost on reopening.
ProjectFile StudioDesign::snapshotProject() const
{
    ProjectFile project;
    project.skinName = cleanedSkinName();
    // No photo is stored as an empty path, which applyProject treats as "none" and not as a
    // missing file.
    project.photoPath = m_photoPath.value_or(QString());
    project.backgroundOpacity = m_bgOpacity;
    for (const SkinRegion &region : m_regions) {
        project.regions.append(ProjectRegion::fromSkinRegion(region));
    }
    project.fontColor = SkinFontColor::hex(m_fontColor);
    project.exportDir = m_exportRoot;

    QList<ProjectIcon> icons;
    // Sorting by code point makes the order of the stored icons depend on their names alone.
    for (const QString &name : CodePointOrder::sorted(m_iconReplacements.keys())) {
        icons.append({name, m_iconReplacements.value(name)});
    }
    project.icons = icons;

    project.photoScale = m_photoTransform.scale;
    project.photoOffsetX = m_photoTransform.offsetX;
    project.photoOffsetY = m_photoTransform.offsetY;
    project.libraryImageScale = m_libraryTransform.scale;
    project.libraryImageOffsetX = m_libraryTransform.offsetX;
    project.libraryImageOffsetY = m_libraryTransform.offsetY;
    project.slotImages = m_slotImagePaths;
    project.slotOpacity = m_slotOpacities;
    project.slotMid = m_slotMid;
    project.slotLibrary = m_slotLibrary;
    return project;
}

// Replaces the whole design and leaves the status text to its callers, openProject and
// loadCustomSlot. quietMissingPhoto silences only the alert for a file that is not there; a photo
// that exists but fails to load still raises one.
StudioResult StudioDesign::applyProject(const ProjectFile &project, bool quietMissingPhoto)
{
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;

    m_skinName = project.skinName;
    m_bgOpacity = project.backgroundOpacity;
    m_fontColor = SkinFontColor::color(project.fontColor);
    m_slotImagePaths = project.slotImages.value_or(QMap<QString, QString>());
    // The defaults go in first and the stored values over them, so a project that lists only one
    // slot's opacity leaves the others at their defaults.
    m_slotOpacities = defaultSlotOpacities();
    if (project.slotOpacity) {
        for (auto it = project.slotOpacity->cbegin(); it != project.slotOpacity->cend(); ++it) {
            m_slotOpacities.insert(it.key(), it.value());
        }
    }
    m_slotMid = project.slotMid.value_or(0.42);
    m_slotLibrary = project.slotLibrary.value_or(0.64);
    m_photoTransform =
        Internal::clampedTransform(project.photoScale, project.photoOffsetX, project.photoOffsetY);
    m_libraryTransform = Internal::clampedTransform(
        project.libraryImageScale, project.libraryImageOffsetX, project.libraryImageOffsetY);

    // Each region is converted with its position in the file, not in the result. If entry 1 of
    // three is a deck region, the others are converted with 0 and 2 but end up in rows 0 and 1.
    QList<SkinRegion> regions;
    for (int i = 0; i < project.regions.size(); ++i) {
        if (std::optional<SkinRegion> region = Internal::designRegion(project.regions.at(i), i)) {
            regions.append(*region);
        }
    }
    m_regions = regions;

    // An absent or empty folder leaves the user's preference alone. Otherwise the project's folder
    // is written to the preferences, so it outlasts this design.
    if (project.exportDir && !project.exportDir->isEmpty()) {
        Preferences::setText(AppPaths::keyExportRoot, *project.exportDir);
        reloadExportRoot();
        result.exportRootChanged = true;
    }

    // Replacements whose source file is gone are dropped here. reloadIconTemplates has to run
    // after the map is filled, because it also removes those whose template no longer exists.
    m_iconReplacements.clear();
    for (const ProjectIcon &icon : project.icons.value_or(QList<ProjectIcon>())) {
        if (QFileInfo(icon.source).isFile()) {
            m_iconReplacements.insert(icon.templateName, icon.source);
        }
    }
    reloadIconTemplates();

    const QString &photoPath = project.photoPath;
    if (!photoPath.isEmpty() && QFileInfo::exists(photoPath)) {
        // Only the alert is taken over from this result: the full refresh asked for above already
        // covers the new photo.
        const StudioResult loaded = loadPhoto(photoPath);
        if (loaded.alert) {
            // The previous design's photo must not survive into this one.
            clearPhoto();
            result.alert = loaded.alert;
        }
    } else {
        if (!photoPath.isEmpty() && !quietMissingPhoto) {
            result.alert = StudioTexts::missingPhoto(photoPath);
        }
        clearPhoto();
    }

    // A project does not record the selection, so the first region is selected; -1 stands for
    // none.
    m_selectedIndex = m_regions.isEmpty() ? -1 : 0;
    return result;
}

// A failed read returns before applyProject, so the design being edited stays as it was.
StudioResult StudioDesign::openProject(const QString &path)
{
    ProjectFile project;
    qsizetype omitted = 0;
    try {
        project = ProjectFile::read(path, &omitted);
    } catch (const OperationError &error) {
        return StudioResult::withAlert(StudioTexts::projectOpenFailed(error.message()));
    }
    StudioResult result = applyProject(project, false);
    result.status = StudioTexts::projectOpened(path);
    // The status was set just above, so it can be dereferenced. Both counts refer to entries in
    // the file; deck regions that applyProject dropped are still in the first one.
    if (omitted > 0) {
        *result.status +=
            QStringLiteral("；") + StudioTexts::regionsOmitted(project.regions.size(), omitted);
    }
    return result;
}

// Unlike ProjectFile::read, which throws, write reports a failure through its returned text; empty
// means success.
StudioResult StudioDesign::saveProject(const QString &path) const
{
    const QString error = snapshotProject().write(path);
    if (!error.isEmpty()) {
        return StudioResult::withAlert(StudioTexts::projectSaveFailed(error));
    }
    return StudioResult::withStatus(StudioTexts::projectSaved(path));
}
