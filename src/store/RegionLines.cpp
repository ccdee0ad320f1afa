#include "RegionLines.h"

#include "model/BlankTrim.h"

#include "model/NumberText.h"
#include "platform/FileOps.h"

#include <QStringDecoder>
#include <QStringView>

#include <charconv>
#include <cmath>

namespace {
namespace Internal {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The text, or nothing when it is not valid UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Short ASCII fields, the common case, are parsed without allocating.
std::optional<double> number(QStringView field)
{
    constexpr qsizetype bufferSize = 64;
    std::optional<double> value;
    if (field.size() < bufferSize) {
        char buffer[bufferSize];
        qsizetype n = 0;
        for (const QChar c : field) {
            if (c.unicode() >= 0x80) {
                return std::nullopt;
            }
            buffer[n++] = char(c.unicode());
        }
        const char *begin = buffer;
        const char *end = buffer + n;
        if (begin != end && *begin == '+') {
            ++begin;
            if (begin == end || *begin == '-' || *begin == '+') {
                return std::nullopt;
            }
        }
        if (begin == end) {
            return std::nullopt;
        }
        double parsed = 0;
        const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
        if (result.ec != std::errc() || result.ptr != end) {
            return std::nullopt;
        }
        value = parsed;
    } else {
        value = NumberText::parseDecimal(field);
    }
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// Calls onLine with every line that is not empty and not a comment once trimmed of blanks and
// tabs, split into fields at runs of the separator characters.
template <typename Separator, typename OnLine>
void forEachLine(const QString &text, Separator isSeparator, OnLine onLine)
{
    QList<QStringView> fields;
    const QStringView all(text);
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), start);
        if (end < 0) {
            end = all.size();
        }
        QStringView line = all.mid(start, end - start);
        start = end + 1;

        line = trimmedBlanksAndTabs(line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }

        fields.clear();
        qsizetype i = 0;
        while (i < line.size()) {
            while (i < line.size() && isSeparator(line.at(i))) {
                ++i;
            }
            const qsizetype fieldStart = i;
            while (i < line.size() && !isSeparator(line.at(i))) {
                ++i;
            }
            if (i > fieldStart) {
                fields.append(line.mid(fieldStart, i - fieldStart));
            }
        }
        onLine(fields);
    }
}

} // namespace Internal
} // namespace

namespace RegionLines {

std::optional<double> finiteNumber(QStringView field)
{
    return Internal::number(field);
}

QList<RegionLine> parseRegions(const QByteArray &utf8)
{
    const std::optional<QString> text = Internal::decodeUtf8(utf8);
    QList<RegionLine> lines;
    if (!text) {
        return lines;
    }
    Internal::forEachLine(*text, Internal::isBlankOrTab, [&lines](const QList<QStringView> &f) {
        if (f.size() < 5) {
            return;
        }
        const std::optional<double> x = Internal::number(f[1]);
        const std::optional<double> y = Internal::number(f[2]);
        const std::optional<double> w = Internal::number(f[3]);
        const std::optional<double> h = Internal::number(f[4]);
        if (!x || !y || !w || !h) {
            return;
        }
        RegionLine line;
        line.key = f[0].toString();
        line.x = *x;
        line.y = *y;
        line.w = *w;
        line.h = *h;
        if (f.size() > 5) {
            line.opacity = Internal::number(f[5]).value_or(1.0);
        }
        lines.append(std::move(line));
    });
    return lines;
}

QList<RegionLine> readRegions(const QString &path)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxFileBytes);
    return bytes ? parseRegions(*bytes) : QList<RegionLine>();
}

int countContentLines(const QString &path)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxFileBytes);
    const std::optional<QString> text = bytes ? Internal::decodeUtf8(*bytes) : std::nullopt;
    int count = 0;
    if (text) {
        Internal::forEachLine(*text, Internal::isBlankOrTab,
                              [&count](const QList<QStringView> &) { ++count; });
    }
    return count;
}

QList<PartitionLine> parsePartitions(const QByteArray &utf8)
{
    const std::optional<QString> text = Internal::decodeUtf8(utf8);
    QList<PartitionLine> lines;
    if (!text) {
        return lines;
    }
    Internal::forEachLine(*text, Internal::isBlank, [&lines](const QList<QStringView> &f) {
        if (f.size() < 4) {
            return;
        }
        const std::optional<double> y1 = Internal::number(f[2]);
        if (!y1) {
            return;
        }
        PartitionLine line;
        line.name = f[0].toString();
        line.y1 = *y1;
        line.opacity = Internal::number(f[3]).value_or(1.0);
        lines.append(std::move(line));
    });
    return lines;
}

QList<PartitionLine> readPartitions(const QString &path)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxFileBytes);
    return bytes ? parsePartitions(*bytes) : QList<PartitionLine>();
}

} // namespace RegionLines
