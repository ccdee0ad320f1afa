/*
 * Fills a picture pixel by pixel with sine waves of several scales plus a little noise, then draws
 * translucent ellipses over it. One seeded generator feeds both steps in sequence, so changing how
 * many values the pixels draw also moves and recolours the ellipses.
 */
#include "PhotoLike.h"

#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

QImage photoLike(int width, int height, quint32 seed)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            // The amplitudes add up to 0.48, so smooth stays between 0.02 and 0.98.
            const double smooth = 0.5 + 0.25 * std::sin(u * 7.1 + std::sin(v * 3.3) * 2) +
                                  0.15 * std::sin(v * 19.7 + u * 5.3) +
                                  0.05 * std::sin((u + v) * 61.0) +
                                  0.03 * std::sin(u * 311.0) * std::sin(v * 173.0);
            // One value from -2 to 2 per pixel, shared by its three channels, so the noise changes
            // brightness rather than colour.
            const int noise = int(random.bounded(5)) - 2;
            const auto channel = [&](double gain, double shift) {
                return std::clamp(int(255 * (smooth * gain + shift)) + noise, 0, 255);
            };
            line[x] = qRgb(channel(0.9, 0.05), channel(0.75, 0.1), channel(0.6, 0.2));
        }
    }
    // Some hard-edged objects, as a photo has.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 24; ++i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120, 200, 160));
        painter.drawEllipse(QRectF(random.bounded(double(width)), random.bounded(double(height)),
                                   width / 10.0, height / 8.0));
    }
    return picture;
}
