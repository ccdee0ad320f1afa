#pragma once

#include "studio/ClipboardOutcome.h"
#include "studio/EditedRegions.h"
#include "studio/StudioResult.h"

#include "model/SkinRegion.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The canvas's keyboard, clipboard and drop editing of the regions: nudging, duplicating,
// cutting, copying, pasting and a dropped region picture. Distances are in canvas points
// (PhotoTransform::canvasWidth × canvasHeight). Locked regions never move; they can be copied
// and duplicated (the copy is unlocked), not cut.
namespace CanvasEditing {

// Moves the selected region by dxPoints, dyPoints, kept inside the canvas. A locked region
// refuses with a status; no selection, or a move the canvas edge stops entirely, does nothing.
StudioResult nudge(EditedRegions &regions, int dxPoints, int dyPoints);

// A copy of the selected region above it in drawing order, selected: its picture, transforms,
// opacity, colour and shape, unlocked, RegionCopy::offset points right of and below it (kept in
// the canvas), under the next free key. Refused with the region-limit status when the list is
// full.
StudioResult duplicate(EditedRegions &regions);

// The selected region as clipboard bytes (RegionClipboard).
ClipboardOutcome copy(const EditedRegions &regions);
// copy, then the region is deleted; a locked region refuses as the delete button does and puts
// nothing on the clipboard.
ClipboardOutcome cut(EditedRegions &regions);
// The region in clipboard bytes, placed as a duplicate is, above the selected region (at the top
// without a selection) and selected. Its own key when no region has it, else the next free one.
StudioResult paste(EditedRegions &regions, const QByteArray &bytes);

// A picture dropped on region index: it becomes that region's own picture and the region is
// selected. Locked regions take pictures too. An unreadable file is refused with the alert of the
// region-picture panel.
StudioResult setRegionPicture(EditedRegions &regions, int index, const QString &path);

// The copy of source placed and named for a list that already holds regions: moved by
// RegionCopy::copyRect, keyed by RegionCopy::freeKey (or its own key when free and keepFreeKey),
// unlocked, its title following the key unless it has its own.
SkinRegion placedCopy(const SkinRegion &source, const QList<SkinRegion> &regions, bool keepFreeKey);

} // namespace CanvasEditing
