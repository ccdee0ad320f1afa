#pragma once

#include <utility>

#include "export/ImageLoader.h"
#include "model/SkinRegion.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <limits>
#include <optional>

// Region geometry and region pictures, with the two process-wide caches: decoded region pictures
// by path (never evicted, so a picture deleted on disk keeps being served) and rendered region
// layers (emptied whenever an insertion finds it full). Both are safe to use from the GUI thread
// and the export worker at the same time.
namespace RegionArtwork {

// The layer cache is emptied before an insertion that finds this many layers in it, or whose
// layer would take its pixels beyond the byte budget. A layer larger than the whole budget is
// handed out without being cached.
inline constexpr int layerCacheLimit = 32;
inline constexpr qsizetype layerCacheByteBudget = qsizetype(256) << 20;

// The region's rectangle in canvas pixels: never empty, never outside the canvas.
QRect pixelRect(const SkinRegion &region, int canvasW, int canvasH);

// Where a picture of imageSize lands when it aspect-fills regionRect with the given scale and
// offsets (clamped), in top-left-origin coordinates: a positive offsetY moves it down.
QRectF imageFillRect(const QSizeF &imageSize, const QRectF &regionRect, double scale,
                     double offsetX, double offsetY);

// The decoded picture at path through the picture cache; null when the file is missing or
// undecodable (and then nothing is cached, so a file that appears later is found).
QImage image(const QString &path);
bool isCached(const QString &path);
void cacheImage(const QString &path, const QImage &picture);

// Pictures decoded at 1/denominator of their size (Exporter::loadCGImageCovering) are cached
// apart from the full ones: image() and isCached() never see them. A denominator of 1 is the
// full picture.
void cacheImage(const QString &path, const QImage &picture, int denominator);

// The cached picture at path that covers the use, the smallest first; the full picture when it is
// cached, whether it covers or not (there is none larger). Nothing when neither is cached.
std::optional<QImage> cachedCovering(const QString &path, const Exporter::CoversUse &covers);

// True when a picture of pictureSize fills the region's layer of layerPixels without being
// enlarged.
bool coversLayer(const SkinRegion &region, const QSize &layerPixels, const QSize &pictureSize);

// How imageLayer gets a picture that is not cached: decoded at full size (what the editor shows)
// or at the smallest size that covers the layer (what an export writes).
enum class Decoding { Full, Reduced };

// The region's own picture rendered at the pixel size of canvasPixelRect (cut to an ellipse for
// a circular region), through the layer cache. Null when the region has no picture or it cannot
// be decoded.
// With Decoding::Reduced the layer may be drawn from a reduced picture; such layers are cached
// apart from the full ones.
QImage imageLayer(const SkinRegion &region, const QRectF &canvasPixelRect,
                  Decoding decoding = Decoding::Full);

// The rows [first, last) of a picture of pictureSize that the region's layer of layerPixels
// draws from, with a margin for the filter of the scaling.
std::pair<int, int> rowsUsedByLayer(const SkinRegion &region, const QSize &layerPixels,
                                    const QSize &pictureSize);

// Renders the layer imageLayer(region, canvasPixelRect, Decoding::Reduced) would give from
// picture, which covers it (its rows outside rowsUsedByLayer may be missing), and caches it as
// that layer.
void cacheReducedLayer(const SkinRegion &region, const QRectF &canvasPixelRect,
                       const QImage &picture);

// True when the layer imageLayer(region, canvasPixelRect, Decoding::Reduced) gives is in the
// layer cache, rendered there by cacheReducedLayer.
bool hasReducedLayer(const SkinRegion &region, const QRectF &canvasPixelRect);

// The layer cache key: path|WxH|scale|offsetX|offsetY|circle, numbers with three decimals.
QString layerKey(const SkinRegion &region, int pixelW, int pixelH);

// The finished picture of one region exactly as the export writes it: its layer, or its
// rectangle cut out of canvas (which may be null), reduced to maxSide, a circle cut when it
// shows the canvas. Null when there is nothing to show.
QImage tile(const SkinRegion &region, const QImage &canvas, int canvasW, int canvasH,
            double maxSide = std::numeric_limits<double>::max());

// Test hooks: the number of cached layers and the bytes of their pixels, emptying both caches,
// and another byte budget for the layer cache (returning the one it replaces).
int layerCacheCount();
qsizetype layerCacheBytes();
void clearCachesForTesting();
qsizetype setLayerCacheByteBudgetForTesting(qsizetype bytes);

} // namespace RegionArtwork
