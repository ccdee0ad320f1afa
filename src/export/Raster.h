#pragma once

#include "model/PhotoTransform.h"

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <optional>

// Raster primitives shared by the export, the editor canvas and the preview. Every picture they
// make is Format_ARGB32_Premultiplied and drawn with smooth (high-quality) scaling.
namespace Exporter {

// The picture shrunk by the windowed filter so that its longer side is maxSide (each side
// rounded half away from zero, at least 1). A picture already within maxSide is returned itself
// (same cacheKey); nothing is ever enlarged.
QImage scaled(const QImage &picture, double maxSide);

// The picture cut to the anti-aliased ellipse inscribed in its rectangle (inset by half a pixel),
// transparent outside. A picture narrower or lower than 2 pixels is returned unchanged. Nothing
// when no bitmap could be made; callers then keep the unmasked picture.
std::optional<QImage> circularMasked(const QImage &picture);

// The size of the canvas renderCanvas makes at pixelWidth.
QSize canvasPixelSize(int pixelWidth);

// The whole-window canvas at pixelWidth (at least 16) × round(aspect × pixelWidth) (at least 9):
// opaque black, with the photo drawn into transform.photoRect. A null photo, or one of 1 pixel
// in a side, gives a black canvas. Null only when the bitmap cannot be made.
QImage renderCanvas(const PhotoTransform &transform, const QImage &photo, int pixelWidth);

// The pixels of a photo of the given size that renderCanvas reads for that transform and width,
// with a margin, within the photo's rectangle: the rest of the photo may be anything. Empty when
// no pixel of the photo is drawn.
QRect canvasPhotoArea(const PhotoTransform &transform, const QSize &photoSize, int pixelWidth);

// How many source pixels beyond the visible part drawPictureInto reads on each side along one
// axis, for a side of ownPixels drawn drawnPixels long: more where the windowed filter reduces.
int pixelsReadBeside(double drawnPixels, int ownPixels);

// Draws picture scaled into target, a rectangle in bitmap pixels that may extend beyond the
// bitmap (it is clipped), with source-over blending. A side drawn more than a pixel smaller than
// the picture's is first reduced by the windowed filter of PictureReduction, from the visible
// part of the picture, so fine detail leaves no moiré; the rest is smooth (bilinear).
// No rounding: a fractional origin is kept, so an overflow of an odd number of pixels is cut
// equally on both sides.
void drawPictureInto(QImage &bitmap, const QImage &picture, const QRectF &target);

} // namespace Exporter
