// The built-in picture of the Serato main window that the preview uses when the program has no
// preview_base.png.
#include "ui/views/PreviewView.h"

#include <QPainter>

namespace {

constexpr double W = PreviewView::logicalWidth;
constexpr double H = PreviewView::logicalHeight;

QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// The drawing below is laid out with the origin at the bottom-left corner, y growing upwards;
// these turn such coordinates into the bitmap's top-left ones.
QRectF upRect(double x, double y, double w, double h)
{
    // y names the lower edge, so the upper one lies h above it: upRect(0, H - 58, W, 58) gives a
    // top of H - (H - 58) - 58 = 0, the strip along the upper edge of the bitmap.
    return QRectF(x, H - y - h, w, h);
}

QRectF upCircle(double cx, double cy, double r)
{
    return QRectF(cx - r, H - cy - r, 2 * r, 2 * r);
}

void fill(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.fillRect(rect, color);
}

void disc(QPainter &painter, const QRectF &rect, const QColor &color)
{
    // Pen and brush stay set on the painter between calls, so disc() and ring() each set both.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
}

void ring(QPainter &painter, const QRectF &rect, double width, const QColor &color)
{
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(rect);
}

} // namespace

QImage PreviewView::mockBase()
{
    QImage bitmap(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    // A null result is allowed for: backdrop() fills with a plain colour when there is no base.
    if (bitmap.isNull()) {
        return {};
    }
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // A new QImage has undefined pixels, so the first fill covers the whole bitmap.
    fill(painter, upRect(0, 0, W, H), rgb(0.09, 0.09, 0.11));
    fill(painter, upRect(0, H - 58, W, 58), rgb(0.14, 0.14, 0.17));
    for (int k = 0; k <= 9; ++k) {
        fill(painter, upRect(22 + 60 * k, H - 44, 46, 26), rgb(0.22, 0.22, 0.27));
    }
    fill(painter, upRect(0, H - 128, W, 64), rgb(0.16, 0.16, 0.20));
    for (int k = 0;; ++k) {
        const double x = 8 + 7 * k;
        if (!(x < W - 8)) {
            break;
        }
        // Bar heights run from 6 to 51 in a fixed, uneven order (k = 0, 1, 2 give 6, 35, 18). Each
        // bar is centred on H - 96, the middle of the 64 high strip, so none sticks out.
        const double t = (29 * k) % 46 + 6;
        fill(painter, upRect(x, H - 96 - t / 2, 3, t), rgb(0.30, 0.30, 0.38));
    }

    for (const double cx : {0.26 * W, 0.74 * W}) {
        const double cy = 0.6 * H;
        const double r = 0.185 * H;
        disc(painter, upCircle(cx, cy, r), rgb(0.12, 0.12, 0.15));
        ring(painter, upCircle(cx, cy, r), 3, rgb(0.32, 0.32, 0.40));
        ring(painter, upCircle(cx, cy, 0.74 * r), 1, rgb(0.22, 0.22, 0.28));
        ring(painter, upCircle(cx, cy, 0.46 * r), 1, rgb(0.20, 0.20, 0.25));
        disc(painter, upCircle(cx, cy, 0.1 * r), rgb(0.36, 0.36, 0.44));
        fill(painter, upRect(cx + 1.15 * r, cy - 0.1 * H, 10, 0.2 * H), rgb(0.18, 0.18, 0.22));
    }

    // Must come after the circles: they reach down to 0.6 H - 0.185 H = 0.415 H, just under this
    // panel's top at 0.42 H, and the panel covers that edge.
    fill(painter, upRect(0, 0, W, 0.42 * H), rgb(0.11, 0.11, 0.14));
    for (int i = 0;; ++i) {
        // Rows are 20 high at a step of 24, which leaves gaps of 4. With H = 932 the first y is
        // 367.44 and the last 31.44, so 15 rows are drawn.
        const double y = 0.42 * H - 24 - 24 * i;
        if (!(y > 10)) {
            break;
        }
        fill(painter, upRect(0, y, W, 20),
             i % 2 == 0 ? rgb(0.13, 0.13, 0.16) : rgb(0.10, 0.10, 0.13));
        fill(painter, upRect(26, y + 6, (37 * i) % 180 + 90, 8), rgb(0.28, 0.28, 0.35));
        fill(painter, upRect(0.46 * W, y + 6, (53 * i) % 150 + 60, 8), rgb(0.28, 0.28, 0.35));
        fill(painter, upRect(0.8 * W, y + 6, 70, 8), rgb(0.20, 0.20, 0.25));
    }
    fill(painter, upRect(0, 0.42 * H - 2, W, 2), rgb(0.20, 0.20, 0.25));
    // The return value is set up before locals are destroyed, so the painter lets go of the bitmap
    // here.
    painter.end();
    return bitmap;
}
