/*
 * Paints a skin design from back to front: base picture, photo, region pictures, then a hint, a
 * frame and guides. setSnapshot() only stores the data and asks for a redraw; paintEvent() does
 * the work, loading the base when it is first needed and then going through photoLayer() and
 * backdrop(). The rendered photo, the composed backdrop and the region tiles are cached, each
 * under a text key made of the values it depends on. The later keys contain the photo layer's
 * cacheKey(), so a newly rendered photo also replaces what was built from it.
 */
#include "ui/views/PreviewView.h"

#include "export/ImageLoader.h"
#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "platform/AppPaths.h"
#include "ui/views/Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

QString number(double value)
{
    // 17 significant digits tell any two different doubles apart, so even a tiny change gives a
    // new cache key.
    return QString::number(value, 'g', 17);
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

QSize devicePixels(const QRectF &rect, double scale)
{
    // Each side is rounded by itself and can become 0: a width of 0.2 at scale 2 is 0.4 pixels,
    // which rounds to 0. Callers have to expect an empty size.
    return QSize(int(std::lround(rect.width() * scale)), int(std::lround(rect.height() * scale)));
}

// Blits a picture made at device size for `target` with its origin on a device pixel.
void blit(QPainter &painter, const QRectF &target, const QPixmap &pixmap, double scale)
{
    // Rounds in device pixels and converts back: a left edge of 10.3 at scale 2 is 20.6, rounded
    // to 21, so 10.5. The pixmap then lands on whole pixels and is not blurred by resampling.
    const QPointF origin(std::round(target.left() * scale) / scale,
                         std::round(target.top() * scale) / scale);
    painter.drawPixmap(QRectF(origin, QSizeF(pixmap.size()) / scale), pixmap,
                       QRectF(pixmap.rect()));
}

void drawBoxedText(QPainter &painter, const QRectF &box, double radius, const QColor &fill,
                   const QPointF &textTopLeft, const QString &text, const QFont &font,
                   const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, fill);
    painter.setFont(font);
    painter.setPen(color);
    // drawText() takes the baseline, so the ascent is added to get there from the top of the line.
    painter.drawText(QPointF(textTopLeft.x(), textTopLeft.y() + QFontMetricsF(font).ascent()),
                     text);
}

double backingScale(const QPainter &painter, const QWidget &widget)
{
    // The device being painted on is asked first, because its ratio can differ from the widget's,
    // for example when the widget is rendered into a pixmap. The widget's ratio and then 2 are the
    // fallbacks.
    if (QPaintEngine *engine = painter.paintEngine()) {
        if (QPaintDevice *device = engine->paintDevice()) {
            if (device->devicePixelRatioF() > 0) {
                return device->devicePixelRatioF();
            }
        }
    }
    return widget.devicePixelRatioF() > 0 ? widget.devicePixelRatioF() : 2;
}

} // namespace

PreviewView::PreviewView(QWidget *parent)
    : QWidget(parent)
    , m_baseSearchDirs(defaultBaseSearchDirs())
{
    // Tells Qt not to clear the background first. In return paintEvent() has to cover every pixel,
    // which its opening fillRect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QStringList PreviewView::defaultBaseSearchDirs()
{
    QStringList dirs;
    if (const std::optional<QString> resources = AppPaths::resourcesDir()) {
        dirs.append(*resources);
    }
    dirs.append(AppPaths::executableDir());
    return dirs;
}

void PreviewView::setBaseSearchDirs(const QStringList &dirs)
{
    m_baseSearchDirs = dirs;
    // With the flag cleared, the next paint runs loadBase() again. The image it finds has another
    // cacheKey(), so the backdrop is rebuilt as well.
    m_baseLoaded = false;
    m_baseImage = QImage();
    update();
}

void PreviewView::setSnapshot(const PreviewSnapshot &snapshot)
{
    m_snapshot = snapshot;
    update();
}

QRectF PreviewView::canvasRect() const
{
    const QRectF bounds = rect();
    if (!(bounds.width() > 8 && bounds.height() > 8)) {
        return bounds;
    }
    // The smaller ratio fits both ways. A 756 × 600 view gives min(0.644, 0.5) = 0.5, so the
    // canvas is 756 × 466 with 67 left free above and below.
    const double s = std::min(bounds.height() / logicalHeight, bounds.width() / logicalWidth);
    QRectF canvas(0, 0, logicalWidth * s, logicalHeight * s);
    canvas.moveCenter(bounds.center());
    return canvas;
}

void PreviewView::loadBase()
{
    // Set whatever the search finds, so that the folders are not searched again on every paint.
    m_baseLoaded = true;
    for (const QString &dir : std::as_const(m_baseSearchDirs)) {
        const QString path = QDir(dir).filePath(baseFileName);
        if (QFileInfo(path).isFile()) {
            m_baseImage = Exporter::loadCGImage(path);
            // A file that yields no image counts as missing, and the search goes on with the next
            // folder.
            if (!m_baseImage.isNull()) {
                return;
            }
        }
    }
    m_baseImage = mockBase();
}

QImage PreviewView::photoLayer()
{
    if (m_snapshot.photo.isNull()) {
        return {};
    }
    const PhotoTransform &t = m_snapshot.transform;
    // The photo enters the key by its revision alone, so a different photo has to arrive with a
    // different photoRevision to be rendered.
    const QString key =
        QStringList{QString::number(m_snapshot.photoRevision), number(t.scale), number(t.offsetX),
                    number(t.offsetY), QString::number(int(logicalWidth))}
            .join(QLatin1Char('|'));
    if (key != m_cachedCanvasKey || m_cachedCanvas.isNull()) {
        const QImage rendered = Exporter::renderCanvas(t, m_snapshot.photo, int(logicalWidth));
        // If rendering fails, the earlier canvas and its key both stay. The view keeps showing
        // that canvas, and since the key still differs, the next paint tries again.
        if (!rendered.isNull()) {
            m_cachedCanvas = rendered;
            m_cachedCanvasKey = key;
        }
    }
    return m_cachedCanvas;
}

QPixmap PreviewView::backdrop(const QRectF &c, const QImage &layer, double scale)
{
    // The base stretched to the canvas, replacing what is under it, and the photo layer over
    // it at the background opacity, at device size.
    const QSize pixels = devicePixels(c, scale);
    // The size is in device pixels, so moving to a screen with another pixel ratio also rebuilds
    // the backdrop.
    const QString key =
        QStringList{QString::number(pixels.width()), QString::number(pixels.height()),
                    QString::number(m_baseImage.cacheKey()), QString::number(layer.cacheKey()),
                    number(m_snapshot.bgOpacity)}
            .join(QLatin1Char('|'));
    if (key == m_backdropKey && !m_backdrop.isNull()) {
        return m_backdrop;
    }
    QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
    // Null for an empty size or when memory runs out; paintEvent() then leaves the backdrop out.
    if (bitmap.isNull()) {
        return {};
    }
    const QRectF whole(0, 0, pixels.width(), pixels.height());
    if (m_baseImage.isNull()) {
        bitmap.fill(QColor::fromRgbF(0.10f, 0.10f, 0.12f));
    } else {
        bitmap.fill(Qt::transparent);
        Exporter::drawPictureInto(bitmap, m_baseImage, whole);
    }
    if (!layer.isNull()) {
        // The photo is scaled into a bitmap of its own, so that the opacity is applied once, to
        // the finished picture.
        QImage photo(pixels, QImage::Format_ARGB32_Premultiplied);
        photo.fill(Qt::transparent);
        Exporter::drawPictureInto(photo, layer, whole);
        QPainter painter(&bitmap);
        painter.setOpacity(std::clamp(m_snapshot.bgOpacity, 0.0, 1.0));
        painter.drawImage(QPointF(), photo);
    }
    m_backdrop = QPixmap::fromImage(bitmap);
    m_backdropKey = key;
    return m_backdrop;
}

void PreviewView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.035f, 0.035f, 0.045f));
    const QRectF c = canvasRect();
    // A view can pass the test in canvasRect() and still fail here: 9 × 100 gives a canvas of
    // about 9 × 5.5.
    if (!(c.width() > 8 && c.height() > 8)) {
        return;
    }
    if (!m_baseLoaded) {
        loadBase();
    }
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = backingScale(painter, *this);

    const QImage layer = photoLayer();
    const QPixmap back = backdrop(c, layer, scale);
    if (!back.isNull()) {
        // Source replaces the dark fill instead of blending with it. The mode has to be set back
        // afterwards, or the transparent parts of region pictures would wipe out the backdrop.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        blit(painter, c, back, scale);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    // Region pictures, each cut (or rendered) at the photo layer's size and then brought to its
    // device size once; later frames blit them.
    const int sourceW = layer.isNull() ? int(logicalWidth) : layer.width();
    const int sourceH = layer.isNull() ? int(logicalHeight) : layer.height();
    // Collects the tiles of this frame and is swapped into m_tiles at the end, so tiles that no
    // region used are dropped and the cache cannot grow from frame to frame.
    QHash<QString, QPixmap> usedTiles;
    bool drewRegion = false;
    for (const SkinRegion &region : std::as_const(m_snapshot.regions)) {
        const QRectF target(c.left() + region.x * c.width(), c.top() + region.y * c.height(),
                            region.w * c.width(), region.h * c.height());
        const QSize pixels = devicePixels(target, scale);
        // Region opacity is left out on purpose: it is applied when the tile is blitted, so
        // changing it reuses the tile. A picture file counts by its path, not by its content.
        const QString key = QStringList{QString::number(layer.cacheKey()),
                                        QString::number(sourceW),
                                        QString::number(sourceH),
                                        number(region.x),
                                        number(region.y),
                                        number(region.w),
                                        number(region.h),
                                        region.isCircle ? QStringLiteral("1") : QStringLiteral("0"),
                                        region.imagePath.value_or(QString()),
                                        number(region.imageScale),
                                        number(region.imageOffsetX),
                                        number(region.imageOffsetY),
                                        QString::number(pixels.width()),
                                        QString::number(pixels.height())}
                                .join(QLatin1Char('|'));
        QPixmap pixmap = m_tiles.value(key);
        if (pixmap.isNull()) {
            // Catches a second region with the same key in this frame, whose tile is not in
            // m_tiles yet.
            pixmap = usedTiles.value(key);
        }
        if (pixmap.isNull()) {
            const QImage tile = RegionArtwork::tile(region, layer, sourceW, sourceH);
            // A region without a picture is skipped and does not set drewRegion, so the hint can
            // still appear.
            if (tile.isNull()) {
                continue;
            }
            if (pixels.width() < 1 || pixels.height() < 1) {
                drewRegion = true; // drawn, though into an empty rectangle
                continue;
            }
            QImage bitmap(pixels, QImage::Format_ARGB32_Premultiplied);
            bitmap.fill(Qt::transparent);
            Exporter::drawPictureInto(bitmap, tile, QRectF(QPointF(), QSizeF(pixels)));
            pixmap = QPixmap::fromImage(bitmap);
        }
        usedTiles.insert(key, pixmap);
        painter.setOpacity(std::clamp(region.opacity, 0.0, 1.0));
        blit(painter, target, pixmap, scale);
        painter.setOpacity(1);
        drewRegion = true;
    }
    // Must follow the loop, which still looks tiles up in the previous frame's cache.
    m_tiles.swap(usedTiles);

    if (layer.isNull() && !drewRegion) {
        const QString hint =
            QStringLiteral("点右上角「＋ 添加背景图片」选一张图，这里立刻显示套用后的样子");
        const QFont font = Theme::font(14, QFont::Medium);
        const QFontMetricsF metrics(font);
        // The extra 28 × 16 is twice the text offset of 14 and 8 used below, which centres the
        // text in its box.
        QRectF box(QPointF(),
                   QSizeF(metrics.horizontalAdvance(hint), metrics.height()) + QSizeF(28, 16));
        box.moveCenter(c.center());
        drawBoxedText(painter, box, 6, withAlpha(Qt::black, 0.6), box.topLeft() + QPointF(14, 8),
                      hint, font, grey(0.9));
    }

    painter.setPen(QPen(grey(0.32), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(c);

    if (m_snapshot.showGuides) {
        const QFont font = Theme::font(10, QFont::Bold);
        const QFontMetricsF metrics(font);
        // Guides get a loop of their own after the pictures, so no region's picture covers another
        // region's frame or number.
        for (int i = 0; i < m_snapshot.regions.size(); ++i) {
            const SkinRegion &region = m_snapshot.regions[i];
            const QRectF r(c.left() + region.x * c.width(), c.top() + region.y * c.height(),
                           region.w * c.width(), region.h * c.height());
            painter.setPen(QPen(withAlpha(Qt::white, 0.85), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            const QString label = QString::number(i + 1);
            const double tw = metrics.horizontalAdvance(label);
            const double th = metrics.height();
            // The box is at least 16 wide: a text width of 6 gives max(14, 16) = 16, a width of 20
            // gives 28.
            const QRectF box(r.left() + 2, r.top() + 2, std::max(tw + 8, 16.0), th + 2);
            drawBoxedText(painter, box, 3, withAlpha(Qt::black, 0.7), box.topLeft() + QPointF(4, 1),
                          label, font, Qt::white);
        }
    }
}
