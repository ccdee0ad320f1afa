#pragma once

#include "store/ProjectFile.h"
#include "store/SkinPackInfo.h"
#include "store/SkinPackLimits.h"

#include <QString>

// What a skin pack holds once unpacked: its info and its project, whose picture paths are
// relative ("pictures/…") to the folder it was unpacked into. A path that names nothing in the
// pack stays as it is: the design sees a missing picture.
struct SkinPackContents
{
    SkinPackInfo info;
    ProjectFile project;
};

// Reading a skin pack, which is outside input: every entry name is checked before anything is
// unpacked, and the names checked are those unpacked (both from the central directory).
namespace SkinPackReader {

// Checks the pack at packPath and unpacks pack.json, project.skinproj and pictures/ into
// intoDir (made when missing; nothing else is put there, other entries such as __MACOSX/ and
// .DS_Store are left in the pack). Limits count the bytes actually unpacked and stop at the
// first one crossed. Throws SkinPackError with the alert text (SkinPackError::alertTitle) for a
// pack it refuses; intoDir may then hold part of the pack, and the caller removes it. The
// project comes without exportDir.
SkinPackContents unpack(const QString &packPath, const QString &intoDir,
                        const SkinPackLimits &limits = {});

} // namespace SkinPackReader
