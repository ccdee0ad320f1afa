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
// trailing blanks, an empty text or trailing garbage give nothing.
std::optional<double> parseDecimal(QStringView text);
// The value when the whole text is a decimal integer (an optional sign, then digits).
std::optional<long long> parseInteger(QStringView text);

} // namespace NumberText
