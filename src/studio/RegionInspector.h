#pragma once

#include "studio/EditedRegions.h"
#include "studio/StudioResult.h"

#include <QString>

// The inspector's edits of the selected region: its key, its place and size in whole canvas
// points (PhotoTransform::canvasWidth × canvasHeight), its opacity, shape, place in the drawing
// order and its own picture's transform. Typed texts are trimmed of blanks and tabs; a text that
// is no finite number keeps the old value. No selection does nothing.
namespace RegionInspector {

// The four geometry fields.
enum class Geometry { X, Y, W, H };

// Tags of the region picture's transform sliders and fields.
inline constexpr int tagPictureScale = 40;
inline constexpr int tagPictureOffsetX = 41;
inline constexpr int tagPictureOffsetY = 42;

// The region's value of a geometry field in whole canvas points, as the field shows it.
int points(const SkinRegion &region, Geometry field);

// A new key: cleaned by SkinRegion::sanitizeKey. A key another region has (compared ignoring
// case and Unicode normalisation, as the file systems that store the pictures do) is refused:
// the old key stays and the status says why. An empty text keeps the old key. A title that
// followed the key follows the new one.
StudioResult rename(EditedRegions &regions, const QString &text);

// A geometry field's text in canvas points, rounded to whole points and clamped as the canvas's
// drags clamp: x and y keep the region inside the canvas, w and h are at least SkinRegion::minSize
// of the canvas side and end at its right and bottom edges. A locked region refuses with a
// status. The value the field already shows changes nothing.
StudioResult setGeometry(EditedRegions &regions, Geometry field, const QString &text);

// Opacity 0…1, from the slider and from the field's text.
StudioResult setOpacity(EditedRegions &regions, double value);
StudioResult opacityFieldChanged(EditedRegions &regions, const QString &text);

StudioResult setCircle(EditedRegions &regions, bool circle);

// One place up (drawn later, on top) or down in the drawing order; the selection follows the
// region. At the end of the list the status says so and nothing changes.
StudioResult moveForward(EditedRegions &regions);
StudioResult moveBackward(EditedRegions &regions);

// The selected region's own picture: tag 40 scale (0.2…3), 41 and 42 offsets (−1…1). Only for a
// region with its own picture; other tags do nothing.
StudioResult applyPictureParam(EditedRegions &regions, int tag, double value);
StudioResult pictureFieldChanged(EditedRegions &regions, int tag, const QString &text);
StudioResult resetPictureTransform(EditedRegions &regions);

} // namespace RegionInspector
