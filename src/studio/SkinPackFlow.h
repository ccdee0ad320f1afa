#pragma once

#include "studio/SkinPackJob.h"
#include "studio/StudioDesign.h"
#include "studio/StudioResult.h"

#include "store/SkinPackLimits.h"

#include <QString>
#include <QStringList>

#include <optional>

// Skin packs in the editor: the decisions before and after the worker's part of an export to a
// pack and of an import from one. The worker's part runs in a SkinPackRunner, one job at a
// time, and never beside a skin export.
//
// An import unpacks the pack into a temporary folder inside importsDir(), then, back on the GUI
// thread, renames that folder into place as importsDir() + the cleaned skin name (a number
// added when that folder exists), opens the design from there in a new slot and writes the
// slot's project. A refused pack leaves neither a slot nor a folder.
namespace SkinPackFlow {

// The top bar's save button while a pack is written or unpacked.
inline const QString exportBusyTitle = QStringLiteral("导出中…");
inline const QString importBusyTitle = QStringLiteral("导入中…");
// The alert of a pack that could not be written.
inline const QString exportFailedTitle = QStringLiteral("无法导出皮肤包");

// home/Lumeshade/imports: where imported packs keep their pictures.
QString importsDir();
// The status of a pack request while a skin export or a pack job runs; nothing else happens.
QString busyStatus();

// ---- Export ----
// The job writing the design, as it stands, to packPath.
SkinPackJob exportJob(const StudioDesign &design, const QString &packPath,
                      const SkinPackLimits &limits = {});

// ---- Import ----
struct ImportPreparation
{
    // The refusal ("皮肤数量已满", or a temporary folder that cannot be made).
    StudioResult studio;
    // Present when the import goes ahead: unpack it into its temporary folder.
    std::optional<SkinPackJob> job;
};

// Step 1 (a new slot can be made, as "＋ 新建皮肤" checks) and the temporary folder.
ImportPreparation prepareImport(const QString &packPath, const SkinPackLimits &limits = {});

// The folder name an import of a skin named skinName gets inside importsDir(): the cleaned
// name, never hidden, with " (2)", " (3)"… added while a folder of that name (ignoring case)
// is there.
QString importFolderName(const QString &skinName);

// ---- Report ----
// An export: "皮肤包已导出：" + path and the pictures left out, or the alert
// exportFailedTitle. An import: a refusal removes the temporary folder and shows the alert
// "无法导入皮肤包" with the error's text; otherwise the folder goes into place, the current
// slot is saved, the design opens in a new slot and the status reads "已导入皮肤包「name」",
// naming the icon replacements whose template this machine lacks (the slot's project keeps
// them). The controller then rebuilds the skin cards when slotListChanged is set.
StudioResult finish(StudioDesign &design, const SkinPackJob &job, const SkinPackOutcome &outcome);

// The icon replacements of project whose template is not among the design's templates.
QStringList lackingTemplates(const StudioDesign &design, const ProjectFile &project);

// Start-up: removes the temporary folders an import that was ended on the spot left behind.
void removeLeftovers();

} // namespace SkinPackFlow
