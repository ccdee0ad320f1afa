#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The colour of the text in Serato's video panel and its "#RRGGBB" text form.
namespace SkinFontColor {

inline constexpr const char *defaultHex = "#F2F5F7";

QColor defaultColor();
// The colour of a "#RRGGBB" text (blanks around it allowed); the default colour otherwise.
QColor color(const std::optional<QString> &hex);
// "#" and six upper-case hex digits of the colour's sRGB components; alpha is ignored.
QString hex(const QColor &color);

} // namespace SkinFontColor
