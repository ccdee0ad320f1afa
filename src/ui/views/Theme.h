#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The editor's single dark theme: a fixed palette, three metrics and a few helpers.
namespace Theme {

// Colour from a 24-bit 0xRRGGBB value, each channel divided by 255, in sRGB.
inline QColor hex(quint32 rgb, double alpha = 1)
{
    QColor color(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
    color.setAlphaF(float(alpha));
    return color;
}

inline const QColor bg = hex(0x14161A);
inline const QColor card = hex(0x1C1F24);
inline const QColor cardHover = hex(0x24282F);
inline const QColor cardActive = hex(0x1B2A24);
inline const QColor canvasBg = hex(0x0F1114);
inline const QColor line = hex(0x2A2F36);
inline const QColor accent = hex(0x3BA776);
inline const QColor accentBright = hex(0x2FBF7F);
inline const QColor text = hex(0xE8EAED);
inline const QColor textDim = hex(0x9BA3AD);
inline const QColor textFaint = hex(0x6C747E);
inline const QColor warn = hex(0xE0A458);

// Used only by the widgets: a primary button under the pointer, text on primary buttons and badges.
inline const QColor primaryHover = hex(0x43D99A);
inline const QColor onAccent = hex(0x0C1712);

inline constexpr double radius = 12;
inline constexpr double radiusSmall = 8;
inline constexpr double hairline = 1;

// The system font at a size given in points of the window's coordinate system (one point is one
// device-independent pixel) and a weight. On Linux a CJK-capable family is preferred so that
// Chinese labels do not render as boxes.
QFont font(double size, QFont::Weight weight = QFont::Normal);
// The same font with tabular (monospaced) digits where the family offers them.
QFont monospacedDigitFont(double size, QFont::Weight weight = QFont::Normal);
// A fixed-pitch font of that size.
QFont monospacedFont(double size, QFont::Weight weight = QFont::Normal);

// A rounded card: the widget paints the fill, a hairline border of colour `line` and the given
// corner radius behind its children, and its child widgets are clipped to the rounded bounds
// inside the border. Calling it again replaces the previous look.
void cardAppearance(QWidget *view, double radius = Theme::radius, const QColor &fill = Theme::card);

// The dark appearance: a dark palette on the window (and its children) with `background` behind.
void applyDarkAppearance(QWidget *window, const QColor &background = Theme::bg);

} // namespace Theme
