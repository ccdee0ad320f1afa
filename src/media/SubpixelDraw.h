#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

// Drawing a picture at an exact, possibly fractional, place.
namespace SubpixelDraw {

// Draws picture into target as painter.drawImage does, except that a picture drawn at its own
// size keeps a fractional origin: it is interpolated (with SmoothPixmapTransform) across the
// pixels it straddles instead of being copied onto the nearest whole pixels.
void drawImage(QPainter &painter, const QRectF &target, const QImage &picture);

} // namespace SubpixelDraw
