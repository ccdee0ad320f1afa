// Drawing of the editor canvas.
#include "ui/views/CanvasView.h"

#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "ui/views/Theme.h"

#include <QFontMetricsF>
#include <QPaintEngine>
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
// a pixel of its device size) is blitted onto exactly as many device pixels as it has, with its
// origin on a device pixel: no resampling, which the raster engine does fastest. Any other
// picture is scaled smoothly into the target.
void drawFilling(QPainter &painter, const QRectF &target, const QPixmap &pixmap, double scale)
{
    const bool matches = std::abs(pixmap.width() - target.width() * scale) <= 1 &&
                         std::abs(pixmap.height() - target.height() * scale) <= 1;
    if (!matches) {
        painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        return;
    }
    const QPointF origin(std::round(target.left() * scale) / scale,
                         std::round(target.top() * scale) / scale);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(QRectF(origin, QSizeF(pixmap.size()) / scale), pixmap,
                       QRectF(pixmap.rect()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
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

void CanvasView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QWidget::rect(), Theme::canvasBg);
    const QRectF c = canvasRect();
    if (!(c.width() > 4 && c.height() > 4)) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = backingScale(painter);

    drawPhoto(painter, c, scale);
    if (!m_libraryImage.isNull()) {
        drawLibrary(painter, c, scale);
    }

    painter.setPen(QPen(QColor::fromRgbF(0.32f, 0.32f, 0.32f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(c);

    QHash<qint64, QPixmap> usedLayers;
    for (int i = 0; i < m_regions.size(); ++i) {
        drawRegion(painter, i, scale, usedLayers);
    }
    m_layerPixmaps.swap(usedLayers);

    if (m_photo.isNull() && m_libraryImage.isNull()) {
        drawHint(painter, c);
    }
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
                                    Internal::number(m_transform.scale),
                                    Internal::number(m_transform.offsetX),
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
    if (m_previewPixmapSource != m_cachedPreview.cacheKey() || m_previewPixmap.isNull()) {
        m_previewPixmap = QPixmap::fromImage(m_cachedPreview);
        m_previewPixmapSource = m_cachedPreview.cacheKey();
    }
    Internal::drawFilling(painter, c, m_previewPixmap, scale);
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
    const QString key = QStringList{QString::number(m_libraryImage.cacheKey()),
                                    QString::number(pixels.width()),
                                    QString::number(pixels.height()),
                                    Internal::number(m_libraryScale),
                                    Internal::number(m_libraryOffsetX),
                                    Internal::number(m_libraryOffsetY)}
                            .join(QLatin1Char('|'));
    if (key != m_libraryKey || m_libraryPixmap.isNull()) {
        const double k = std::max(band.width() / iw, band.height() / ih) *
                         std::max(m_libraryScale, 0.05);
        const QRectF drawn(band.width() / 2 - k * iw / 2 + m_libraryOffsetX * band.width(),
                           band.height() / 2 - k * ih / 2 - m_libraryOffsetY * band.height(),
                           k * iw, k * ih);
        const double sx = pixels.width() / band.width();
        const double sy = pixels.height() / band.height();
        QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::transparent);
        Exporter::drawPictureInto(bitmap, m_libraryImage,
                                  QRectF(drawn.left() * sx, drawn.top() * sy, drawn.width() * sx,
                                         drawn.height() * sy));
        m_libraryPixmap = QPixmap::fromImage(bitmap);
        m_libraryKey = key;
    }
    Internal::drawFilling(painter, band, m_libraryPixmap, scale);
}

void CanvasView::drawRegion(QPainter &painter, int index, double scale,
                            QHash<qint64, QPixmap> &usedLayers)
{
    const SkinRegion &region = m_regions[index];
    const QRectF r = rect(region);
    QPainterPath path;
    if (region.isCircle) {
        path.addEllipse(r);
    } else {
        path.addRect(r);
    }
    const bool selected = index == m_selectedIndex;

    if (region.imagePath && r.width() > 1 && r.height() > 1) {
        const QRectF pixelRect(0, 0, std::lround(r.width() * scale),
                               std::lround(r.height() * scale));
        const QImage layer = RegionArtwork::imageLayer(region, pixelRect);
        if (!layer.isNull()) {
            QPixmap pixmap = m_layerPixmaps.value(layer.cacheKey());
            if (pixmap.isNull()) {
                pixmap = usedLayers.value(layer.cacheKey());
            }
            if (pixmap.isNull()) {
                pixmap = QPixmap::fromImage(layer);
            }
            usedLayers.insert(layer.cacheKey(), pixmap);
            Internal::drawFilling(painter, r, pixmap, scale);
        }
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

    QString label = region.title + QStringLiteral(" · ") + region.key;
    if (region.locked) {
        label += QStringLiteral(" · 已锁定");
    }
    const QFont labelFont = Theme::font(11, QFont::Bold);
    const QFontMetricsF metrics(labelFont);
    const double tw = metrics.horizontalAdvance(label);
    const double th = metrics.height();
    const QRectF box(r.left() + 6, r.top() + 6, tw + 12, th + 6);
    if (box.bottom() < r.bottom() + 20) {
        Internal::drawLabelBox(painter, box, 4, Internal::withAlpha(Qt::black, 0.55));
        Internal::drawLabelBox(painter, QRectF(box.left(), box.top(), 3, box.height()), 1.5,
                               Internal::withAlpha(region.color, 0.9));
        painter.setFont(labelFont);
        painter.setPen(Qt::white);
        painter.drawText(QPointF(box.left() + 8, box.top() + 3 + metrics.ascent()), label);
    }

    if (!region.locked && m_editable) {
        const QRectF handle = handleRect(region);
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
