#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText {

QString fixed(double value, int decimals)
{
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return QString();
    }
    QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
    // printf writes "-0.000" for a negative value that rounds to zero; so does to_chars.
    return text;
}

std::optional<double> parseDecimal(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::string bytes = text.toString().toStdString();
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+') {
            return std::nullopt;
        }
    }
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ptr != end) {
        return std::nullopt;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // A well-formed number beyond the range of double: like strtod, a huge magnitude
        // becomes infinity and a tiny one zero, keeping the sign.
        const bool negative = *begin == '-';
        const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
        const bool tiny = e >= 0 && e + 1 < text.size() && text.at(e + 1) == QLatin1Char('-');
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
        return negative ? -magnitude : magnitude;
    }
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> parseInteger(QStringView text)
{
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::string bytes = text.toString().toStdString();
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace NumberText
