#include "RegionLines.h"

#include "model/BlankTrim.h"
#include "model/NumberText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringView>

#include <charconv>
#include <cmath>

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

bool isBlankOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// One rule for fields of every length: NumberText's, without the values that are not finite.
std::optional<double> number(QStringView field)
{
    return NumberText::parseFiniteDecimal(field);
}

// Cuts bytes into lines at line feeds and decodes them as UTF-8, one line at a time. One
// stateful decoder sees every byte in order (each line with its line feed), so the text is
// exactly that of decoding the whole file at once; a byte that is not UTF-8 stops the walk.
class LineWalk
{
public:
    // Hands every complete line of chunk to onLine (a carriage return before the line feed
    // removed). Returns false once the text is not UTF-8.
    template <typename OnLine> bool feed(QByteArrayView chunk, OnLine &onLine)
    {
        qsizetype start = 0;
        while (start < chunk.size()) {
            const qsizetype feedAt = chunk.indexOf('\n', start);
            if (feedAt < 0) {
                m_pending.append(chunk.sliced(start));
                return true;
            }
            const QByteArrayView piece = chunk.sliced(start, feedAt + 1 - start);
            start = feedAt + 1;
            bool ok = false;
            if (m_pending.isEmpty()) {
                ok = deliver(piece, onLine);
            } else {
                m_pending.append(piece);
                ok = deliver(m_pending, onLine);
                m_pending.clear();
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    }

    // The last line, which has no line feed. Returns false when the text is not UTF-8.
    template <typename OnLine> bool finish(OnLine &onLine)
    {
        const bool ok = m_pending.isEmpty() || deliver(m_pending, onLine);
        m_pending.clear();
        return ok;
    }

private:
    template <typename OnLine> bool deliver(QByteArrayView piece, OnLine &onLine)
    {
        m_text = m_decoder(piece);
        if (m_decoder.hasError()) {
            return false;
        }
        QStringView line(m_text);
        if (line.endsWith(QLatin1Char('\n'))) {
            line.chop(1);
        }
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        onLine(line);
        return true;
    }

    QStringDecoder m_decoder{QStringConverter::Utf8};
    QByteArray m_pending;
    QString m_text;
};

// Walks the lines of bytes; false when they are not UTF-8.
template <typename OnLine> bool walkBytes(const QByteArray &bytes, OnLine onLine)
{
    LineWalk walk;
    return walk.feed(bytes, onLine) && walk.finish(onLine);
}

// Walks the lines of the regular file at path, reading it in pieces; false when it cannot be
// read, is larger than maxFileBytes or is not UTF-8.
template <typename OnLine> bool walkFile(const QString &path, OnLine onLine)
{
    // Only regular files: a FIFO or a device would block the read or never end.
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > RegionLines::maxFileBytes) {
        return false;
    }
    constexpr qint64 chunkBytes = 64 * 1024;
    QByteArray chunk(chunkBytes, Qt::Uninitialized);
    LineWalk walk;
    qint64 total = 0;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunkBytes);
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        total += n;
        // The file may have grown since its size was taken.
        if (total > RegionLines::maxFileBytes) {
            return false;
        }
        if (!walk.feed(QByteArrayView(chunk.constData(), n), onLine)) {
            return false;
        }
    }
    return walk.finish(onLine);
}

// Turns each line into its fields: lines that are empty or comments once trimmed of blanks and
// tabs are skipped, the rest are split at runs of the separator characters and handed to
// onFields.
template <typename Separator, typename OnFields>
auto fieldsOfLines(Separator isSeparator, OnFields onFields)
{
    return [isSeparator, onFields, fields = QList<QStringView>()](QStringView line) mutable {
        line = trimmedBlanksAndTabs(line);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            return;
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
        onFields(std::as_const(fields));
    };
}

// The region line of the fields; nothing when they do not make one.
std::optional<RegionLine> regionLine(const QList<QStringView> &f)
{
    if (f.size() < 5) {
        return std::nullopt;
    }
    const std::optional<double> x = number(f[1]);
    const std::optional<double> y = number(f[2]);
    const std::optional<double> w = number(f[3]);
    const std::optional<double> h = number(f[4]);
    if (!x || !y || !w || !h) {
        return std::nullopt;
    }
    RegionLine line;
    line.key = f[0].toString();
    line.x = *x;
    line.y = *y;
    line.w = *w;
    line.h = *h;
    if (f.size() > 5) {
        line.opacity = number(f[5]).value_or(1.0);
    }
    return line;
}

// Collects region lines up to the bound and counts the valid ones after it.
auto collectRegions(RegionLineList &list)
{
    return fieldsOfLines(isBlankOrTab, [&list](const QList<QStringView> &fields) {
        if (list.lines.size() >= RegionLines::maxRegions) {
            // Validated like any other line, but never stored.
            if (regionLine(fields)) {
                ++list.omitted;
            }
            return;
        }
        if (std::optional<RegionLine> line = regionLine(fields)) {
            list.lines.append(std::move(*line));
        }
    });
}

auto collectPartitions(QList<PartitionLine> &lines)
{
    return fieldsOfLines(isBlank, [&lines](const QList<QStringView> &f) {
        if (f.size() < 4) {
            return;
        }
        const std::optional<double> y1 = number(f[2]);
        if (!y1) {
            return;
        }
        PartitionLine line;
        line.name = f[0].toString();
        line.y1 = *y1;
        line.opacity = number(f[3]).value_or(1.0);
        lines.append(std::move(line));
    });
}

} // namespace

namespace RegionLines {

std::optional<double> finiteNumber(QStringView field)
{
    return number(field);
}

RegionLineList parseRegionList(const QByteArray &utf8)
{
    RegionLineList list;
    if (!walkBytes(utf8, collectRegions(list))) {
        return {};
    }
    return list;
}

RegionLineList readRegionList(const QString &path)
{
    RegionLineList list;
    if (!walkFile(path, collectRegions(list))) {
        return {};
    }
    return list;
}

QList<RegionLine> parseRegions(const QByteArray &utf8)
{
    return parseRegionList(utf8).lines;
}

QList<RegionLine> readRegions(const QString &path)
{
    return readRegionList(path).lines;
}

int countContentLines(const QString &path)
{
    int count = 0;
    const auto counter =
        fieldsOfLines(isBlankOrTab, [&count](const QList<QStringView> &) { ++count; });
    return walkFile(path, counter) ? count : 0;
}

QList<PartitionLine> parsePartitions(const QByteArray &utf8)
{
    QList<PartitionLine> lines;
    if (!walkBytes(utf8, collectPartitions(lines))) {
        return {};
    }
    return lines;
}

QList<PartitionLine> readPartitions(const QString &path)
{
    QList<PartitionLine> lines;
    if (!walkFile(path, collectPartitions(lines))) {
        return {};
    }
    return lines;
}

} // namespace RegionLines
