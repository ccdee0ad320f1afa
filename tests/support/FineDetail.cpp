/*
 * Paints one-pixel test patterns and measures the mean and spread of a picture's green channel.
 * Both painters share one parity rule; the measurement samples a central band, where equal numbers
 * of black and white pixels give 127.5 for both figures.
 */
#include "FineDetail.h"

#include <algorithm>
#include <cmath>

namespace FineDetail {
namespace {

QImage pattern(int width, int height, QImage::Format format, bool checker)
{
    // Painting is done in RGB32 because the rows are written as QRgb; other formats are converted
    // afterwards.
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = (x + (checker ? y : 0)) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return format == picture.format() ? picture : picture.convertToFormat(format);
}

} // namespace

QImage stripes(int width, int height, QImage::Format format)
{
    return pattern(width, height, format, false);
}

QImage checkerboard(int width, int height, QImage::Format format)
{
    return pattern(width, height, format, true);
}

Spread middleRows(const QImage &picture, const QRect &part)
{
    const QRect area = (part.isEmpty() ? picture.rect() : part).intersected(picture.rect());
    const int first = area.top() + 2 * area.height() / 5;
    // A height of 100 gives rows 40 to 59; a height of 1 gives 0 and 0, which max raises to one
    // row.
    const int last = std::max(first + 1, area.top() + 3 * area.height() / 5);
    const int margin = area.width() / 10;
    double sum = 0;
    double squares = 0;
    int count = 0;
    for (int y = first; y < last && y <= area.bottom(); ++y) {
        for (int x = area.left() + margin; x <= area.right() - margin; ++x) {
            const double v = qGreen(picture.pixel(x, y));
            sum += v;
            squares += v * v;
            ++count;
        }
    }
    if (count == 0) {
        return {};
    }
    const double mean = sum / count;
    // Rounding can push the variance just below zero, which sqrt would turn into NaN.
    return {mean, std::sqrt(std::max(0.0, squares / count - mean * mean))};
}

} // namespace FineDetail
