// The design side of the skin slots: the default design, saving and loading a slot.

#include "studio/StudioDesign.h"

#include "studio/StudioTexts.h"

#include "export/SkinDirFormat.h"
#include "store/ProjectSetAside.h"
#include "store/SkinSlots.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Internal {

// The library media left in a slot's skin directory: the frames folder, else the first of the
// video, GIF and still files.
std::optional<QString> libraryMediaIn(const QString &dir)
{
    const QString frames = QDir(dir).filePath(SkinDirFormat::libraryFramesDir);
    if (QFileInfo(frames).isDir()) {
        return frames;
    }
    for (const QString &name : {SkinDirFormat::libraryMp4, SkinDirFormat::libraryMov,
                                SkinDirFormat::libraryGif, SkinDirFormat::libraryPng}) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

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
    try {
        ProjectFile::read(path);
    } catch (const OperationError &error) {
        return error.message();
    }
    return std::nullopt;
}

} // namespace Internal

StudioResult StudioDesign::resetEditorToDefaults(const QString &name)
{
    resetDesign();
    setPhoto(QImage(), std::nullopt);
    m_skinName = name;
    reloadIconTemplates();
    StudioResult result = StudioResult::refreshing(Refresh::Full);
    result.skinNameChanged = true;
    return result;
}

StudioResult StudioDesign::saveCurrentSlot(bool silent)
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
    if (const std::optional<QString> reason = Internal::unreadableReason(path)) {
        const std::optional<QString> kept =
            ProjectSetAside::moveAside(path, QDateTime::currentDateTime());
        if (!kept) {
            return silent ? StudioResult()
                          : StudioResult::withAlert(StudioTexts::slotSaveFailed(
                                StudioTexts::slotProjectNotReplaced(path)));
        }
        result.alert =
            StudioTexts::slotProjectKeptUnreadable(SkinSlots::customName(*n), *reason, *kept);
    }

    const QString error = snapshotProject().write(path);
    if (!error.isEmpty() && !silent) {
        result.alert = StudioTexts::slotSaveFailed(error);
    }
    return result;
}

StudioResult StudioDesign::loadCustomSlot(int n, const std::optional<QString> &statusLead)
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
        if (Internal::somethingAt(path)) {
            unreadable = error.message();
        }
    }

    // The silent save that follows would write the fallback or the shortened design over the
    // user's file: keep that file aside now, and say once where it went.
    std::optional<Alert> kept;
    if (unreadable || omitted > 0) {
        if (const std::optional<QString> keptPath =
                ProjectSetAside::moveAside(path, QDateTime::currentDateTime())) {
            kept = unreadable ? StudioTexts::slotProjectKeptUnreadable(name, *unreadable, *keptPath)
                              : StudioTexts::slotProjectKeptTooManyRegions(
                                    name, project->regions.size() + omitted, *keptPath);
        } else {
            kept = StudioTexts::slotProjectNotKept(name, path);
        }
    }

    StudioResult result;
    if (project) {
        result = applyProject(*project, true);
        const QString library = QStringLiteral("library");
        if (!m_slotImagePaths.contains(library)) {
            if (const std::optional<QString> media =
                    Internal::libraryMediaIn(SkinSlots::customDir(n))) {
                m_slotImagePaths.insert(library, *media);
            }
        }
        result.status = statusLead.value_or(StudioTexts::slotLoaded(name, m_regions.size()));
        if (omitted > 0) {
            *result.status += QStringLiteral("；") +
                              StudioTexts::regionsOmitted(project->regions.size(), omitted);
        }
    } else if (const std::optional<StudioResult> read =
                   loadFromSkinDir(SkinSlots::customDir(n), name)) {
        result = *read;
        // loadFromSkinDir's own status only says what was left out.
        const QString loaded = statusLead.value_or(StudioTexts::slotLoaded(name, m_regions.size()));
        result.status = read->status ? loaded + QStringLiteral("；") + *read->status : loaded;
    } else {
        result = resetEditorToDefaults(name);
        if (statusLead) {
            result.status = statusLead;
        }
    }
    if (kept) {
        result.alert = kept;
    }
    result.refresh = Refresh::Full;
    return result;
}
