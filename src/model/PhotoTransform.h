#pragma once

#include <QRectF>
#include <QSizeF>

// Scale and offset with which a picture fills a frame. Offsets are fractions of the frame:
// offsetX 1 shifts the picture right by one frame width, offsetY 1 down by one frame height.
struct PhotoTransform
{
    double scale = 1.0;
    double offsetX = 0;
    double offsetY = 0;

    static constexpr double scaleMin = 0.2;
    static constexpr double scaleMax = 3;
    static constexpr double offsetLimit = 1;
    static constexpr double canvasWidth = 1512;
    static constexpr double canvasHeight = 932;
    static constexpr double aspect = canvasHeight / canvasWidth;

    static double clampedScale(double v);
    static double clampedOffset(double v);

    // The rectangle, in the canvas's own top-left-origin units, that a pw × ph photo occupies
    // when it aspect-fills the canvas with this transform. Empty when any size is 1 or less.
    QRectF photoRect(const QSizeF &canvas, double photoW, double photoH) const;

    bool operator==(const PhotoTransform &) const = default;
};
