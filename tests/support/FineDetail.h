#pragma once

#include <QImage>
#include <QRect>

// Pictures of the finest regular detail (speaker grilles, LED walls), and how evenly a reduction
// of them came out.
namespace FineDetail {

// Black and white columns one pixel wide, or a checkerboard of single pixels.
QImage stripes(int width, int height, QImage::Format format = QImage::Format_RGB32);
QImage checkerboard(int width, int height, QImage::Format format = QImage::Format_RGB32);

struct Spread
{
    double mean = 0;
    double deviation = 0;
};

// The mean and standard deviation of the green values of the middle fifth of the rows of part
// (the whole picture when part is empty; at least one row), the outer tenth of its columns left
// out. All zero when nothing is left to measure.
Spread middleRows(const QImage &picture, const QRect &part = QRect());

} // namespace FineDetail
