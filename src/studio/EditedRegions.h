#pragma once

#include "studio/StudioResult.h"

#include "model/RegionPictureArgs.h"
#include "model/SkinRegion.h"

#include <QList>
#include <QString>

// The regions being edited and the selection among them, with the operations on them. A plain
// value: copies are cheap (the list is shared until one of them changes).
class EditedRegions
{
public:
    // The two built-in regions, the first selected.
    EditedRegions();

    const QList<SkinRegion> &list() const { return m_regions; }
    // −1 (none) or an index of list().
    int selectedIndex() const { return m_selectedIndex; }
    // The selected region when the selection is valid.
    const SkinRegion *selectedRegion() const;
    // A valid selection of an unlocked region.
    bool canEditSelectedRegion() const;

    // Takes these regions, the first selected (none without regions).
    void replace(const QList<SkinRegion> &regions);
    // Takes these regions with selectedIndex selected (none when it is outside them).
    void replace(const QList<SkinRegion> &regions, int selectedIndex);

    // Pulls a selection that is too large back to the last region (−1 without regions); the
    // first step of the full refresh. Returns the selection.
    int clampSelection();
    // canvasDidSelect / tableViewSelectionDidChange: an index inside the list becomes the
    // selection (full refresh); others are ignored.
    StudioResult canvasDidSelect(int index);
    // Tab and Shift+Tab on the canvas: the region step places further on in drawing order
    // becomes the selection, wrapping at the ends (full refresh); without a selection 1 selects
    // the first region and −1 the last. Nothing happens without regions.
    StudioResult selectNext(int step);
    // Escape on the canvas: no region is selected any more (full refresh); nothing happens when
    // none was.
    StudioResult clearSelection();

    StudioResult addRegion();
    StudioResult deleteRegion();
    // Sets the lock flag of the region at index and selects it; an index outside does nothing.
    StudioResult setRegionLocked(bool locked, int index);
    // The lock button of a table row: flips that region's lock.
    StudioResult regionLockButtonClicked(int row);
    // A drag on the canvas changed its copy of region index.
    StudioResult canvasDidChangeRegion(int index, const QList<SkinRegion> &canvasRegions);
    // The region picture chosen in the "选择区域图片" panel.
    StudioResult chooseRegionImage(const QString &path);
    StudioResult clearRegionImage();

    // Start-up's region transforms (clamped) and region pictures, by key.
    StudioResult applyRegionTransforms(const QList<RegionTransformArg> &list);
    StudioResult applyRegionImages(const QList<RegionImageArg> &list);
    static void applyRegionImages(const QList<RegionImageArg> &list, QList<SkinRegion> &regions);
    // The region part of the preview demo: the built-in regions for 4, else a grid of
    // regionCount (1 … ProjectFile::maxRegions) regions, with the pictures given.
    StudioResult preparePreviewDemo(int regionCount, const QList<RegionImageArg> &regionImages);

    bool operator==(const EditedRegions &) const = default;

private:
    bool hasValidSelection() const;

    QList<SkinRegion> m_regions;
    int m_selectedIndex = 0;
};
