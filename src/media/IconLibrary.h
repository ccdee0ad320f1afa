#pragma once

#include "media/IconTemplate.h"

#include <QList>
#include <QString>

#include <optional>

// The icon templates found in AppPaths::iconDirs(). Nothing is cached: every call lists the
// folders and reads the headers again.
namespace IconLibrary {

// One template per distinct file name: folders in search order, files of each folder in natural
// order. Only files whose name ends in ".bin" (any case) and whose header is valid claim a name,
// so a damaged file never hides a sound one of the same name in a later folder. Hidden files and
// sub-folders are passed over; missing folders give an empty result. Never fails.
QList<IconTemplate> scan();

// The first template of a fresh scan() with exactly this name.
std::optional<IconTemplate> find(const QString &name);

} // namespace IconLibrary
