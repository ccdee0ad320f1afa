/*
 * Applies what is entered in the inspector to the selected region. Each edit copies the region
 * list, changes the copy and hands it back with replace and a full refresh; an early return leaves
 * the regions untouched. Text fields are parsed by typedNumber, and the opacity and picture fields
 * then go through the same setters as direct values. Geometry is kept as fractions of the canvas
 * but shown and typed as whole points, with canvasSide converting both ways.
 */
#include "studio/RegionInspector.h"

#include "studio/InspectorTexts.h"

#include "model/BlankTrim.h"
#include "model/NumberText.h"
#include "model/PhotoTransform.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace RegionInspector {

namespace {

// A typed number: trimmed of blanks and tabs; nothing for junk, infinities and "nan".
std::optional<double> typedNumber(const QString &text)
{
    return NumberText::parseFiniteDecimal(trimmedBlanksAndTabs(text));
}

double canvasSide(Geometry field)
{
    // X and W are measured against the width, Y and H against the height; points and setGeometry
    // must use the same side or a typed value would not read back.
    return field == Geometry::X || field == Geometry::W ? PhotoTransform::canvasWidth
                                                        : PhotoTransform::canvasHeight;
}

QString folded(const QString &key)
{
    // Decomposing first makes "é" as one character equal to "e" with a combining accent; case
    // folding makes "Top" equal "top".
    return key.normalized(QString::NormalizationForm_D).toCaseFolded();
}

bool takenByOther(const QList<SkinRegion> &list, int self, const QString &key)
{
    const QString wanted = folded(key);
    for (int i = 0; i < list.size(); ++i) {
        // The region itself is skipped, so its own key can change in case only, from "top" to
        // "Top".
        if (i != self && folded(list.at(i).key) == wanted) {
            return true;
        }
    }
    return false;
}

// The region the inspector edits, with the list kept as it is otherwise.
SkinRegion *selected(EditedRegions &regions, QList<SkinRegion> &list)
{
    const int index = regions.selectedIndex();
    if (index < 0 || index >= list.size()) {
        return nullptr;
    }
    // Points into the caller's list, so it holds only while that list lives and is not resized.
    // Indexing a non-const QList detaches it, which keeps the edit out of the shared original
    // until replace.
    return &list[index];
}

StudioResult store(EditedRegions &regions, const QList<SkinRegion> &list,
                   std::optional<QString> status = std::nullopt)
{
    // The old index still fits because the callers change neither the number nor the order of
    // regions; move, which does reorder, calls replace itself.
    regions.replace(list, regions.selectedIndex());
    return StudioResult::refreshing(Refresh::Full, std::move(status));
}

StudioResult move(EditedRegions &regions, int by)
{
    const int index = regions.selectedIndex();
    QList<SkinRegion> list = regions.list();
    if (index < 0 || index >= list.size()) {
        return {};
    }
    const QString key = list.at(index).key;
    // A higher index is nearer the front. In a list of three, forward from 2 gives 3 and back from
    // 0 gives −1; both only report that the end is reached.
    const int to = index + by;
    if (to < 0 || to >= list.size()) {
        return StudioResult::withStatus(by > 0 ? InspectorTexts::alreadyFront(key)
                                               : InspectorTexts::alreadyBack(key));
    }
    list.move(index, to);
    // The selection is given the new index so that it follows the moved region.
    regions.replace(list, to);
    return StudioResult::refreshing(Refresh::Full, by > 0 ? InspectorTexts::movedForward(key)
                                                          : InspectorTexts::movedBackward(key));
}

} // namespace

int points(const SkinRegion &region, Geometry field)
{
    double fraction = 0;
    switch (field) {
    case Geometry::X:
        fraction = region.x;
        break;
    case Geometry::Y:
        fraction = region.y;
        break;
    case Geometry::W:
        fraction = region.w;
        break;
    case Geometry::H:
        fraction = region.h;
        break;
    }
    const double value = std::round(fraction * canvasSide(field));
    // Converting an out-of-range double to int is undefined, so the value is limited first;
    // infinity and NaN show as 0.
    return std::isfinite(value) ? int(std::clamp(value, -1e9, 1e9)) : 0;
}

StudioResult rename(EditedRegions &regions, const QString &text)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    if (!region || text.trimmed().isEmpty()) {
        return {};
    }
    // Comparisons use the cleaned key, so text that cleans to the present key changes nothing.
    const QString key = SkinRegion::sanitizeKey(text);
    if (key == region->key) {
        return {};
    }
    if (takenByOther(list, regions.selectedIndex(), key)) {
        return StudioResult::withStatus(InspectorTexts::keyTaken(key, region->key));
    }
    const QString oldKey = region->key;
    // The title follows the key only while it is still the default for the old key; a title chosen
    // by the user stays.
    if (region->title == SkinRegion::knownTitle(oldKey).value_or(oldKey)) {
        region->title = SkinRegion::knownTitle(key).value_or(key);
    }
    region->key = key;
    return store(regions, list, InspectorTexts::renamed(oldKey, key));
}

StudioResult setGeometry(EditedRegions &regions, Geometry field, const QString &text)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    if (!region) {
        return {};
    }
    const std::optional<double> typed = typedNumber(text);
    if (!typed) {
        return {};
    }
    // Far outside the canvas either way; keeps the rounding within an int.
    const double whole = std::round(std::clamp(*typed, -1e7, 1e7));
    // Compares with the rounded value the field shows. On a side of 400, a fraction of 0.3333
    // shows as 133; entering 133 again must not turn it into 0.3325. Coming before the lock check,
    // it also keeps an unchanged field of a locked region silent.
    if (whole == points(*region, field)) {
        return {};
    }
    // The lock covers geometry only: the key, opacity, shape, order and picture of a locked region
    // can still be edited here.
    if (region->locked) {
        return StudioResult::withStatus(InspectorTexts::geometryLocked());
    }
    const double value = whole / canvasSide(field);
    switch (field) {
    case Geometry::X:
        // The region keeps its size and stops at the edge: with w 0.4, an x of 0.9 becomes 0.6 and
        // a negative one 0.
        region->x = std::min(1 - region->w, std::max(value, 0.0));
        break;
    case Geometry::Y:
        region->y = std::min(1 - region->h, std::max(value, 0.0));
        break;
    case Geometry::W:
        // The position stays and the side ends at the canvas edge: with x 0.7, a width of 0.5
        // becomes 0.3. min is applied last, so the edge wins over minSize.
        region->w = std::min(1 - region->x, std::max(value, SkinRegion::minSize));
        break;
    case Geometry::H:
        region->h = std::min(1 - region->y, std::max(value, SkinRegion::minSize));
        break;
    }
    return store(regions, list);
}

StudioResult setOpacity(EditedRegions &regions, double value)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    // std::clamp would pass NaN through unchanged, so it is refused here.
    if (!region || std::isnan(value)) {
        return {};
    }
    region->opacity = std::clamp(value, 0.0, 1.0);
    return store(regions, list);
}

StudioResult opacityFieldChanged(EditedRegions &regions, const QString &text)
{
    const std::optional<double> typed = typedNumber(text);
    if (!typed) {
        return {};
    }
    // The text is a fraction and not a percentage: "0.8" is kept, "80" is clamped to 1.
    return setOpacity(regions, *typed);
}

StudioResult setCircle(EditedRegions &regions, bool circle)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    if (!region) {
        return {};
    }
    region->isCircle = circle;
    return store(regions, list);
}

StudioResult moveForward(EditedRegions &regions)
{
    return move(regions, 1);
}

StudioResult moveBackward(EditedRegions &regions)
{
    return move(regions, -1);
}

StudioResult applyPictureParam(EditedRegions &regions, int tag, double value)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    if (!region || !region->hasOwnImage() || std::isnan(value)) {
        return {};
    }
    switch (tag) {
    case tagPictureScale:
        region->imageScale = SkinRegion::clampedImageScale(value);
        break;
    case tagPictureOffsetX:
        region->imageOffsetX = SkinRegion::clampedImageOffset(value);
        break;
    case tagPictureOffsetY:
        region->imageOffsetY = SkinRegion::clampedImageOffset(value);
        break;
    // An unknown tag returns before store, so nothing is replaced or refreshed.
    default:
        return {};
    }
    return store(regions, list);
}

StudioResult pictureFieldChanged(EditedRegions &regions, int tag, const QString &text)
{
    const std::optional<double> typed = typedNumber(text);
    if (!typed) {
        return {};
    }
    return applyPictureParam(regions, tag, *typed);
}

StudioResult resetPictureTransform(EditedRegions &regions)
{
    QList<SkinRegion> list = regions.list();
    SkinRegion *region = selected(regions, list);
    if (!region || !region->hasOwnImage()) {
        return {};
    }
    // Scale 1 with zero offsets is the untransformed picture; the picture itself stays.
    region->imageScale = 1;
    region->imageOffsetX = 0;
    region->imageOffsetY = 0;
    return store(regions, list, InspectorTexts::pictureTransformReset(region->key));
}

} // namespace RegionInspector
