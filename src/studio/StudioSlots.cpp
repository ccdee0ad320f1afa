// The design side of the skin slots: the default design, saving and loading a slot.

#include "studio/StudioDesign.h"

#include "studio/StudioTexts.h"

#include "export/SkinDirFormat.h"
#include "platform/FileOps.h"
#include "store/SkinSlots.h"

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
    const QString error =
        FileOps::writeAtomically(SkinSlots::projectPath(*n), snapshotProject().encode());
    if (error.isEmpty() || silent) {
        return {};
    }
    return StudioResult::withAlert(StudioTexts::slotSaveFailed(error));
}

StudioResult StudioDesign::loadCustomSlot(int n)
{
    const QString name = SkinSlots::customName(n);
    std::optional<ProjectFile> project;
    try {
        project = ProjectFile::read(SkinSlots::projectPath(n));
    } catch (const OperationError &) {
        // An unreadable project falls back to the skin directory.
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
        result.status = StudioTexts::slotLoaded(name, m_regions.size());
    } else if (const std::optional<StudioResult> read =
                   loadFromSkinDir(SkinSlots::customDir(n), name)) {
        result = *read;
        result.status = StudioTexts::slotLoaded(name, m_regions.size());
    } else {
        result = resetEditorToDefaults(name);
    }
    result.refresh = Refresh::Full;
    return result;
}
