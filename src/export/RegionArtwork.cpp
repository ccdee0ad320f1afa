/*
 * Turns regions of a canvas into pictures: a region with its own image is filled from that image,
 * and one without is cut out of the canvas. For an own image, a path leads to a decoded picture,
 * which is scaled, placed and optionally masked into a layer of the region's pixel size. Decoded
 * pictures and finished layers sit in two process-wide caches, each behind its own mutex. The
 * layer cache is bounded and emptied when full, so a caller must cope with a layer being gone.
 * Layers drawn from reduced decodings have keys of their own and do not mix with those drawn from
 * the full picture.
 */
#include "RegionArtwork.h"

#include "export/ImageLoader.h"
#include "export/Raster.h"
#include "model/NumberText.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace RegionArtwork {
namespace Internal {

// Half away from zero, kept inside int; non-finite values give 0.
int rounded(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    // The clamp comes before the cast because converting a double beyond int's range is undefined
    // behaviour.
    return int(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

// A cache of pictures by text key. The lock is held only for the lookup or the insertion, never
// while a picture is decoded or drawn; handing out a QImage only shares it.
class PictureCache
{
public:
    // A limit or a byte budget of 0 means no bound of that kind.
    PictureCache(int limit, qsizetype byteBudget)
        : m_limit(limit)
        , m_byteBudget(byteBudget)
    {}

    // The returned QImage holds its own reference to the pixels, so it stays valid when another
    // thread empties the cache right after the lock is released.
    std::optional<QImage> find(const QString &key) const
    {
        QMutexLocker locker(&m_mutex);
        const auto it = m_pictures.constFind(key);
        if (it == m_pictures.cend()) {
            return std::nullopt;
        }
        return *it;
    }

    bool contains(const QString &key) const
    {
        QMutexLocker locker(&m_mutex);
        return m_pictures.contains(key);
    }

    // A cache that is full, by count or by bytes, is emptied before the insertion; a picture
    // larger than the whole budget is not stored at all.
    void insert(const QString &key, const QImage &picture)
    {
        QMutexLocker locker(&m_mutex);
        const qsizetype bytes = picture.sizeInBytes();
        // This leaves before anything is changed, so the other pictures, and an earlier one under
        // the same key, stay as they are.
        if (m_byteBudget > 0 && bytes > m_byteBudget) {
            return;
        }
        // A later insertion of the same key replaces the earlier one.
        const qsizetype replaced = m_pictures.value(key).sizeInBytes();
        // The bytes are counted as if the replaced picture were already gone. With a budget of
        // 100, 90 held and 30 of them replaced, a picture of 35 gives 95 and fits, while one of 45
        // gives 105 and empties the cache first.
        if ((m_limit > 0 && m_pictures.size() >= m_limit) ||
            (m_byteBudget > 0 && m_bytes - replaced + bytes > m_byteBudget)) {
            m_pictures.clear();
            m_bytes = 0;
        } else {
            // For a new key the lookup above gave a null picture of 0 bytes, so nothing is
            // subtracted.
            m_bytes -= replaced;
        }
        m_pictures.insert(key, picture);
        m_bytes += bytes;
    }

    int count() const
    {
        QMutexLocker locker(&m_mutex);
        return int(m_pictures.size());
    }

    qsizetype bytes() const
    {
        QMutexLocker locker(&m_mutex);
        return m_bytes;
    }

    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_pictures.clear();
        m_bytes = 0;
    }

    // Nothing is evicted here: a lower budget takes effect at the next insertion.
    qsizetype setByteBudget(qsizetype bytes)
    {
        QMutexLocker locker(&m_mutex);
        return std::exchange(m_byteBudget, bytes);
    }

private:
    // Mutable so that the const lookups can lock it too.
    mutable QMutex m_mutex;
    QHash<QString, QImage> m_pictures;
    // The sum of sizeInBytes over m_pictures; each change to the hash must adjust it under the
    // same lock.
    qsizetype m_bytes = 0;
    const int m_limit;
    qsizetype m_byteBudget;
};

// Decoded region pictures by path: never evicted.
PictureCache &pictureCache()
{
    // A function-local static is built on the first call, and C++ makes that safe when several
    // threads arrive at once.
    static PictureCache cache(0, 0);
    return cache;
}

// Rendered region layers by layerKey.
PictureCache &layerCache()
{
    static PictureCache cache(layerCacheLimit, layerCacheByteBudget);
    return cache;
}

// The key of a picture decoded at 1/denominator; a file path never holds a NUL.
QString reducedKey(const QString &path, int denominator)
{
    return path + QChar(u'\0') + QString::number(denominator);
}

// A picture covering the layer: from the cache, or decoded at the size the layer needs.
QImage coveringPicture(const SkinRegion &region, const QSize &layerPixels)
{
    // The path is dereferenced untested, so the region must have one.
    const QString &path = *region.imagePath;
    // The cache lookup and the decoder are given the same test, so a cached reduction is accepted
    // by the rule that picks the size of a new one.
    const Exporter::CoversUse covers = [&](const QSize &size) {
        return coversLayer(region, layerPixels, size);
    };
    if (std::optional<QImage> cached = cachedCovering(path, covers)) {
        return *cached;
    }
    if (!QFileInfo::exists(path)) {
        return QImage();
    }
    const Exporter::ReducedPicture decoded = Exporter::loadCGImageCovering(path, covers);
    // A null picture is not stored, so a failed decoding is tried again on the next call.
    cacheImage(path, decoded.picture, decoded.denominator);
    return decoded.picture;
}

} // namespace Internal

// Rounds the edges, not the size, so regions that share an edge meet without gap or overlap: on a
// canvas 101 wide, the halves 0 to 0.5 and 0.5 to 1 share the edge 50.5, rounded to 51, and become
// 51 and 50 pixels wide. On a canvas of at least one pixel the result is at least 1 × 1 and inside
// it; a canvas side of 0 gives an empty rectangle.
QRect pixelRect(const SkinRegion &region, int canvasW, int canvasH)
{
    using Internal::rounded;
    const int x0 = std::clamp(rounded(region.x * canvasW), 0, std::max(canvasW - 1, 0));
    const int y0 = std::clamp(rounded(region.y * canvasH), 0, std::max(canvasH - 1, 0));
    const int x1 = std::max(rounded((region.x + region.w) * canvasW), x0 + 1);
    const int y1 = std::max(rounded((region.y + region.h) * canvasH), y0 + 1);
    return QRect(x0, y0, std::min(x1, canvasW) - x0, std::min(y1, canvasH) - y0);
}

// The larger of the two side ratios makes the picture cover the region at scale 1; the overflow is
// split evenly, then shifted by the offset as a fraction of the region's side. A 400 × 200 picture
// in a 100 × 100 region, with clamped scale 1 and offset 0, gets the factor max(0.25, 0.5) = 0.5,
// so it is 200 × 100 with its left edge at -50.
QRectF imageFillRect(const QSizeF &imageSize, const QRectF &regionRect, double scale,
                     double offsetX, double offsetY)
{
    // At least 1, so that an empty size does not divide by zero below.
    const double iw = std::max(imageSize.width(), 1.0);
    const double ih = std::max(imageSize.height(), 1.0);
    const double rw = regionRect.width();
    const double rh = regionRect.height();
    const double s = SkinRegion::clampedImageScale(scale) * std::max(rw / iw, rh / ih);
    const double left =
        regionRect.left() + (rw - iw * s) / 2 + SkinRegion::clampedImageOffset(offsetX) * rw;
    const double top =
        regionRect.top() + (rh - ih * s) / 2 + SkinRegion::clampedImageOffset(offsetY) * rh;
    return QRectF(left, top, iw * s, ih * s);
}

// The file is looked at only after a cache miss, so a cached picture is still returned once its
// file has changed or gone. Threads that miss together may each decode it; the last insertion
// stays.
QImage image(const QString &path)
{
    if (path.isEmpty()) {
        return QImage();
    }
    if (std::optional<QImage> cached = Internal::pictureCache().find(path)) {
        return *cached;
    }
    if (!QFileInfo::exists(path)) {
        return QImage();
    }
    const QImage picture = Exporter::loadCGImage(path);
    if (!picture.isNull()) {
        Internal::pictureCache().insert(path, picture);
    }
    return picture;
}

// Tells of the full picture alone; reduced decodings have other keys and do not count.
bool isCached(const QString &path)
{
    return Internal::pictureCache().contains(path);
}

// A stored null would count as a hit in find and keep image from trying the file again.
void cacheImage(const QString &path, const QImage &picture)
{
    if (!picture.isNull()) {
        Internal::pictureCache().insert(path, picture);
    }
}

void cacheImage(const QString &path, const QImage &picture, int denominator)
{
    if (denominator <= 1) {
        cacheImage(path, picture);
    } else if (!picture.isNull()) {
        Internal::pictureCache().insert(Internal::reducedKey(path, denominator), picture);
    }
}

std::optional<QImage> cachedCovering(const QString &path, const Exporter::CoversUse &covers)
{
    // Smallest first, so the cheapest picture that suffices is drawn. A picture cached at a
    // denominator other than these, above 1, is not found here.
    for (const int denominator : {8, 4, 2}) {
        std::optional<QImage> reduced =
            Internal::pictureCache().find(Internal::reducedKey(path, denominator));
        if (reduced && covers(reduced->size())) {
            return reduced;
        }
    }
    // The full picture is returned without asking covers, as there is no larger decoding to
    // prefer.
    return Internal::pictureCache().find(path);
}

// True when the fill would not enlarge the picture. For a 100 × 100 layer at scale 1, a 400 × 200
// picture decoded at 1/2 is 200 × 100 and fills 200 wide, so it covers; at 1/4 it is 100 wide but
// must still fill 200, so it does not. The tiny tolerance absorbs floating-point error.
bool coversLayer(const SkinRegion &region, const QSize &layerPixels, const QSize &pictureSize)
{
    if (pictureSize.isEmpty() || layerPixels.isEmpty()) {
        return false;
    }
    const QRectF fill = imageFillRect(QSizeF(pictureSize), QRectF(QPointF(), QSizeF(layerPixels)),
                                      region.imageScale, region.imageOffsetX, region.imageOffsetY);
    // The fill keeps the picture's aspect, so one side tells the factor.
    return fill.width() <= pictureSize.width() * (1 + 1e-9);
}

// Holds what renderLayer's result depends on besides the picture's content; a new input to the
// drawing must be added here, or stale layers are returned. The region's position is left out, so
// equal regions in different places share a layer.
QString layerKey(const SkinRegion &region, int pixelW, int pixelH)
{
    const QChar bar = u'|';
    return region.imagePath.value_or(QString()) + bar + QString::number(pixelW) + u'x' +
           QString::number(pixelH) + bar + NumberText::fixed(region.imageScale, 3) + bar +
           NumberText::fixed(region.imageOffsetX, 3) + bar +
           NumberText::fixed(region.imageOffsetY, 3) + bar +
           (region.isCircle ? QChar(u'1') : QChar(u'0'));
}

// Gives a half-open range of rows, first included and last not. A 100 × 400 picture in a 100 × 100
// layer, at scale 1 and offset 0, starts at -150 with one pixel per row, so rows 150 to 250 show;
// the margin 1 + 3 widens that to {146, 254}.
std::pair<int, int> rowsUsedByLayer(const SkinRegion &region, const QSize &layerPixels,
                                    const QSize &pictureSize)
{
    const QRectF fill = imageFillRect(QSizeF(pictureSize), QRectF(QPointF(), QSizeF(layerPixels)),
                                      region.imageScale, region.imageOffsetX, region.imageOffsetY);
    // The rows the drawing reads beside the drawn ones, and a few spare for rounding, keep the
    // layer the same pixel for pixel.
    const int margin = Exporter::pixelsReadBeside(fill.height(), pictureSize.height()) + 3;
    const double perRow = fill.height() / std::max(1, pictureSize.height());
    // Written as a negation so that NaN is caught as well as 0; every row is then reported as
    // used.
    if (!(perRow > 0)) {
        return {0, pictureSize.height()};
    }
    const double top = (0 - fill.top()) / perRow;
    const double bottom = (layerPixels.height() - fill.top()) / perRow;
    const int first = std::clamp(int(std::floor(top)) - margin, 0, pictureSize.height());
    const int last = std::clamp(int(std::ceil(bottom)) + margin, first, pictureSize.height());
    return {first, last};
}

namespace Internal {

QString reducedLayerKey(const SkinRegion &region, int pixelW, int pixelH)
{
    // Drawn from whatever picture covered it: kept apart from the editor's layers.
    return layerKey(region, pixelW, pixelH) + QStringLiteral("|reduced");
}

QImage renderLayer(const SkinRegion &region, int W, int H, const QImage &picture)
{
    QImage layer(W, H, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return QImage();
    }
    // A new QImage has uninitialised pixels, and an offset can leave part of the layer uncovered
    // by the picture.
    layer.fill(Qt::transparent);
    Exporter::drawPictureInto(layer, picture,
                              imageFillRect(picture.size(), QRectF(0, 0, W, H), region.imageScale,
                                            region.imageOffsetX, region.imageOffsetY));
    if (region.isCircle) {
        if (std::optional<QImage> masked = Exporter::circularMasked(layer)) {
            layer = *masked;
        }
    }
    return layer;
}

} // namespace Internal

// Stores the layer under the key that imageLayer looks up first for Decoding::Reduced, so the size
// must be rounded the same way in both. The picture is drawn without a coversLayer test; that
// check is the caller's.
void cacheReducedLayer(const SkinRegion &region, const QRectF &canvasPixelRect,
                       const QImage &picture)
{
    if (!region.hasOwnImage() || picture.isNull()) {
        return;
    }
    const int W = std::max(1, Internal::rounded(canvasPixelRect.width()));
    const int H = std::max(1, Internal::rounded(canvasPixelRect.height()));
    const QImage layer = Internal::renderLayer(region, W, H, picture);
    if (!layer.isNull()) {
        Internal::layerCache().insert(Internal::reducedLayerKey(region, W, H), layer);
    }
}

// The answer holds only for the moment: a later insertion can empty the cache.
bool hasReducedLayer(const SkinRegion &region, const QRectF &canvasPixelRect)
{
    if (!region.hasOwnImage()) {
        return false;
    }
    const int W = std::max(1, Internal::rounded(canvasPixelRect.width()));
    const int H = std::max(1, Internal::rounded(canvasPixelRect.height()));
    return Internal::layerCache().find(Internal::reducedLayerKey(region, W, H)).has_value();
}

QImage imageLayer(const SkinRegion &region, const QRectF &canvasPixelRect, Decoding decoding)
{
    if (!region.hasOwnImage()) {
        return QImage();
    }
    const int W = std::max(1, Internal::rounded(canvasPixelRect.width()));
    const int H = std::max(1, Internal::rounded(canvasPixelRect.height()));
    if (decoding == Decoding::Reduced) {
        // The export may have rendered it while checking the pictures.
        const QString key = Internal::reducedLayerKey(region, W, H);
        // Looked up before any decoding, so a layer left by cacheReducedLayer spares the file
        // access.
        if (std::optional<QImage> cached = Internal::layerCache().find(key)) {
            return *cached;
        }
        const QImage picture = Internal::coveringPicture(region, QSize(W, H));
        if (picture.isNull()) {
            return QImage();
        }
        const QImage layer = Internal::renderLayer(region, W, H, picture);
        if (!layer.isNull()) {
            Internal::layerCache().insert(key, layer);
        }
        return layer;
    }
    // Fetched before the layer lookup, unlike in the reduced branch, so a cached layer is returned
    // only while its picture is cached or can be loaded.
    const QImage picture = image(*region.imagePath);
    if (picture.isNull()) {
        return QImage();
    }
    const QString key = layerKey(region, W, H);
    if (std::optional<QImage> cached = Internal::layerCache().find(key)) {
        return *cached;
    }
    const QImage layer = Internal::renderLayer(region, W, H, picture);
    if (!layer.isNull()) {
        Internal::layerCache().insert(key, layer);
    }
    return layer;
}

QImage tile(const SkinRegion &region, const QImage &canvas, int canvasW, int canvasH,
            double maxSide)
{
    const QRect r = pixelRect(region, canvasW, canvasH);
    if (r.width() < 1 || r.height() < 1) {
        return QImage();
    }
    QImage picture;
    if (region.hasOwnImage()) {
        picture = imageLayer(region, QRectF(r));
    } else if (!canvas.isNull()) {
        // Cuts in the canvas's own pixels, so canvasW and canvasH must be its size for the region
        // to land right.
        picture = canvas.copy(r);
    }
    if (picture.isNull()) {
        return QImage();
    }
    picture = Exporter::scaled(picture, maxSide);
    // Masked after the scaling, so the edge is smoothed at the final size. A region with its own
    // image was masked already in renderLayer.
    if (!region.hasOwnImage() && region.isCircle) {
        if (std::optional<QImage> masked = Exporter::circularMasked(picture)) {
            picture = *masked;
        }
    }
    return picture;
}

int layerCacheCount()
{
    return Internal::layerCache().count();
}

qsizetype layerCacheBytes()
{
    return Internal::layerCache().bytes();
}

void clearCachesForTesting()
{
    Internal::pictureCache().clear();
    // Cleared along with the pictures, since a reduced layer left behind would be returned without
    // its file being read.
    Internal::layerCache().clear();
}

// Returns the earlier budget, so that a test can put it back.
qsizetype setLayerCacheByteBudgetForTesting(qsizetype bytes)
{
    return Internal::layerCache().setByteBudget(bytes);
}

} // namespace RegionArtwork
