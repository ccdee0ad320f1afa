/*
 * Works out where a photo lies on a canvas, clamping scale and offsets at use, so the stored
 * fields may exceed their limits.
 */
#include "PhotoTransform.h"

#include <algorithm>

double PhotoTransform::clampedScale(double v)
{
    return std::min(std::max(v, scaleMin), scaleMax);
}

double PhotoTransform::clampedOffset(double v)
{
    return std::min(std::max(v, -offsetLimit), offsetLimit);
}

QRectF PhotoTransform::photoRect(const QSizeF &canvas, double photoW, double photoH) const
{
    const double W = canvas.width();
    const double H = canvas.height();
    // Written as negated comparisons so that NaN sizes are rejected too.
    if (!(photoW > 1) || !(photoH > 1) || !(W > 1) || !(H > 1)) {
        return QRectF();
    }
    // A 1000 × 1000 photo on 1512 × 932 gets 1.512, so at scale 1 it overhangs by 290 above and
    // below.
    const double fill = std::max(W / photoW, H / photoH);
    const double s = fill * clampedScale(scale);
    const double width = photoW * s;
    const double height = photoH * s;
    const double left = (W - width) / 2 + clampedOffset(offsetX) * W;
    const double top = (H - height) / 2 + clampedOffset(offsetY) * H;
    return QRectF(left, top, width, height);
}
