#pragma once

#include "store/ProjectFile.h"
#include "store/SkinPackLimits.h"

#include <QString>
#include <QStringList>

// What writing a skin pack did besides writing it.
struct SkinPackWriteResult
{
    // The file names of the pictures that were not found and so not packed, in the order the
    // project names them, each once. The pack's project still names them under "pictures/".
    QStringList missing;

    // The status line after writing the pack at packPath.
    QString statusText(const QString &packPath) const;
};

// Writing a skin pack: the project and every picture it uses, so the design can be edited again
// on another machine.
namespace SkinPackWriter {

// Writes the pack for project to packPath atomically: the file appears whole or not at all.
// skinName goes to pack.json. The pack's project has no exportDir and names each picture under
// "pictures/", stored there once under its own cleaned name (a number added when names clash
// ignoring case). A frame folder named bg_library_frames carries the bg_library.fps beside it
// along, beside the packed folder. Throws SkinPackError when the pack would be larger than the
// reader takes (limits) or cannot be written.
SkinPackWriteResult write(const ProjectFile &project, const QString &skinName,
                          const QString &packPath, const SkinPackLimits &limits = {});

} // namespace SkinPackWriter
