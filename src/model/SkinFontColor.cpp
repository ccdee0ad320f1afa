/*
 * Converts the panel's text colour to and from its text form. Both directions fall back to the
 * same default, for a missing or malformed text as well as for an invalid colour.
 */
#include "SkinFontColor.h"

#include <algorithm>
#include <cmath>

namespace SkinFontColor {

QColor defaultColor()
{
    // The same colour as defaultHex (F2, F5, F7 are 242, 245, 247); change the two together.
    return QColor::fromRgb(242, 245, 247);
}

QColor color(const std::optional<QString> &hex)
{
    const QString text = hex ? hex->trimmed() : QString::fromLatin1(defaultHex);
    if (text.size() == 7 && text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint v = text.mid(1).toUInt(&ok, 16);
        // toUInt accepts a leading sign or "0x"; only six plain hex digits count.
        const bool plainDigits = std::all_of(text.begin() + 1, text.end(), [](QChar c) {
            return c.isDigit() ||
                   (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        });
        if (ok && plainDigits) {
            return QColor::fromRgb((v >> 16) & 255, (v >> 8) & 255, v & 255);
        }
    }
    return defaultColor();
}

QString hex(const QColor &color)
{
    if (!color.isValid()) {
        return QString::fromLatin1(defaultHex);
    }
    // Extended RGB may hold components outside 0 to 1, hence the clamp before scaling: 0.5 gives
    // 127.5, rounds to 128 and prints as "80".
    const QColor rgb = color.toExtendedRgb();
    auto component = [](float v) {
        const double clamped = std::clamp(double(v), 0.0, 1.0);
        return int(std::round(clamped * 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(component(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(component(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace SkinFontColor
