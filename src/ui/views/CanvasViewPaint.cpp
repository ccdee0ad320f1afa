// Drawing of the editor canvas.
#include "ui/views/CanvasView.h"

#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
namespace Internal {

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

} // namespace Internal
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
    const QRectF label = Internal::labelBox(r, labelSize(Internal::labelText(region)));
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
    const QFontMetricsF metrics(Internal::labelFont());
    const QSizeF size(metrics.horizontalAdvance(label), metrics.height());
    m_labelSizes.insert(label, size);
    return size;
}

void CanvasView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const double scale = backingScale(painter);
    renderFrame(scale);
    const QRect exposed = event->rect();
    painter.drawImage(QRectF(exposed), m_frame,
                      QRectF(exposed.x() * scale, exposed.y() * scale, exposed.width() * scale,
                             exposed.height() * scale));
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
    QPainter painter(&m_frame);
    if (m_frameDirtyAll) {
        drawScene(painter, QRectF(QWidget::rect()), scale);
    } else {
        const QRegion dirty = m_frameDirty.intersected(QWidget::rect());
        if (dirty.rectCount() > 8) {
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

        painter.setPen(QPen(QColor::fromRgbF(0.32f, 0.32f, 0.32f), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(c);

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
    const QString key =
        QStringList{QString::number(m_photoVersion), QString::number(pixelWidth),
                    Internal::number(m_transform.scale), Internal::number(m_transform.offsetX),
                    Internal::number(m_transform.offsetY)}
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
    Internal::drawFilling(painter, c, m_cachedPreview, scale);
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
    // keep the size, and region drags cost no resampling.
    const QSize pixels(std::max(1, int(std::lround(band.width() * scale))),
                       std::max(1, int(std::lround(band.height() * scale))));
    const QString key =
        QStringList{QString::number(m_libraryImage.cacheKey()), QString::number(pixels.width()),
                    QString::number(pixels.height()),           Internal::number(m_libraryScale),
                    Internal::number(m_libraryOffsetX),         Internal::number(m_libraryOffsetY)}
            .join(QLatin1Char('|'));
    if (key != m_libraryKey || m_libraryBand.isNull()) {
        const double k =
            std::max(band.width() / iw, band.height() / ih) * std::max(m_libraryScale, 0.05);
        const QRectF drawn(band.width() / 2 - k * iw / 2 + m_libraryOffsetX * band.width(),
                           band.height() / 2 - k * ih / 2 - m_libraryOffsetY * band.height(),
                           k * iw, k * ih);
        const double sx = pixels.width() / band.width();
        const double sy = pixels.height() / band.height();
        QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        Exporter::drawPictureInto(
            bitmap, m_libraryImage,
            QRectF(drawn.left() * sx, drawn.top() * sy, drawn.width() * sx, drawn.height() * sy));
        m_libraryBand = bitmap;
        m_libraryKey = key;
    }
    Internal::drawFilling(painter, band, m_libraryBand, scale);
}

void CanvasView::drawRegion(QPainter &painter, int index, double scale)
{
    // Each region is drawn once into a picture of its own (its sprite) and then copied, with
    // its origin on a device pixel; moving a region only copies it elsewhere.
    const SkinRegion &region = m_regions[index];
    const QRectF r = rect(region);
    const QRectF bounds = decorationBounds(region);
    const bool selected = index == m_selectedIndex;

    QImage layer;
    if (region.imagePath && r.width() > 1 && r.height() > 1) {
        layer = RegionArtwork::imageLayer(
            region, QRectF(0, 0, std::lround(r.width() * scale), std::lround(r.height() * scale)));
    }
    const QString key = QStringList{region.title,
                                    region.key,
                                    region.color.name(QColor::HexArgb),
                                    QString::number(int(region.isCircle) | int(region.locked) << 1 |
                                                    int(selected) << 2 | int(m_editable) << 3),
                                    QString::number(layer.cacheKey()),
                                    Internal::number(r.width()),
                                    Internal::number(r.height()),
                                    Internal::number(scale)}
                            .join(QLatin1Char('|'));
    if (m_sprites.size() <= index) {
        m_sprites.resize(index + 1);
    }
    Sprite &sprite = m_sprites[index];
    const QPointF local = r.topLeft() - bounds.topLeft();
    if (sprite.key != key || sprite.image.isNull()) {
        QImage image(int(std::ceil(bounds.width() * scale)) + 1,
                     int(std::ceil(bounds.height() * scale)) + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter spritePainter(&image);
        spritePainter.setRenderHint(QPainter::Antialiasing);
        spritePainter.setRenderHint(QPainter::SmoothPixmapTransform);
        drawRegionShape(spritePainter, region, QRectF(local, r.size()), selected, layer, scale);
        spritePainter.end();
        sprite.key = key;
        sprite.image = image;
    }
    const QPointF origin(std::round(bounds.left() * scale) / scale,
                         std::round(bounds.top() * scale) / scale);
    painter.drawImage(origin, sprite.image);
}

void CanvasView::drawRegionShape(QPainter &painter, const SkinRegion &region, const QRectF &r,
                                 bool selected, const QImage &layer, double scale) const
{
    QPainterPath path;
    if (region.isCircle) {
        path.addEllipse(r);
    } else {
        path.addRect(r);
    }

    if (!layer.isNull()) {
        Internal::drawFilling(painter, r, layer, scale);
    }

    const double tint = !m_editable ? 0.04 : (selected ? 0.24 : 0.14);
    painter.fillPath(path, Internal::withAlpha(region.color, tint));

    QPen outline;
    if (m_editable && selected) {
        outline = QPen(Qt::white, 2.5);
    } else if (m_editable) {
        const QColor blended = Internal::blendedTowardsWhite(region.color, 0.35);
        outline = QPen(blended.isValid() ? blended : region.color, 1.5);
    } else {
        outline = QPen(Internal::withAlpha(Qt::white, 0.45), 1);
    }
    painter.strokePath(path, outline);

    const QString label = Internal::labelText(region);
    const QFont labelFont = Internal::labelFont();
    const QFontMetricsF metrics(labelFont);
    const QRectF box = Internal::labelBox(r, labelSize(label));
    if (box.bottom() < r.bottom() + 20) {
        Internal::drawLabelBox(painter, box, 4, Internal::withAlpha(Qt::black, 0.55));
        Internal::drawLabelBox(painter, QRectF(box.left(), box.top(), 3, box.height()), 1.5,
                               Internal::withAlpha(region.color, 0.9));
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
        painter.strokePath(handlePath, QPen(Internal::withAlpha(Qt::black, 0.6), 1));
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
    Internal::drawLabelBox(painter, box, 6, Internal::withAlpha(Qt::black, 0.65));
    painter.setFont(hintFont);
    painter.setPen(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
    painter.drawText(QPointF(box.left() + 14, box.top() + 8 + metrics.ascent()), hint);
}
