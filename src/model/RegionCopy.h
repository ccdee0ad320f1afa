#pragma once

#include "SkinRegion.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a copy of a region (a duplicate or a paste) gets instead of the original's key and place.
namespace RegionCopy {

// How far a copy lies right of and below its original, in canvas points.
inline constexpr double offset = 10;

// The first key for a copy of key that none of taken names: "name" gives "name_2", then
// "name_3", ...; a key that already ends in "_N" continues from its stem ("top_2" gives "top_3").
// Keys are compared ignoring case and Unicode normalisation, as the file systems that store the
// region pictures do. The result is a cleaned key (SkinRegion::sanitizeKey leaves it as it is)
// within SkinRegion::maxKeyBytes; the stem is shortened when the suffix needs the room.
QString freeKey(const QString &key, const QStringList &taken);
// The same, with the keys of the regions as the taken ones.
QString freeKey(const QString &key, const QList<SkinRegion> &regions);

// The rectangle of a copy, in canvas points: rect moved right and down by offset, then moved
// back into 0 … canvas on each axis where it would stick out. It keeps its size; one larger than
// the canvas sits at 0.
QRectF copyRect(const QRectF &rect, const QSizeF &canvas);

} // namespace RegionCopy
