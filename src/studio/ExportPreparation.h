#pragma once

#include "studio/DesignSlots.h"
#include "studio/DesignState.h"
#include "studio/ExportJob.h"
#include "studio/Precheck.h"
#include "studio/StudioResult.h"

#include "export/ExportResult.h"

#include <QList>

#include <optional>

// The export side of the design: the checks before an export, the copy of every input that
// the export runs on, and the report afterwards.
namespace ExportPreparation {

// The size of the black base picture of an export without photo.
inline constexpr int blankBaseWidth = 1512;
inline constexpr int blankBaseHeight = 982;

// The checks before an export; cleans the skin name.
Precheck checkExport(DesignState &state);
// The other slots whose skin directory is the one this design exports into: the same cleaned
// skin name (Exporter::safeSkinName) under the same export root, as their projects name it (a
// project without export folder means the current one); a slot without a readable project
// counts with its own skin directory when that exists. In slot order; the current slot is never
// among them.
QList<int> slotsSharingSkinDir(const DesignState &state, const DesignSlots &side);
// The question before an export that would overwrite another slot's skin directory, with the
// cancel answer as the default; nothing when no other slot uses it.
std::optional<Question> sharedSkinDirQuestion(const DesignState &state, const DesignSlots &side);
// The copy of every input that the export runs on (after checkExport went ahead).
ExportJob prepareExport(const DesignState &state, const DesignSlots &side);
// The report of a successful export; also makes the skin the default skin, the job's slot the
// active one and saves the current slot silently.
StudioResult finishExport(const ExportJob &job, const ExportResult &result,
                          const DesignState &state, DesignSlots &side);

} // namespace ExportPreparation
