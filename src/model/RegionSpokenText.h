#pragma once

#include "model/SkinRegion.h"

#include <QList>
#include <QString>

// What a screen reader says of a region: the same words on the canvas and in the region table,
// without the colour mark or other symbols the eye reads.
namespace RegionSpokenText {

// The title, a space and the key when they differ ("曲库 library"); the key alone otherwise.
QString name(const SkinRegion &region);
// The place in whole canvas points, rounded as the inspector's fields show it, then the
// region's marks: "x 0，y 461，宽 1512，高 471，已锁定，圆形".
QString description(const SkinRegion &region);
// The place alone: "x 0，y 461，宽 1512，高 471".
QString place(const SkinRegion &region);
// What is said once a region has settled in a new place, its name then its place:
// "「曲库 library」x 0，y 461，宽 1512，高 471".
QString settledPlace(const SkinRegion &region);
// The settled place of the region whose place differs between the two lists (regions matched
// by key): the region at selected in after when it is one of them, else the only one; empty
// when no place changed or several did.
QString movedPlace(const QList<SkinRegion> &before, const QList<SkinRegion> &after, int selected);
// The region table's row: the name, then "，已锁定" and "，圆形" where they apply.
QString rowName(const SkinRegion &region);

} // namespace RegionSpokenText
