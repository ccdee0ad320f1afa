#pragma once

#include "export/ExportProgress.h"
#include "export/ExportRequest.h"
#include "export/ExportResult.h"

#include <QFuture>
#include <QString>

// The one writer of skin directories. The picture operations of this namespace live in
// ImageLoader.h, Raster.h and PngWriter.h.
namespace Exporter {

// The most region lines the skin engine reads.
inline constexpr int engineMaxRegions = 24;
// The longest side of any exported picture.
inline constexpr int maxSide = 1200;

// The directory name of a skin: trimmed, every "/" and ":", every control character and every
// unpaired surrogate replaced by "_", "我的皮肤" when empty. A name made only of dots ("." or
// "..") becomes the same number of "_", so a skin directory always lies inside its export root.
// Cleaning a cleaned name changes nothing.
QString safeSkinName(const QString &name);

// The top of the library background band, a fraction of the window height: at least 0.02 below
// the boundary slotMid of the upper and lower partitions and never below 0.07 or above 0.98.
double libraryBandTop(double slotMid, double slotLibrary);

// Writes the design as the skin directory exportRoot/safeSkinName(skinName) and returns what it
// wrote. Regions are written under SkinDirFormat::exportKeys of their keys. An existing folder
// that is no skin directory (neither regions.txt nor the marker of an earlier export, and files
// other than hidden ones) is refused before any file is touched. Throws OperationError
// (ExportError or the error of a lower module) on the first failure that makes the skin
// unusable, always with a Chinese message; softer problems are returned as warnings. progress,
// when given, follows the stages and the video frames as they are done, from the export's threads.
ExportResult exportSkin(const ExportRequest &request, ExportProgress *progress = nullptr);

// Starts decoding ahead, on the shared pool, the region pictures an export of these regions
// draws, and keeps them for it; a picture that cannot be read is left to the export, which
// reports it. For a caller with other work to do before the export, such as decoding the photo:
// the returned future goes into ExportRequest::regionPicturesPrepared, so that the export waits
// for it instead of decoding the pictures once more. Called from outside the pool.
QFuture<void> prepareRegionPictures(const QList<SkinRegion> &regions);

} // namespace Exporter
