#include "SubpixelDraw.h"

#include <QTransform>

#include <cmath>

namespace SubpixelDraw {
namespace {

// Qt's raster engine turns a draw that only moves a picture into a copy of its rows onto whole
// pixels, rounding the origin. Through a scale this close below 1 the engine samples the
// picture instead: its step through the picture, in 16.16 fixed point, is then exactly one
// pixel (a scale above 1 would truncate to a step short of one, drifting a pixel in 65536).
constexpr double nudge = 1.0 / (1 << 24);

bool isWhole(double v)
{
    return v == std::floor(v);
}

} // namespace

void drawImage(QPainter &painter, const QRectF &target, const QImage &picture)
{
    const QSizeF drawnSize = QSizeF(picture.size()) / picture.devicePixelRatio();
    const QTransform device = painter.deviceTransform();
    const QPointF origin = device.map(target.topLeft());
    const bool onlyMoved = device.type() <= QTransform::TxTranslate && target.size() == drawnSize;
    if (!onlyMoved || (isWhole(origin.x()) && isWhole(origin.y()))) {
        painter.drawImage(target, picture);
        return;
    }
    painter.save();
    painter.setTransform(QTransform(1 - nudge, 0, 0, 1 - nudge, target.left(), target.top()), true);
    painter.drawImage(QRectF(QPointF(0, 0), drawnSize), picture);
    painter.restore();
}

} // namespace SubpixelDraw
