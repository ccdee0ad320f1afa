#pragma once

#include "model/SkinRegion.h"

#include <QString>

// What a screen reader says of a region: the same words on the canvas and in the region table,
// without the colour mark or other symbols the eye reads.
namespace RegionSpokenText {

// The title, a space and the key when they differ ("曲库 library"); the key alone otherwise.
QString name(const SkinRegion &region);
// The place in whole canvas points, rounded as the inspector's fields show it, then the
// region's marks: "x 0，y 461，宽 1512，高 471，已锁定，圆形".
QString description(const SkinRegion &region);
// The region table's row: the name, then "，已锁定" and "，圆形" where they apply.
QString rowName(const SkinRegion &region);

} // namespace RegionSpokenText
