#include "NumberText.h"

#include <charconv>
#include <cmath>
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
    if (result.ec != std::errc() || result.ptr != end) {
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
