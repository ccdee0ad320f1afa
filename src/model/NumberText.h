#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Locale-independent number text: every file and message of the program writes numbers with a
// full stop as decimal point, whatever the user's locale.
namespace NumberText {

// printf's "%.<decimals>f" in the C locale (never exponent form).
QString fixed(double value, int decimals);
// The value when the whole text is a decimal floating-point number in the C locale; leading or
// trailing blanks, an empty text or trailing garbage give nothing. One rule for texts of every
// length: digits beyond double's precision are rounded, a magnitude beyond its range reads as
// infinity and one below it as zero (with the sign), as strtod reads them.
std::optional<double> parseDecimal(QStringView text);
// parseDecimal's value when it is finite: the numbers of the skin files, where "inf", "nan" and
// numbers beyond the range of double are no value.
std::optional<double> parseFiniteDecimal(QStringView text);
// The value when the whole text is a decimal integer (an optional sign, then digits).
std::optional<long long> parseInteger(QStringView text);

} // namespace NumberText
