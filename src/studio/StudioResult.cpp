/*
 * Folds the results of successive design operations into one, so that a sequence such as saving
 * one slot and loading the next hands its caller a single result.
 */
#include "studio/StudioResult.h"

void StudioResult::merge(const StudioResult &later)
{
    // None < LibraryTransform, RegionDrag < Full: a full refresh covers both light ones.
    if (later.refresh == Refresh::Full || refresh == Refresh::None) {
        refresh = later.refresh;
    } else if (refresh != Refresh::Full && later.refresh != Refresh::None &&
               later.refresh != refresh) {
        // LibraryTransform and RegionDrag each leave out something the other updates, so only Full
        // covers both.
        refresh = Refresh::Full;
    }
    if (later.status) {
        status = later.status;
    }
    if (later.alert) {
        alert = later.alert;
    }
    skinNameChanged = skinNameChanged || later.skinNameChanged;
    exportRootChanged = exportRootChanged || later.exportRootChanged;
    slotListChanged = slotListChanged || later.slotListChanged;
}
