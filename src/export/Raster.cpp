#include "Raster.h"

#include "media/PictureReduction.h"
#include "media/SubpixelDraw.h"
#include "platform/WorkerPool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Exporter {
namespace Internal {

constexpr QImage::Format bitmapFormat = QImage::Format_ARGB32_Premultiplied;

// A draw more than a pixel smaller than the picture on a side is reduced by the windowed filter
// first; nearer to its own size, and larger, it is sampled bilinearly.
bool shrinks(double drawn, int own)
{
    return drawn < own - 1.0;
}

// The source pixels beside the visible part that the reduction of a side at this factor reads:
// the filter's three lobes on each side widen with the reduction, and one more pixel lets the
// bilinear step after it blend the edge with its true neighbour.
int sourceMargin(double factor, bool reduced)
{
    constexpr double lobes = 3;
    return reduced ? int(std::ceil(lobes / factor)) + 1 : 1;
}

// Half away from zero, kept inside int; non-finite values give 0.
int roundedPixels(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    return int(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

QImage asBitmapFormat(const QImage &picture)
{
    if (picture.format() == bitmapFormat) {
        return picture;
    }
    return picture.convertToFormat(bitmapFormat);
}

// A read-only view of a rectangle of a 32-bit picture, sharing its pixels.
QImage subView(const QImage &picture, const QRect &rect)
{
    const uchar *first = picture.constBits() + qsizetype(rect.y()) * picture.bytesPerLine() +
                         qsizetype(rect.x()) * 4;
    return QImage(first, rect.width(), rect.height(), picture.bytesPerLine(), picture.format());
}

void beginSmooth(QPainter &painter)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
}

QSize canvasSize(int pixelWidth)
{
    const int W = std::max(pixelWidth, 16);
    return QSize(W, std::max(roundedPixels(PhotoTransform::aspect * W), 9));
}

} // namespace Internal

QImage scaled(const QImage &picture, double maxSide)
{
    using namespace Internal;
    const int w = picture.width();
    const int h = picture.height();
    const int m = std::max(w, h);
    if (m == 0 || !(m > maxSide)) {
        return picture;
    }
    const double factor = maxSide / m;
    const int newW = std::max(1, roundedPixels(factor * w));
    const int newH = std::max(1, roundedPixels(factor * h));
    const QImage result = PictureReduction::reduced(picture, QSize(newW, newH));
    return result.isNull() ? picture : result;
}

std::optional<QImage> circularMasked(const QImage &picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w < 2 || h < 2) {
        return picture;
    }
    QImage result(w, h, Internal::bitmapFormat);
    if (result.isNull()) {
        return std::nullopt;
    }
    result.fill(Qt::transparent);
    QPainter painter(&result);
    Internal::beginSmooth(painter);
    // The anti-aliased disc is the mask: drawing the picture with SourceIn keeps each pixel in
    // proportion to the disc's coverage there.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.drawImage(QPoint(0, 0), picture);
    painter.end();
    return result;
}

namespace Internal {

// What drawPictureInto draws bilinearly in the end: the picture, or the reduced part of it behind
// the visible part of the bitmap, and where it goes.
struct PreparedDraw
{
    QImage picture;
    QRectF target;
};

std::optional<PreparedDraw> preparedDraw(const QSize &bitmapSize, const QImage &picture,
                                         const QRectF &target)
{
    if (bitmapSize.isEmpty() || picture.isNull() || !target.isValid()) {
        return std::nullopt;
    }
    const QRectF visible = target.intersected(QRectF(QPointF(), QSizeF(bitmapSize)));
    if (visible.isEmpty()) {
        return std::nullopt;
    }
    const double sx = target.width() / picture.width();
    const double sy = target.height() / picture.height();
    const bool reduceX = shrinks(target.width(), picture.width());
    const bool reduceY = shrinks(target.height(), picture.height());
    if (!reduceX && !reduceY) {
        return PreparedDraw{picture, target};
    }

    // Only the source pixels behind the visible part are reduced, with those the filter reads
    // beside them.
    const int mx = sourceMargin(sx, reduceX);
    const int my = sourceMargin(sy, reduceY);
    const int x0 = std::max(0, int(std::floor((visible.left() - target.left()) / sx)) - mx);
    const int y0 = std::max(0, int(std::floor((visible.top() - target.top()) / sy)) - my);
    const int x1 =
        std::min(picture.width(), int(std::ceil((visible.right() - target.left()) / sx)) + mx);
    const int y1 =
        std::min(picture.height(), int(std::ceil((visible.bottom() - target.top()) / sy)) + my);
    if (x1 <= x0 || y1 <= y0) {
        return std::nullopt;
    }
    const QRectF destination(target.left() + x0 * sx, target.top() + y0 * sy, (x1 - x0) * sx,
                             (y1 - y0) * sy);
    const QImage source = asBitmapFormat(picture);
    // A side that is not reduced keeps its pixels; the bilinear draw takes it to size.
    const QSize reducedSize(reduceX ? std::max(1, roundedPixels(destination.width())) : x1 - x0,
                            reduceY ? std::max(1, roundedPixels(destination.height())) : y1 - y0);
    const QImage reduced =
        PictureReduction::reduced(subView(source, QRect(x0, y0, x1 - x0, y1 - y0)), reducedSize);
    if (reduced.isNull()) {
        return PreparedDraw{picture, target};
    }
    // A destination of whole size takes the reduced picture unscaled; its fractional origin is
    // still honoured.
    return PreparedDraw{reduced, destination};
}

// Draws a prepared draw into bitmap, whose top-left pixel is the one at offset of the bitmap the
// draw was prepared for.
void drawPrepared(QImage &bitmap, const PreparedDraw &draw, const QPointF &offset = QPointF())
{
    QPainter painter(&bitmap);
    beginSmooth(painter);
    SubpixelDraw::drawImage(painter, draw.target.translated(-offset), draw.picture);
}

// Canvases from this many pixels on are filled and drawn in bands of rows side by side.
constexpr qint64 bandedPixels = qint64(1) << 19;
constexpr int bandRows = 128;

} // namespace Internal

void drawPictureInto(QImage &bitmap, const QImage &picture, const QRectF &target)
{
    using namespace Internal;
    if (const std::optional<PreparedDraw> draw = preparedDraw(bitmap.size(), picture, target)) {
        drawPrepared(bitmap, *draw);
    }
}

QSize canvasPixelSize(int pixelWidth)
{
    return Internal::canvasSize(pixelWidth);
}

int pixelsReadBeside(double drawnPixels, int ownPixels)
{
    const double factor = drawnPixels / std::max(1, ownPixels);
    return Internal::sourceMargin(factor, Internal::shrinks(drawnPixels, ownPixels));
}

QImage renderCanvas(const PhotoTransform &transform, const QImage &photo, int pixelWidth)
{
    using namespace Internal;
    const int W = canvasSize(pixelWidth).width();
    const int H = canvasSize(pixelWidth).height();
    QImage canvas(W, H, bitmapFormat);
    if (canvas.isNull()) {
        return QImage();
    }
    std::optional<PreparedDraw> draw;
    if (!photo.isNull()) {
        const QRectF rect = transform.photoRect(QSizeF(W, H), photo.width(), photo.height());
        if (!rect.isEmpty()) {
            draw = preparedDraw(canvas.size(), photo, rect);
        }
    }
    // Each band is a picture of its own over the canvas's rows, so that several painters never
    // share one; the pixels are reached once here, before the bands start.
    uchar *bits = canvas.bits();
    const qsizetype bytesPerLine = canvas.bytesPerLine();
    const int maxBandRows = qint64(W) * H >= bandedPixels ? bandRows : H;
    WorkerPool::runOverRowBands(H, maxBandRows, [&](int top, int bottom) {
        QImage part(bits + top * bytesPerLine, W, bottom - top, bytesPerLine, bitmapFormat);
        part.fill(Qt::black);
        if (draw) {
            drawPrepared(part, *draw, QPointF(0, top));
        }
    });
    return canvas;
}

QRect canvasPhotoArea(const PhotoTransform &transform, const QSize &photoSize, int pixelWidth)
{
    using namespace Internal;
    const QSize canvas = canvasSize(pixelWidth);
    const QRectF rect = transform.photoRect(QSizeF(canvas), photoSize.width(), photoSize.height());
    const QRectF visible = rect.intersected(QRectF(QPointF(), QSizeF(canvas)));
    if (rect.isEmpty() || visible.isEmpty()) {
        return QRect();
    }
    // drawPictureInto reads the margin its filter needs beyond the visible part on each side,
    // smooth sampling one beside the position it samples; two more are kept for rounding.
    const double sx = rect.width() / photoSize.width();
    const double sy = rect.height() / photoSize.height();
    const int mx = pixelsReadBeside(rect.width(), photoSize.width()) + 2;
    const int my = pixelsReadBeside(rect.height(), photoSize.height()) + 2;
    const int x0 = std::max(0, int(std::floor((visible.left() - rect.left()) / sx)) - mx);
    const int y0 = std::max(0, int(std::floor((visible.top() - rect.top()) / sy)) - my);
    const int x1 =
        std::min(photoSize.width(), int(std::ceil((visible.right() - rect.left()) / sx)) + mx);
    const int y1 =
        std::min(photoSize.height(), int(std::ceil((visible.bottom() - rect.top()) / sy)) + my);
    if (x1 <= x0 || y1 <= y0) {
        return QRect();
    }
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace Exporter
