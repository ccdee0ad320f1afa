/*
 * Holds the region list together with the index of the selected one and keeps the two in step
 * through every change. Operations check index, selection or lock first, then change the list, and
 * hand back a StudioResult telling the caller what to refresh or say; an empty result means
 * nothing was changed. Editing operations find a region by its position, the start-up arguments by
 * its key. The selection is either -1 or a position in the list, which the methods that shrink or
 * replace the list restore themselves.
 */
#include "studio/EditedRegions.h"

#include "studio/StudioTexts.h"

#include "export/ImageLoader.h"
#include "model/RegionPalette.h"
#include "store/ProjectFile.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

EditedRegions::EditedRegions()
    : m_regions(SkinRegion::defaults())
{}

const SkinRegion *EditedRegions::selectedRegion() const
{
    // The pointer leads into m_regions, so it must not be kept across a call that changes the
    // list.
    return hasValidSelection() ? &m_regions.at(m_selectedIndex) : nullptr;
}

bool EditedRegions::hasValidSelection() const
{
    return m_selectedIndex >= 0 && m_selectedIndex < m_regions.size();
}

bool EditedRegions::canEditSelectedRegion() const
{
    return hasValidSelection() && !m_regions.at(m_selectedIndex).locked;
}

void EditedRegions::replace(const QList<SkinRegion> &regions)
{
    m_regions = regions;
    // An index left from the old list would point at an unrelated region, so the selection starts
    // over.
    m_selectedIndex = m_regions.isEmpty() ? -1 : 0;
}

void EditedRegions::replace(const QList<SkinRegion> &regions, int selectedIndex)
{
    m_regions = regions;
    m_selectedIndex = selectedIndex >= 0 && selectedIndex < m_regions.size() ? selectedIndex : -1;
}

int EditedRegions::clampSelection()
{
    // Only the upper end is tested, so -1 stays -1. With an empty list, index 0 becomes 0 - 1 =
    // -1, which again means no selection.
    if (m_selectedIndex >= m_regions.size()) {
        m_selectedIndex = int(m_regions.size()) - 1;
    }
    return m_selectedIndex;
}

StudioResult EditedRegions::canvasDidSelect(int index)
{
    if (index < 0 || index >= m_regions.size()) {
        return {};
    }
    // Selecting the region that is already selected still asks for a full refresh.
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult EditedRegions::selectNext(int step)
{
    const int n = int(m_regions.size());
    if (n == 0 || step == 0) {
        return {};
    }
    // Without a selection the walk starts just before the first region or just after the last.
    const int from = hasValidSelection() ? m_selectedIndex : (step > 0 ? -1 : n);
    // The remainder of a negative number is negative in C++, hence the added n and second
    // remainder. With 3 regions, stepping -1 from 0 gives (-1 + 3) % 3 = 2. Without a selection,
    // -1 starts at 3 and also gives 2, while 1 starts at -1 and gives 0.
    m_selectedIndex = ((from + step) % n + n) % n;
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult EditedRegions::clearSelection()
{
    if (m_selectedIndex == -1) {
        return {};
    }
    m_selectedIndex = -1;
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult EditedRegions::addRegion()
{
    const int n = int(m_regions.size());
    // Every region must survive the next save and load of the project.
    if (n >= ProjectFile::maxRegions) {
        return StudioResult::withStatus(StudioTexts::regionLimitReached(ProjectFile::maxRegions));
    }
    QSet<QString> keys;
    for (const SkinRegion &region : std::as_const(m_regions)) {
        keys.insert(region.key);
    }
    // Counting starts after the number of regions, but deletions can leave that key in use. With
    // region1 and region3 left, n is 2, region3 is taken and the new key is region4. Keys must
    // differ because transforms and pictures are assigned to the first region with a matching key.
    int number = n + 1;
    QString key = QStringLiteral("region%1").arg(number);
    while (keys.contains(key)) {
        ++number;
        key = QStringLiteral("region%1").arg(number);
    }

    SkinRegion region;
    region.key = key;
    region.title = key;
    region.x = 0.3;
    region.y = 0.37;
    region.w = 0.4;
    region.h = 0.12;
    region.opacity = 0.5;
    // n is the count before the append, thus the new region's own index.
    region.color = paletteColor(n);
    m_regions.append(region);
    m_selectedIndex = int(m_regions.size()) - 1;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionAdded(key));
}

StudioResult EditedRegions::deleteRegion()
{
    if (!hasValidSelection()) {
        return StudioResult::withStatus(StudioTexts::nothingToDelete());
    }
    if (m_regions.at(m_selectedIndex).locked) {
        return StudioResult::withStatus(StudioTexts::deleteLocked());
    }
    // Copied before the removal, since the status text needs the key of a region that is then
    // gone.
    const QString key = m_regions.at(m_selectedIndex).key;
    m_regions.removeAt(m_selectedIndex);
    const int last = int(m_regions.size()) - 1;
    // The index stays, so the region after the deleted one becomes selected. Deleting the last of
    // 3 gives min(2, 1) = 1, the new last region.
    m_selectedIndex = m_regions.isEmpty() ? -1 : std::min(m_selectedIndex, last);
    return StudioResult::refreshing(Refresh::Full,
                                    StudioTexts::regionDeleted(key, m_regions.isEmpty()));
}

StudioResult EditedRegions::setRegionLocked(bool locked, int index)
{
    if (index < 0 || index >= m_regions.size()) {
        return {};
    }
    SkinRegion &region = m_regions[index];
    region.locked = locked;
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionLocked(region.key, locked));
}

StudioResult EditedRegions::regionLockButtonClicked(int row)
{
    if (row < 0 || row >= m_regions.size()) {
        return {};
    }
    // Reads the flag from the list, so the range check above has to come first; setRegionLocked
    // then also selects the row.
    return setRegionLocked(!m_regions.at(row).locked, row);
}

StudioResult EditedRegions::canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions)
{
    if (index < 0 || index >= m_regions.size() || index >= canvasRegions.size()) {
        return {};
    }
    // The lock is read from this list, not from the canvas's copy, so a drag cannot change a
    // region locked here.
    if (m_regions.at(index).locked) {
        return {};
    }
    // Takes over the whole region, not just its rectangle; the other regions in the canvas's list
    // are ignored.
    m_regions[index] = canvasRegions.at(index);
    m_selectedIndex = index;
    return StudioResult::refreshing(Refresh::RegionDrag);
}

StudioResult EditedRegions::chooseRegionImage(const QString &path)
{
    if (!canEditSelectedRegion()) {
        return {};
    }
    const QString name = QFileInfo(path).fileName();
    // The picture is decoded only to prove that it can be; the region stores the path. On failure
    // the previous picture stays.
    if (Exporter::loadCGImage(path).isNull()) {
        return StudioResult::withAlert(StudioTexts::unreadablePicture(name));
    }
    SkinRegion &region = m_regions[m_selectedIndex];
    region.imagePath = path;
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionImageSet(region.key, name));
}

StudioResult EditedRegions::clearRegionImage()
{
    if (!canEditSelectedRegion()) {
        return {};
    }
    SkinRegion &region = m_regions[m_selectedIndex];
    region.imagePath.reset();
    return StudioResult::refreshing(Refresh::Full, StudioTexts::regionImageCleared(region.key));
}

StudioResult EditedRegions::applyRegionTransforms(const QList<RegionTransformArg> &list)
{
    if (list.isEmpty()) {
        return {};
    }
    // Entries are applied in order, so a later one with the same key overrides an earlier one. A
    // key that no region has is skipped, and locks are not consulted.
    for (const RegionTransformArg &entry : list) {
        for (SkinRegion &region : m_regions) {
            if (region.key == entry.key) {
                region.imageScale = SkinRegion::clampedImageScale(entry.scale);
                region.imageOffsetX = SkinRegion::clampedImageOffset(entry.offsetX);
                region.imageOffsetY = SkinRegion::clampedImageOffset(entry.offsetY);
                break;
            }
        }
    }
    return StudioResult::refreshing(Refresh::Full);
}

void EditedRegions::applyRegionImages(const QList<RegionImageArg> &list, QList<SkinRegion> &regions)
{
    // Works on a list passed in, so that preparePreviewDemo can fill in the pictures before the
    // list becomes the edited one. Paths are stored without trying to load them.
    for (const RegionImageArg &entry : list) {
        for (SkinRegion &region : regions) {
            if (region.key == entry.key) {
                region.imagePath = entry.path;
                break;
            }
        }
    }
}

StudioResult EditedRegions::applyRegionImages(const QList<RegionImageArg> &list)
{
    applyRegionImages(list, m_regions);
    return StudioResult::refreshing(Refresh::Full);
}

StudioResult EditedRegions::preparePreviewDemo(int regionCount,
                                               const QList<RegionImageArg> &regionImages)
{
    // Out-of-range counts are pulled to the nearest limit: 0 or -5 gives one region.
    const int count = int(std::clamp<qsizetype>(regionCount, 1, ProjectFile::maxRegions));
    QList<SkinRegion> regions = count == 4 ? SkinRegion::defaults() : SkinRegion::gridLayout(count);
    applyRegionImages(regionImages, regions);
    replace(regions);
    return StudioResult::refreshing(Refresh::Full);
}
