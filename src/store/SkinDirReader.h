#pragma once

#include "model/SkinRegion.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// What an exported skin directory gives back. Reading is lossy: photo and region pictures are
// the exported (already rendered) files, every region is an unlocked rectangle with picture
// scale 1 and offsets 0, titles and colours are rebuilt, transforms and icons are not stored.
struct SkinDirDesign
{
    // Sanitized keys, "deck" lines dropped, titles from SkinRegion::knownTitle or the key, colour
    // paletteColor(i) with i the index among all parsed lines, <key>.png as picture when present.
    // At most RegionLines::maxRegions lines are read.
    QList<SkinRegion> regions;
    // Valid lines of regions.txt after the bound, counted but not read.
    qsizetype omittedRegions = 0;
    // background.opacity, 1.0 when missing or not a number; unclamped.
    double backgroundOpacity = 1;
    // From video.font.color, else font.color, else the default colour.
    QColor fontColor;
    // Partition pictures and opacities from bg_slots.txt; opacities start as upper, lower and
    // library 1.0.
    QMap<QString, QString> slotImages;
    QMap<QString, double> slotOpacity;
    double slotMid = 0.42;
    double slotLibrary = 0.64;
    // The decoded background.png and its path; null and nothing when it does not decode.
    QImage photo;
    std::optional<QString> photoPath;
};

namespace SkinDirReader {

// The design held by the skin directory dir; nothing when dir has no regions.txt. Never fails
// otherwise: missing or unreadable files give the fixed fallback values.
std::optional<SkinDirDesign> read(const QString &dir);

} // namespace SkinDirReader
