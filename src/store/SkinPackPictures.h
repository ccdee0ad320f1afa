#pragma once

#include "store/ProjectFile.h"

#include <QString>

#include <functional>

// The picture paths of a project document as a skin pack carries them.
namespace SkinPackPictures {

// Calls visit with every picture path of the project that is not empty, so that it may change
// it: the library partition's picture first (a still, a GIF, a video or a frame folder), then
// the photo, each region's picture, the other partition pictures and each icon replacement's
// source.
void forEach(ProjectFile &project, const std::function<void(QString &path)> &visit);

// The project with each picture path under "pictures/" made absolute under dir (the folder a
// pack was unpacked into). Other paths are left as they are.
ProjectFile withAbsolutePictures(ProjectFile project, const QString &dir);

} // namespace SkinPackPictures
