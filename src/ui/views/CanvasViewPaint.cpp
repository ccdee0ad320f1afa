// Drawing of the editor canvas.
#include "ui/views/CanvasView.h"

#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "media/SubpixelDraw.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The colour moved a fraction of the way towards white.
QColor blendedTowardsWhite(const QColor &color, double fraction)
{
    if (!color.isValid()) {
        return color;
    }
    const QColor rgb = color.toRgb();
    const auto mix = [fraction](float channel) { return channel + (1 - channel) * fraction; };
    return QColor::fromRgbF(float(mix(rgb.redF())), float(mix(rgb.greenF())),
                            float(mix(rgb.blueF())), float(mix(rgb.alphaF())));
}

QString number(double value)
{
    return QString::number(value, 'g', 17);
}

// Draws a picture into `target`. A picture rendered for the target at the backing scale (within
// a pixel of its device size) is copied onto exactly as many device pixels as it has, with its
// origin on a device pixel: no resampling, which the raster engine does fastest. Any other
// picture is scaled smoothly into the target.
void drawFilling(QPainter &painter, const QRectF &target, const QImage &picture, double scale)
{
    const bool matches = std::abs(picture.width() - target.width() * scale) <= 1 &&
                         std::abs(picture.height() - target.height() * scale) <= 1;
    if (!matches) {
        painter.drawImage(target, picture);
        return;
    }
    const QPointF origin(std::round(target.left() * scale) / scale,
                         std::round(target.top() * scale) / scale);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(origin, QSizeF(picture.size()) / scale), picture,
                      QRectF(picture.rect()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

// Keeps only what lies inside `ellipse` (in the picture's pixels; it may reach beyond the
// picture), with an anti-aliased edge: the part of a circular region's layer.
void keepInsideEllipse(QImage &picture, const QRectF &ellipse)
{
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter maskPainter(&mask);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    maskPainter.setPen(Qt::NoPen);
    maskPainter.setBrush(Qt::black);
    maskPainter.drawEllipse(ellipse);
    maskPainter.end();
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2,%3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What a region's picture layer of this size is drawn from and how: the layer cache key, the
// picture's identity, and whether it is the quick drawing of a resize or the exact one.
QString pictureLayerKey(const SkinRegion &region, const QSize &pixels, const QImage &picture,
                        bool quick)
{
    return RegionArtwork::layerKey(region, pixels.width(), pixels.height()) + QLatin1Char('|') +
           QString::number(picture.cacheKey()) +
           (quick ? QStringLiteral("|quick") : QStringLiteral("|exact"));
}

QFont labelFont()
{
    return Theme::font(11, QFont::Bold);
}

QString labelText(const SkinRegion &region)
{
    QString label = region.title + QStringLiteral(" · ") + region.key;
    if (region.locked) {
        label += QStringLiteral(" · 已锁定");
    }
    return label;
}

// The label box of a region rectangle r for a text of the given size.
QRectF labelBox(const QRectF &r, const QSizeF &text)
{
    return QRectF(r.left() + 6, r.top() + 6, text.width() + 12, text.height() + 6);
}

void drawLabelBox(QPainter &painter, const QRectF &box, double radius, const QColor &fill)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
}

// Whether the dirty parts are drawn as their one bounding rectangle instead of part by part: each
// part costs a pass over the scene, the bounding rectangle costs every pixel it covers. A guide
// across the canvas next to a moving region makes a dozen thin parts whose bounds are the whole
// view, so a few parts alone do not decide it.
bool drawAsOne(const QRegion &dirty)
{
    if (dirty.rectCount() <= 8) {
        return false;
    }
    if (dirty.rectCount() > 64) {
        return true;
    }
    qint64 area = 0;
    for (const QRect &part : dirty) {
        area += qint64(part.width()) * part.height();
    }
    const QRect bounds = dirty.boundingRect();
    return area * 2 > qint64(bounds.width()) * bounds.height();
}

} // namespace

double CanvasView::backingScale(const QPainter &painter) const
{
    // The density of what is really painted: the window's backing store on screen, or the
    // picture a render() call paints into.
    if (QPaintEngine *engine = painter.paintEngine()) {
        if (QPaintDevice *device = engine->paintDevice()) {
            const double ratio = device->devicePixelRatioF();
            if (ratio > 0) {
                return ratio;
            }
        }
    }
    const double ratio = devicePixelRatioF();
    return ratio > 0 ? ratio : 2;
}

QRectF CanvasView::decorationBounds(const SkinRegion &region) const
{
    const QRectF r = rect(region);
    const QRectF label = labelBox(r, labelSize(labelText(region)));
    // Half the widest outline and the anti-aliased edge around everything.
    return r.united(label).united(handleRect(region)).adjusted(-3, -3, 3, 3);
}

QSizeF CanvasView::labelSize(const QString &label) const
{
    // Measuring shapes the text; the bounds are asked for on every drag step.
    const auto known = m_labelSizes.constFind(label);
    if (known != m_labelSizes.cend()) {
        return *known;
    }
    if (m_labelSizes.size() >= 256) {
        m_labelSizes.clear();
    }
    const QFontMetricsF metrics(labelFont());
    const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
    m_labelSizes.insert(label, size);
    return size;
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double scale = backingScale(painter);
    renderFrame(scale);
    // Copied part by part: the bounds of a guide and a region far apart are most of the view.
    const QRegion exposed = event->region();
    const auto copy = [&](const QRect &part) {
        painter.drawImage(QRectF(part), m_frame,
                          QRectF(part.x() * scale, part.y() * scale, part.width() * scale,
                                 part.height() * scale));
    };
    if (exposed.rectCount() <= 16) {
        for (const QRect &part : exposed) {
            copy(part);
        }
    } else {
        copy(exposed.boundingRect());
    }
    // The guides lie over the frame, not in it: one that goes only needs the frame copied again.
    drawGuides(painter, QRectF(exposed.boundingRect()), scale);
}

void CanvasView::renderFrame(double scale)
{
    const QSize pixels(int(std::ceil(width() * scale)), int(std::ceil(height() * scale)));
    // A new size (or density) draws everything anew.
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != scale) {
        // Opaque: copying it to the screen is a plain copy of rows.
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(scale);
        m_frameDirtyAll = true;
    }
    if (!m_frameDirtyAll && m_frameDirty.isEmpty()) {
        return;
    }
    ++m_frameSerial;
    QPainter painter(&m_frame);
    if (m_frameDirtyAll) {
        releaseSpritesOutsideView();
        drawScene(painter, QRectF(QWidget::rect()), scale);
    } else {
        const QRegion dirty = m_frameDirty.intersected(QWidget::rect());
        if (drawAsOne(dirty)) {
            drawScene(painter, QRectF(dirty.boundingRect()), scale);
        } else {
            for (const QRect &part : dirty) {
                drawScene(painter, QRectF(part), scale);
            }
        }
    }
    m_frameDirtyAll = false;
    m_frameDirty = QRegion();
}

void CanvasView::drawScene(QPainter &painter, const QRectF &clip, double scale)
{
    painter.save();
    painter.setClipRect(clip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF c = canvasRect();
    if (m_photo.isNull() || !(c.width() > 4 && c.height() > 4)) {
        painter.fillRect(clip, Theme::canvasBg);
    } else {
        // The opaque photo covers the canvas; only the margin around it needs the background.
        const QRect covered(int(std::ceil(c.left())) + 1, int(std::ceil(c.top())) + 1,
                            int(std::floor(c.width())) - 2, int(std::floor(c.height())) - 2);
        for (const QRect &part : QRegion(clip.toAlignedRect()).subtracted(covered)) {
            painter.fillRect(part, Theme::canvasBg);
        }
    }
    if (c.width() > 4 && c.height() > 4) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        drawPhoto(painter, c, scale);
        if (!m_libraryImage.isNull()) {
            drawLibrary(painter, c, scale);
        }

        // Stroking the border costs its whole length, even where it is clipped away: a part
        // well inside the canvas leaves it out.
        if (!c.adjusted(2, 2, -2, -2).contains(clip)) {
            painter.setPen(QPen(QColor::fromRgbF(0.32f, 0.32f, 0.32f), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(c);
        }

        for (int i = 0; i < m_regions.size(); ++i) {
            // Regions wholly outside the part being drawn are left alone.
            if (decorationBounds(m_regions[i]).intersects(clip)) {
                drawRegion(painter, i, scale);
            }
        }

        if (m_photo.isNull() && m_libraryImage.isNull()) {
            drawHint(painter, c);
        }
    }
    painter.restore();
}

void CanvasView::drawPhoto(QPainter &painter, const QRectF &c, double scale)
{
    if (m_photo.isNull()) {
        QPainterPath path;
        path.addRoundedRect(c, 6, 6);
        painter.fillPath(path, QColor::fromRgbF(0.13f, 0.13f, 0.13f));
        return;
    }
    const int pixelWidth =
        std::clamp(int(std::lround(c.width() * scale)), previewWidthMin, previewWidthMax);
    const QString key = QStringList{QString::number(m_photoVersion), QString::number(pixelWidth),
                                    number(m_transform.scale), number(m_transform.offsetX),
                                    number(m_transform.offsetY)}
                            .join(QLatin1Char('|'));
    if (key != m_cacheKey || m_cachedPreview.isNull()) {
        const QImage rendered = Exporter::renderCanvas(m_transform, m_photo, pixelWidth);
        if (!rendered.isNull()) {
            m_cachedPreview = rendered;
            m_cacheKey = key;
        }
    }
    if (m_cachedPreview.isNull()) {
        painter.fillRect(c, Qt::black);
        return;
    }
    drawFilling(painter, c, m_cachedPreview, scale);
}

void CanvasView::drawLibrary(QPainter &painter, const QRectF &c, double scale)
{
    const double top = std::clamp(m_libraryTop, 0.05, 0.95);
    const QRectF band(c.left(), c.top() + top * c.height(), c.width(), (1 - top) * c.height());
    const double iw = m_libraryImage.width();
    const double ih = m_libraryImage.height();
    if (!(band.width() > 2 && band.height() > 2) || iw <= 0 || ih <= 0) {
        return;
    }
    // The band is rendered once at device size and then only blitted, so pans, zooms that
    // keep the size, and region drags cost no resampling. Only the part inside the view is
    // rendered: zoomed in, the whole band would be many times the view.
    const QSize pixels(std::max(1, int(std::lround(band.width() * scale))),
                       std::max(1, int(std::lround(band.height() * scale))));
    const QPoint origin(int(std::round(band.left() * scale)), int(std::round(band.top() * scale)));
    const QRect part = visiblePart(origin, pixels);
    if (part.isEmpty()) {
        return;
    }
    const QString key = QStringList{QString::number(m_libraryImage.cacheKey()),
                                    QString::number(pixels.width()),
                                    QString::number(pixels.height()),
                                    number(m_libraryScale),
                                    number(m_libraryOffsetX),
                                    number(m_libraryOffsetY),
                                    rectText(part)}
                            .join(QLatin1Char('|'));
    if (key != m_libraryKey || m_libraryBand.isNull()) {
        const double k =
            std::max(band.width() / iw, band.height() / ih) * std::max(m_libraryScale, 0.05);
        const QRectF drawn(band.width() / 2 - k * iw / 2 + m_libraryOffsetX * band.width(),
                           band.height() / 2 - k * ih / 2 - m_libraryOffsetY * band.height(),
                           k * iw, k * ih);
        const double sx = pixels.width() / band.width();
        const double sy = pixels.height() / band.height();
        QImage bitmap(part.size(), QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        drawReduced(bitmap, m_libraryImage,
                    QRectF(drawn.left() * sx - part.x(), drawn.top() * sy - part.y(),
                           drawn.width() * sx, drawn.height() * sy),
                    false);
        m_libraryBand = bitmap;
        m_libraryKey = key;
    }
    drawFilling(painter,
                QRectF(QPointF(origin + part.topLeft()) / scale, QSizeF(part.size()) / scale),
                m_libraryBand, scale);
}

QRect CanvasView::visiblePart(const QPoint &origin, const QSize &size) const
{
    return QRect(origin, size).intersected(QRect(QPoint(), m_frame.size())).translated(-origin);
}

void CanvasView::drawRegion(QPainter &painter, int index, double scale)
{
    // A region inside the view is drawn once into a picture of its own (its sprite) and then
    // copied, with its origin on a device pixel; moving a region only copies it elsewhere. A
    // region reaching beyond the view would need a sprite larger than what is seen of it, so
    // it is drawn straight into the (clipped) frame instead.
    const SkinRegion &region = m_regions[index];
    const QRectF r = rect(region);
    const QRectF bounds = decorationBounds(region);
    const bool selected = index == m_selectedIndex;
    if (m_sprites.size() <= index) {
        m_sprites.resize(index + 1);
    }
    if (!QRectF(QWidget::rect()).contains(bounds)) {
        drawRegionInView(painter, index, r, selected, scale);
        return;
    }

    // What the layer is drawn from and how, known without drawing it.
    QImage picture;
    QSize pixels;
    QString layerKey = QStringLiteral("-");
    const bool quick = drawsQuickly(index);
    if (region.imagePath && r.width() > 1 && r.height() > 1) {
        picture = RegionArtwork::image(*region.imagePath);
        pixels = QSize(std::max(1, int(std::lround(r.width() * scale))),
                       std::max(1, int(std::lround(r.height() * scale))));
        if (!picture.isNull()) {
            layerKey = pictureLayerKey(region, pixels, picture, quick);
        }
    }
    const QString key = QStringList{region.title,
                                    region.key,
                                    region.color.name(QColor::HexArgb),
                                    QString::number(int(region.isCircle) | int(region.locked) << 1 |
                                                    int(selected) << 2 | int(m_editable) << 3),
                                    layerKey,
                                    number(r.width()),
                                    number(r.height()),
                                    number(scale)}
                            .join(QLatin1Char('|'));
    const QPointF local = r.topLeft() - bounds.topLeft();
    Sprite &sprite = m_sprites[index];
    QImage image;
    if (sprite.key == key && !sprite.image.isNull()) {
        image = sprite.image;
        sprite.lastUse = m_frameSerial;
    } else {
        const QImage layer =
            picture.isNull() ? QImage() : regionLayer(region, picture, pixels, quick);
        image = QImage(int(std::ceil(bounds.width() * scale)) + 1,
                       int(std::ceil(bounds.height() * scale)) + 1,
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter spritePainter(&image);
        spritePainter.setRenderHint(QPainter::Antialiasing);
        spritePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF localRect(local, r.size());
        drawRegionShape(spritePainter, region, localRect, selected, layer, localRect, scale);
        spritePainter.end();
        keepSprite(index, key, image);
    }
    const QPointF origin(std::round(bounds.left() * scale) / scale,
                         std::round(bounds.top() * scale) / scale);
    painter.drawImage(origin, image);
}

void CanvasView::drawRegionInView(QPainter &painter, int index, const QRectF &r, bool selected,
                                  double scale)
{
    const SkinRegion &region = m_regions[index];
    QImage layer;
    QRectF layerTarget = r;
    if (region.imagePath && r.width() > 1 && r.height() > 1) {
        const QSize pixels(int(std::lround(r.width() * scale)),
                           int(std::lround(r.height() * scale)));
        // A layer no larger than the view is kept whole in the region's sprite slot, so moving
        // the region costs no rendering; a larger one is rendered only as far as it can be seen.
        if (qint64(pixels.width()) * pixels.height() <=
            qint64(m_frame.width()) * m_frame.height()) {
            const QImage picture = RegionArtwork::image(*region.imagePath);
            const bool quick = drawsQuickly(index);
            const QString key =
                QStringLiteral("layer|") + pictureLayerKey(region, pixels, picture, quick);
            Sprite &sprite = m_sprites[index];
            if (picture.isNull()) {
                releaseSprite(index);
            } else if (sprite.key == key && !sprite.image.isNull()) {
                sprite.lastUse = m_frameSerial;
                layer = sprite.image;
            } else {
                layer = regionLayer(region, picture, pixels, quick);
                keepSprite(index, key, layer);
            }
        } else {
            layer = visibleLayerPart(index, r, scale, layerTarget);
        }
    } else {
        releaseSprite(index);
    }
    drawRegionShape(painter, region, r, selected, layer, layerTarget, scale);
}

QImage CanvasView::visibleLayerPart(int index, const QRectF &r, double scale, QRectF &target)
{
    // What imageLayer would render at the region's device size, but only the part inside the
    // view, kept in the region's sprite slot.
    const SkinRegion &region = m_regions[index];
    const QImage picture = RegionArtwork::image(*region.imagePath);
    const QSize pixels(std::max(1, int(std::lround(r.width() * scale))),
                       std::max(1, int(std::lround(r.height() * scale))));
    const QPoint origin(int(std::round(r.left() * scale)), int(std::round(r.top() * scale)));
    const QRect part = visiblePart(origin, pixels);
    if (picture.isNull() || part.isEmpty()) {
        releaseSprite(index);
        return QImage();
    }
    target = QRectF(QPointF(origin + part.topLeft()) / scale, QSizeF(part.size()) / scale);
    const bool quick = drawsQuickly(index);
    const QString key = QStringLiteral("part|") + pictureLayerKey(region, pixels, picture, quick) +
                        QLatin1Char('|') + rectText(part);
    Sprite &sprite = m_sprites[index];
    if (sprite.key == key && !sprite.image.isNull()) {
        sprite.lastUse = m_frameSerial;
        return sprite.image;
    }
    QImage image(part.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF whole(-part.x(), -part.y(), pixels.width(), pixels.height());
    drawReduced(image, picture,
                RegionArtwork::imageFillRect(picture.size(), whole, region.imageScale,
                                             region.imageOffsetX, region.imageOffsetY),
                quick);
    if (region.isCircle && pixels.width() >= 2 && pixels.height() >= 2) {
        keepInsideEllipse(image, whole.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    keepSprite(index, key, image);
    return image;
}

bool CanvasView::drawsQuickly(int index) const
{
    return m_dragMode == DragMode::Resize && index == m_dragIndex && m_dragChanged;
}

QImage CanvasView::regionLayer(const SkinRegion &region, const QImage &picture, const QSize &pixels,
                               bool quick)
{
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) {
        return QImage();
    }
    layer.fill(Qt::transparent);
    // Placed by the picture's own size, whichever copy is drawn, exactly where the export
    // places it.
    drawReduced(layer, picture,
                RegionArtwork::imageFillRect(picture.size(), QRectF(QPointF(), QSizeF(pixels)),
                                             region.imageScale, region.imageOffsetX,
                                             region.imageOffsetY),
                quick);
    if (region.isCircle) {
        if (std::optional<QImage> masked = Exporter::circularMasked(layer)) {
            layer = *masked;
        }
    }
    return layer;
}

void CanvasView::drawReduced(QImage &bitmap, const QImage &picture, const QRectF &target,
                             bool quick)
{
    const QImage copy = reducedCopy(picture, target.size(), quick);
    if (copy.isNull()) {
        return;
    }
    if (!quick) {
        Exporter::drawPictureInto(bitmap, copy, target);
        return;
    }
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    SubpixelDraw::drawImage(painter, target, copy);
}

QImage CanvasView::reducedCopy(const QImage &picture, const QSizeF &drawn, bool quick)
{
    const int level = ReducedCopies::levelFor(picture.size(), drawn);
    const qint64 key = picture.cacheKey();
    auto found = m_copies.find(key);
    if (quick) {
        // No copy is made in the middle of a resize: the nearest one there serves until the
        // release.
        if (found == m_copies.end()) {
            return picture;
        }
        found->lastUse = m_frameSerial;
        return found->copies.copy(found->copies.nearestMade(level));
    }
    if (level == 0) {
        return picture;
    }
    if (found == m_copies.end()) {
        found = m_copies.insert(key, Copies{ReducedCopies(picture), 0, 0});
    }
    found->lastUse = m_frameSerial;
    if (found->copies.has(level)) {
        return found->copies.copy(level);
    }
    const QImage copy = found->copies.copy(level);
    if (copy.isNull()) {
        releaseCopies(key);
        return picture;
    }
    const qsizetype bytes = found->copies.bytes();
    m_copyBytes += bytes - found->bytes;
    found->bytes = bytes;
    // Drawn from this once, and not kept, when even all the rest would not make room for it.
    makeSpriteRoom(0, -1, key);
    if (m_spriteBytes + m_copyBytes > m_spriteBudget) {
        releaseCopies(key);
    }
    return copy;
}

void CanvasView::releaseCopies(qint64 pictureKey)
{
    const auto found = m_copies.constFind(pictureKey);
    if (found != m_copies.cend()) {
        m_copyBytes -= found->bytes;
        m_copies.erase(found);
    }
}

void CanvasView::setSpriteBudget(qsizetype bytes)
{
    m_spriteBudget = std::max<qsizetype>(bytes, 0);
    makeSpriteRoom(0, -1);
}

qsizetype CanvasView::cachedPictureBytes() const
{
    return m_spriteBytes + m_copyBytes + m_libraryBand.sizeInBytes();
}

void CanvasView::keepSprite(int index, const QString &key, const QImage &image)
{
    releaseSprite(index);
    const qsizetype bytes = image.sizeInBytes();
    if (bytes > m_spriteBudget) {
        return; // drawn this once, not kept
    }
    makeSpriteRoom(bytes, index);
    Sprite &sprite = m_sprites[index];
    sprite.key = key;
    sprite.image = image;
    sprite.lastUse = m_frameSerial;
    m_spriteBytes += bytes;
}

void CanvasView::makeSpriteRoom(qsizetype bytes, int except, qint64 exceptCopies)
{
    // The sprites and copies drawn from longest ago go first; of a sprite and a copy last drawn
    // from in the same frame, the copy, which only serves to draw the sprite again.
    while (m_spriteBytes + m_copyBytes + bytes > m_spriteBudget) {
        int oldest = -1;
        for (int i = 0; i < m_sprites.size(); ++i) {
            if (i != except && !m_sprites[i].image.isNull() &&
                (oldest < 0 || m_sprites[i].lastUse < m_sprites[oldest].lastUse)) {
                oldest = i;
            }
        }
        qint64 oldestCopies = 0;
        quint64 copiesUse = 0;
        for (auto it = m_copies.cbegin(); it != m_copies.cend(); ++it) {
            if (it.key() != exceptCopies && it->bytes > 0 &&
                (oldestCopies == 0 || it->lastUse < copiesUse)) {
                oldestCopies = it.key();
                copiesUse = it->lastUse;
            }
        }
        if (oldestCopies != 0 && (oldest < 0 || copiesUse <= m_sprites[oldest].lastUse)) {
            releaseCopies(oldestCopies);
        } else if (oldest >= 0) {
            releaseSprite(oldest);
        } else {
            return;
        }
    }
}

void CanvasView::releaseSprite(int index)
{
    if (index < 0 || index >= m_sprites.size()) {
        return;
    }
    Sprite &sprite = m_sprites[index];
    m_spriteBytes -= sprite.image.sizeInBytes();
    sprite = Sprite();
}

void CanvasView::trimSprites(qsizetype count)
{
    for (qsizetype i = count; i < m_sprites.size(); ++i) {
        releaseSprite(int(i));
    }
    m_sprites.resize(std::min(m_sprites.size(), count));
}

void CanvasView::releaseSpritesOutsideView()
{
    // Before a whole frame: what it will not draw is not kept either.
    const QRectF view(QWidget::rect());
    for (int i = 0; i < m_sprites.size() && i < m_regions.size(); ++i) {
        if (!m_sprites[i].image.isNull() && !decorationBounds(m_regions[i]).intersects(view)) {
            releaseSprite(i);
        }
    }
}

void CanvasView::drawRegionShape(QPainter &painter, const SkinRegion &region, const QRectF &r,
                                 bool selected, const QImage &layer, const QRectF &layerTarget,
                                 double scale) const
{
    QPainterPath path;
    if (region.isCircle) {
        path.addEllipse(r);
    } else {
        path.addRect(r);
    }

    if (!layer.isNull()) {
        drawFilling(painter, layerTarget, layer, scale);
    }

    const double tint = !m_editable ? 0.04 : (selected ? 0.24 : 0.14);
    painter.fillPath(path, withAlpha(region.color, tint));

    QPen outline;
    if (m_editable && selected) {
        outline = QPen(Qt::white, 2.5);
    } else if (m_editable) {
        const QColor blended = blendedTowardsWhite(region.color, 0.35);
        outline = QPen(blended.isValid() ? blended : region.color, 1.5);
    } else {
        outline = QPen(withAlpha(Qt::white, 0.45), 1);
    }
    painter.strokePath(path, outline);

    const QString label = labelText(region);
    const QFont labelFont = ::labelFont();
    const QFontMetricsF metrics(labelFont);
    const QRectF box = labelBox(r, labelSize(label));
    if (box.bottom() < r.bottom() + 20) {
        drawLabelBox(painter, box, 4, withAlpha(Qt::black, 0.55));
        drawLabelBox(painter, QRectF(box.left(), box.top(), 3, box.height()), 1.5,
                     withAlpha(region.color, 0.9));
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(box.left() + 8, box.top() + 3 + metrics.ascent()), label);
    }

    if (!region.locked && m_editable) {
        const QRectF handle(r.right() - handleSize / 2, r.bottom() - handleSize / 2, handleSize,
                            handleSize);
        QPainterPath handlePath;
        handlePath.addRoundedRect(handle, 2, 2);
        painter.fillPath(handlePath, Qt::white);
        painter.strokePath(handlePath, QPen(withAlpha(Qt::black, 0.6), 1));
    }
}

void CanvasView::drawHint(QPainter &painter, const QRectF &c)
{
    const QString hint = QStringLiteral("点击「打开图片」选择一张照片");
    const QFont hintFont = Theme::font(15, QFont::Medium);
    const QFontMetricsF metrics(hintFont);
    const QSizeF text(metrics.horizontalAdvance(hint), metrics.height());
    QRectF box(QPointF(), text + QSizeF(28, 16));
    box.moveCenter(c.center());
    drawLabelBox(painter, box, 6, withAlpha(Qt::black, 0.65));
    painter.setFont(hintFont);
    painter.setPen(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    painter.drawText(QPointF(box.left() + 14, box.top() + 8 + metrics.ascent()), hint);
}

QLineF CanvasView::guideLine(const Snapping::Guide &guide) const
{
    const QRectF c = canvasRect();
    const double sx = c.width() / PhotoTransform::canvasWidth;
    const double sy = c.height() / PhotoTransform::canvasHeight;
    const QLineF line = guide.line();
    return QLineF(c.left() + line.x1() * sx, c.top() + line.y1() * sy, c.left() + line.x2() * sx,
                  c.top() + line.y2() * sy);
}

QRectF CanvasView::guideBounds(const Snapping::Guide &guide) const
{
    // The line and the device pixel it is moved onto, on either side.
    const QLineF line = guideLine(guide);
    return QRectF(line.p1(), line.p2()).normalized().adjusted(-2, -2, 2, 2);
}

void CanvasView::drawGuides(QPainter &painter, const QRectF &clip, double scale) const
{
    // Each guide is a bar one device pixel wide, filled rather than stroked: a fill of whole
    // device pixels is the cheapest thing the raster engine draws.
    const QColor colour = withAlpha(Theme::accent, 0.9);
    const double pixel = 1 / scale;
    const auto onPixel = [scale](double v) { return std::floor(v * scale) / scale; };
    for (const Snapping::Guide &guide : m_guides) {
        const QLineF line = guideLine(guide);
        QRectF bar;
        if (guide.orientation == Qt::Vertical) {
            const double top = onPixel(std::min(line.y1(), line.y2()));
            const double bottom = onPixel(std::max(line.y1(), line.y2())) + pixel;
            bar = QRectF(onPixel(line.x1()), top, pixel, bottom - top);
        } else {
            const double left = onPixel(std::min(line.x1(), line.x2()));
            const double right = onPixel(std::max(line.x1(), line.x2())) + pixel;
            bar = QRectF(left, onPixel(line.y1()), right - left, pixel);
        }
        bar = bar.intersected(clip);
        if (!bar.isEmpty()) {
            painter.fillRect(bar, colour);
        }
    }
}
