#include "NumberText.h"

#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <limits>

namespace NumberText {

namespace {

// The text's characters as bytes, without any limit on the length; nothing when a character is
// not ASCII (no number holds one). Short texts, the common case, stay on the stack.
using Bytes = QVarLengthArray<char, 64>;

std::optional<Bytes> asciiBytes(QStringView text)
{
    Bytes bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return std::nullopt;
        }
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

// Skips one leading "+", which from_chars does not take; nothing when a second sign follows or
// nothing is left.
std::optional<const char *> afterPlus(const char *begin, const char *end)
{
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin == end || *begin == '-' || *begin == '+') {
            return std::nullopt;
        }
    }
    return begin;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// For a well-formed decimal number beyond the range of double: true when its magnitude is huge,
// false when it is tiny. Decided from the position of the first significant digit and the
// exponent, so "1e-400", "0.000…0001" and "1000…0" of any length are all told apart alike.
bool isHuge(const char *begin, const char *end)
{
    const char *at = begin;
    if (at != end && *at == '-') {
        ++at;
    }
    constexpr long long cap = 1'000'000'000'000LL;
    long long integerDigits = 0; // significant digits before the point
    long long leadingZeros = 0;  // zeros after the point before the first significant digit
    bool significant = false;
    for (; at != end && isDigit(*at); ++at) {
        if (*at != '0' || significant) {
            significant = true;
            integerDigits = std::min(integerDigits + 1, cap);
        }
    }
    if (at != end && *at == '.') {
        for (++at; at != end && isDigit(*at); ++at) {
            if (!significant && *at == '0') {
                leadingZeros = std::min(leadingZeros + 1, cap);
            } else {
                significant = true;
            }
        }
    }
    long long exponent = 0;
    if (at != end && (*at == 'e' || *at == 'E')) {
        ++at;
        bool negative = false;
        if (at != end && (*at == '-' || *at == '+')) {
            negative = *at == '-';
            ++at;
        }
        for (; at != end && isDigit(*at); ++at) {
            exponent = std::min(exponent * 10 + (*at - '0'), cap);
        }
        if (negative) {
            exponent = -exponent;
        }
    }
    // The power of ten of the first significant digit.
    const long long position = integerDigits > 0 ? integerDigits - 1 : -(leadingZeros + 1);
    return position + exponent > 0;
}

} // namespace

QString fixed(double value, int decimals)
{
    // The longest fixed form: a sign, 309 integer digits, the point and the decimals.
    QVarLengthArray<char, 400> buffer(qsizetype(std::max(decimals, 0)) + 320);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return QString();
    }
    // printf writes "-0.000" for a negative value that rounds to zero; so does to_chars.
    return QString::fromLatin1(buffer.data(), qsizetype(result.ptr - buffer.data()));
}

std::optional<double> parseDecimal(QStringView text)
{
    const std::optional<Bytes> bytes = asciiBytes(text);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    const char *end = bytes->data() + bytes->size();
    const std::optional<const char *> begin = afterPlus(bytes->data(), end);
    if (!begin) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(*begin, end, value, std::chars_format::general);
    if (result.ptr != end) {
        return std::nullopt;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Like strtod: a huge magnitude becomes infinity and a tiny one zero, keeping the sign.
        const double magnitude =
            isHuge(*begin, end) ? std::numeric_limits<double>::infinity() : 0.0;
        return **begin == '-' ? -magnitude : magnitude;
    }
    if (result.ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> parseFiniteDecimal(QStringView text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long long> parseInteger(QStringView text)
{
    const std::optional<Bytes> bytes = asciiBytes(text);
    if (!bytes || bytes->isEmpty()) {
        return std::nullopt;
    }
    const char *end = bytes->data() + bytes->size();
    const std::optional<const char *> begin = afterPlus(bytes->data(), end);
    if (!begin) {
        return std::nullopt;
    }
    long long value = 0;
    const auto result = std::from_chars(*begin, end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace NumberText
