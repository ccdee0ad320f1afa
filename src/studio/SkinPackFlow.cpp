/*
 * Turns a skin pack request into a job for the worker, and the worker's outcome into what the
 * window shows. An import starts in prepareImport, which checks for a free slot and makes a hidden
 * temporary folder, and ends in finish, which moves that folder to its final name and opens the
 * design in a new slot. Between the two, the job's unpackDir is the one record of the folder, so
 * the failing paths of finish have to remove it. An export has no such folder and just reports its
 * outcome.
 */
#include "studio/SkinPackFlow.h"

#include "studio/StudioTexts.h"
#include "studio/WorkflowTexts.h"

#include "export/Exporter.h"
#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "store/SkinPackError.h"
#include "store/SkinPackFormat.h"
#include "store/SkinPackNames.h"
#include "store/SkinPackPictures.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace {

// Temporary folders of imports under way start with this; no folder named after a skin does.
const QString unpackingPrefix = QStringLiteral(".unpacking-");

Alert importRefused(const QString &message)
{
    return {SkinPackError::alertTitle, message};
}

bool slotsFull()
{
    return SkinSlots::customSlotIndices().size() >= SkinSlots::maxSlotCount;
}

QString importedStatus(const QString &name, const QStringList &lacking)
{
    QString text = QStringLiteral("已导入皮肤包「") + name + QStringLiteral("」");
    if (!lacking.isEmpty()) {
        text += QStringLiteral("\n本机没有这些图标的模板，替换已留在工程里：") +
                lacking.join(QStringLiteral("、"));
    }
    return text;
}

// Renames the unpacked folder into place; the folder it now is, or nothing.
std::optional<QString> placeImport(const QString &unpackDir, const QString &skinName)
{
    const QDir imports(SkinPackFlow::importsDir());
    // A folder made meanwhile under the chosen name is never replaced: the next name is tried.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Worked out again on each attempt: importFolderName reads the directory afresh, so a
        // folder that appeared since the last attempt now counts as taken.
        const QString target = imports.filePath(SkinPackFlow::importFolderName(skinName));
        // exists() follows links and answers false for a dangling one, so isSymLink() is needed to
        // see that the name is taken.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
            continue;
        }
        if (QDir().rename(unpackDir, target)) {
            return target;
        }
    }
    return std::nullopt;
}

StudioResult finishExport(const SkinPackJob &job, const SkinPackOutcome &outcome)
{
    // succeeded() is also true when just contents is set, so written is tested before it is
    // dereferenced below.
    if (!outcome.succeeded() || !outcome.written) {
        return StudioResult::withAlert({SkinPackFlow::exportFailedTitle, outcome.error});
    }
    return StudioResult::withStatus(outcome.written->statusText(job.packPath));
}

StudioResult finishImport(StudioDesign &design, const SkinPackJob &job,
                          const SkinPackOutcome &outcome)
{
    if (!outcome.succeeded() || !outcome.contents) {
        FileOps::removePath(job.unpackDir);
        return StudioResult::withAlert(importRefused(outcome.error));
    }
    // A slot may have been added while the pack was unpacked.
    if (slotsFull()) {
        FileOps::removePath(job.unpackDir);
        return StudioResult::withAlert(StudioTexts::slotsFull());
    }
    const ProjectFile &packed = outcome.contents->project;
    const QString name = Exporter::safeSkinName(packed.skinName);
    const std::optional<QString> folder = placeImport(job.unpackDir, name);
    if (!folder) {
        FileOps::removePath(job.unpackDir);
        return StudioResult::withAlert(importRefused(
            QStringLiteral("无法把皮肤包放进导入文件夹：") + SkinPackFlow::importsDir()));
    }

    // The picture paths are made absolute after the move, because paths built from unpackDir would
    // point at a folder that no longer exists.
    ProjectFile project = SkinPackPictures::withAbsolutePictures(packed, *folder);
    project.exportDir.reset();
    StudioResult result = design.addImportedSkin(project);
    // An unchanged slot list means that no slot took the design. The folder is removed under its
    // new name, since the rename has already used up unpackDir.
    if (!result.slotListChanged) {
        FileOps::removePath(*folder);
        return result;
    }
    // Replaces the status that addImportedSkin set; the other fields of its result pass through.
    result.status = importedStatus(name, SkinPackFlow::lackingTemplates(design, project));
    return result;
}

} // namespace

namespace SkinPackFlow {

QString importsDir()
{
    return AppPaths::kitDir() + QStringLiteral("/imports");
}

QString busyStatus()
{
    return WorkflowTexts::exportBusy();
}

SkinPackJob exportJob(const StudioDesign &design, const QString &packPath,
                      const SkinPackLimits &limits)
{
    SkinPackJob job;
    job.kind = SkinPackJob::Kind::Export;
    job.packPath = packPath;
    job.limits = limits;
    // A snapshot, so edits made while the pack is being written do not reach it.
    job.project = design.snapshotProject();
    job.skinName = design.cleanedSkinName();
    return job;
}

ImportPreparation prepareImport(const QString &packPath, const SkinPackLimits &limits)
{
    ImportPreparation preparation;
    if (slotsFull()) {
        preparation.studio = StudioResult::withAlert(StudioTexts::slotsFull());
        return preparation;
    }
    // QTemporaryDir does not create missing parent folders, so the imports folder has to exist
    // first.
    QDir().mkpath(importsDir());
    QTemporaryDir unpack(importsDir() + QLatin1Char('/') + unpackingPrefix +
                         QStringLiteral("XXXXXX"));
    if (!unpack.isValid()) {
        preparation.studio = StudioResult::withAlert(
            importRefused(QStringLiteral("无法创建导入文件夹：") + importsDir() +
                          QStringLiteral("（") + unpack.errorString() + QStringLiteral("）")));
        return preparation;
    }
    // The report moves the folder into place or removes it; a killed import leaves it for
    // removeLeftovers().
    unpack.setAutoRemove(false);
    SkinPackJob job;
    job.kind = SkinPackJob::Kind::Import;
    job.packPath = packPath;
    job.limits = limits;
    job.unpackDir = unpack.path();
    preparation.job = job;
    return preparation;
}

QString importFolderName(const QString &skinName)
{
    QString name = SkinPackFormat::cleanName(Exporter::safeSkinName(skinName));
    // A leading dot would hide the folder, and a name like ".unpacking-a" would match the pattern
    // removeLeftovers() deletes; as "_unpacking-a" it does not.
    if (name.startsWith(QLatin1Char('.'))) {
        name[0] = QLatin1Char('_');
    }
    SkinPackNames names;
    const QDir imports(importsDir());
    // The names on disk are claimed first, hidden ones included, so that the final claim has to
    // avoid them: with "Neon" present, a skin named "Neon" gets "Neon (2)".
    for (const QString &taken :
         imports.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        names.claim(taken, true);
    }
    return names.claim(name, true);
}

StudioResult finish(StudioDesign &design, const SkinPackJob &job, const SkinPackOutcome &outcome)
{
    if (job.kind == SkinPackJob::Kind::Export) {
        return finishExport(job, outcome);
    }
    return finishImport(design, job, outcome);
}

QStringList lackingTemplates(const StudioDesign &design, const ProjectFile &project)
{
    QSet<QString> present;
    for (const IconTemplate &iconTemplate : design.slotSide().iconTemplates()) {
        present.insert(iconTemplate.name);
    }
    QStringList lacking;
    // A project without an icon list counts as one with an empty list. A template that several
    // icons use is named once, at its first appearance.
    for (const ProjectIcon &icon : project.icons.value_or(QList<ProjectIcon>())) {
        if (!present.contains(icon.templateName) && !lacking.contains(icon.templateName)) {
            lacking.append(icon.templateName);
        }
    }
    return lacking;
}

// Has to run while no import is under way: the folder of a running import carries the same prefix
// and would be deleted too. QDir::Hidden is needed because the prefix starts with a dot.
void removeLeftovers()
{
    const QDir imports(importsDir());
    const QStringList leftovers =
        imports.entryList({unpackingPrefix + QLatin1Char('*')},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : leftovers) {
        FileOps::removePath(imports.filePath(name));
    }
}

} // namespace SkinPackFlow
