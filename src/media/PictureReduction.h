#pragma once

#include <QImage>
#include <QSize>

// Making pictures smaller without moiré.
namespace PictureReduction {

// The picture reduced to size by a windowed filter (Lanczos-3) whose support grows with the
// reduction, so fine regular detail (grilles, LED walls, fabric) turns into its average instead
// of into coarse stripes. It works on the premultiplied values, in gamma space as the rest of the
// drawing does. Each side of size is kept between 1 and the picture's own; a side that stays the
// same is not filtered. Format_ARGB32_Premultiplied; null for a null picture or when the memory
// cannot be had. Without FFmpeg's scaler, Qt's area-averaging reduction stands in.
QImage reduced(const QImage &picture, QSize size);

} // namespace PictureReduction
