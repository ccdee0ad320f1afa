/*
 * Changes the region list for keyboard, clipboard and drop actions and tells the window what to
 * refresh or report. Apart from cut, which uses deleteRegion, an edit takes a copy of the list,
 * changes it and hands it back through EditedRegions::replace together with the index to select.
 * duplicate and paste share one path: the limit check, placedCopy for key and position, then
 * insertSelected. Refusals come before the list is touched, and an empty result means that there
 * was nothing to do.
 */
#include "studio/CanvasEditing.h"

#include "studio/RegionClipboard.h"
#include "studio/RegionEditTexts.h"
#include "studio/StudioTexts.h"

#include "export/ImageLoader.h"
#include "model/PhotoTransform.h"
#include "model/RegionCopy.h"
#include "store/ProjectFile.h"

#include <QFileInfo>
#include <QRectF>
#include <QSizeF>

#include <algorithm>

namespace CanvasEditing {

namespace {

constexpr double canvasW = PhotoTransform::canvasWidth;
constexpr double canvasH = PhotoTransform::canvasHeight;

// Whether a region has key, compared as RegionCopy::freeKey compares keys (ignoring case and
// Unicode normalisation, as the file systems that store the region pictures do).
bool keyTaken(const QString &key, const QList<SkinRegion> &regions)
{
    // Decomposing before folding makes an accented letter equal to the same letter written with a
    // combining mark, so "É" and "e" plus an accent count as one key.
    const auto folded = [](const QString &text) {
        return text.normalized(QString::NormalizationForm_D).toCaseFolded();
    };
    const QString wanted = folded(key);
    return std::any_of(regions.begin(), regions.end(),
                       [&](const SkinRegion &region) { return folded(region.key) == wanted; });
}

// The title a region gets from its key alone.
QString keyTitle(const QString &key)
{
    return SkinRegion::knownTitle(key).value_or(key);
}

// Inserts region at index (clamped into the list) and selects it.
StudioResult insertSelected(EditedRegions &regions, const SkinRegion &region, int index,
                            const QString &status)
{
    QList<SkinRegion> list = regions.list();
    // With three regions, index 5 becomes 3 and appends, and index -1 becomes 0. The clamped value
    // is also the one selected, so the selection fits the new list.
    const int at = std::clamp(index, 0, int(list.size()));
    list.insert(at, region);
    regions.replace(list, at);
    return StudioResult::refreshing(Refresh::Full, status);
}

// Must be asked before insertSelected, which checks no limit itself.
bool full(const EditedRegions &regions)
{
    return regions.list().size() >= ProjectFile::maxRegions;
}

} // namespace

SkinRegion placedCopy(const SkinRegion &source, const QList<SkinRegion> &regions, bool keepFreeKey)
{
    SkinRegion copy = source;
    const QString ownKey = SkinRegion::sanitizeKey(source.key);
    // The key is sanitized before the comparison, because the sanitized form is the one the copy
    // would carry.
    const bool ownKeyFree = keepFreeKey && !keyTaken(ownKey, regions);
    copy.key = ownKeyFree ? ownKey : RegionCopy::freeKey(source.key, regions);
    // A title equal to the one its key gives was not chosen by hand, so it changes with the key; a
    // title of its own stays.
    if (source.title == keyTitle(source.key)) {
        copy.title = keyTitle(copy.key);
    }
    copy.locked = false;
    // Regions store fractions of the canvas while copyRect works in points, hence the
    // multiplication here and the division below. An x of 0.5 goes in as half of canvasW.
    const QRectF placed = RegionCopy::copyRect(
        QRectF(source.x * canvasW, source.y * canvasH, source.w * canvasW, source.h * canvasH),
        QSizeF(canvasW, canvasH));
    copy.x = placed.x() / canvasW;
    copy.y = placed.y() / canvasH;
    copy.w = placed.width() / canvasW;
    copy.h = placed.height() / canvasH;
    return copy;
}

StudioResult nudge(EditedRegions &regions, int dxPoints, int dyPoints)
{
    const SkinRegion *selected = regions.selectedRegion();
    if (!selected || (dxPoints == 0 && dyPoints == 0)) {
        return {};
    }
    if (selected->locked) {
        return StudioResult::withStatus(RegionEditTexts::moveLocked());
    }
    SkinRegion moved = *selected;
    // canvasW is a double, so a step of one point is not lost to integer division. With w 0.3 the
    // largest x is 0.7, and 0.69 + 0.05 stops there. For a region wider than the canvas, max keeps
    // the upper bound at 0, since std::clamp needs ordered bounds.
    moved.x = std::clamp(moved.x + dxPoints / canvasW, 0.0, std::max(0.0, 1.0 - moved.w));
    moved.y = std::clamp(moved.y + dyPoints / canvasH, 0.0, std::max(0.0, 1.0 - moved.h));
    // A region already at the edge ends here, without a replace or a refresh.
    if (moved == *selected) {
        return {};
    }
    QList<SkinRegion> list = regions.list();
    const int index = regions.selectedIndex();
    list[index] = moved;
    regions.replace(list, index);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult duplicate(EditedRegions &regions)
{
    const SkinRegion *selected = regions.selectedRegion();
    if (!selected) {
        return {};
    }
    if (full(regions)) {
        return StudioResult::withStatus(StudioTexts::regionLimitReached(ProjectFile::maxRegions));
    }
    const SkinRegion copy = placedCopy(*selected, regions.list(), false);
    // One above the selected index puts the copy directly over its source in drawing order.
    return insertSelected(regions, copy, regions.selectedIndex() + 1,
                          RegionEditTexts::regionDuplicated(selected->key, copy.key));
}

ClipboardOutcome copy(const EditedRegions &regions)
{
    const SkinRegion *selected = regions.selectedRegion();
    if (!selected) {
        return {};
    }
    return {StudioResult::withStatus(RegionEditTexts::regionCopied(selected->key)),
            RegionClipboard::toBytes(*selected)};
}

ClipboardOutcome cut(EditedRegions &regions)
{
    const SkinRegion *selected = regions.selectedRegion();
    if (!selected) {
        return {};
    }
    // The missing bytes tell the window to leave the clipboard alone.
    if (selected->locked) {
        return {StudioResult::withStatus(StudioTexts::deleteLocked()), std::nullopt};
    }
    // Key and bytes are taken before deleteRegion, because selected points to the region that is
    // about to go.
    const QString key = selected->key;
    QByteArray bytes = RegionClipboard::toBytes(*selected);
    StudioResult result = regions.deleteRegion();
    // Replaces only the status of the deletion; the rest of its result is passed on.
    result.status = RegionEditTexts::regionCut(key);
    return {result, std::move(bytes)};
}

StudioResult paste(EditedRegions &regions, const QByteArray &bytes)
{
    // Read before the limit check, so unusable bytes are reported as such even when the list is
    // full.
    const std::optional<SkinRegion> region = RegionClipboard::fromBytes(bytes);
    if (!region) {
        return StudioResult::withStatus(RegionEditTexts::nothingToPaste());
    }
    if (full(regions)) {
        return StudioResult::withStatus(StudioTexts::regionLimitReached(ProjectFile::maxRegions));
    }
    // Passing true lets a region that was cut come back under its own key, as long as no other
    // region has taken it.
    const SkinRegion copy = placedCopy(*region, regions.list(), true);
    const int at =
        regions.selectedRegion() ? regions.selectedIndex() + 1 : int(regions.list().size());
    return insertSelected(regions, copy, at, RegionEditTexts::regionPasted(copy.key));
}

StudioResult setRegionPicture(EditedRegions &regions, int index, const QString &path)
{
    if (index < 0 || index >= regions.list().size()) {
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    // Decoded only as a test: the region stores the path, not the image.
    if (Exporter::loadCGImage(path).isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(name));
    }
    QList<SkinRegion> list = regions.list();
    list[index].imagePath = path;
    const QString key = list.at(index).key;
    regions.replace(list, index);
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionImageSet(key, name));
}

} // namespace CanvasEditing
