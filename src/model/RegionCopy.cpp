#include "RegionCopy.h"

#include "TextSafety.h"

#include <QSet>

#include <algorithm>

namespace RegionCopy {

namespace {

// A numeric ending of at most this many digits continues; a longer one is part of the name.
constexpr qsizetype maxSuffixDigits = 9;

// The form under which a case-insensitive, normalisation-insensitive file system compares names.
QString folded(const QString &key)
{
    return key.normalized(QString::NormalizationForm_D).toCaseFolded();
}

// The stem and the number of the next copy: "top_2" is stem "top" and continues with 3, any
// other key is its own stem and starts with 2. A number with a leading zero is part of the name.
struct Start
{
    QString stem;
    qint64 number = 2;
};

Start startOf(const QString &key)
{
    const qsizetype bar = key.lastIndexOf(QLatin1Char('_'));
    const qsizetype digits = key.size() - bar - 1;
    if (bar <= 0 || digits < 1 || digits > maxSuffixDigits || key.at(bar + 1) == u'0') {
        return {key, 2};
    }
    for (qsizetype i = bar + 1; i < key.size(); ++i) {
        if (key.at(i) < u'0' || key.at(i) > u'9') {
            return {key, 2};
        }
    }
    return {key.first(bar), key.sliced(bar + 1).toLongLong() + 1};
}

// stem followed by "_" and n, cut so that it stays within the key byte limit and free of "__".
QString suffixed(const QString &stem, qint64 n)
{
    const QString suffix = QLatin1Char('_') + QString::number(n);
    QString cut = TextSafety::cutToUtf8Bytes(stem, SkinRegion::maxKeyBytes - suffix.size());
    while (!cut.isEmpty() && (cut.back() == u'_' || cut.back().isSpace())) {
        cut.chop(1);
    }
    if (cut.isEmpty()) {
        cut = QStringLiteral("region");
    }
    return cut + suffix;
}

} // namespace

QString freeKey(const QString &key, const QStringList &taken)
{
    QSet<QString> used;
    used.reserve(taken.size());
    for (const QString &k : taken) {
        used.insert(folded(k));
    }
    const Start start = startOf(SkinRegion::sanitizeKey(key));
    qint64 n = start.number;
    QString candidate = suffixed(start.stem, n);
    // At most taken.size() numbers can be in use, so the search ends.
    while (used.contains(folded(candidate))) {
        candidate = suffixed(start.stem, ++n);
    }
    return candidate;
}

QString freeKey(const QString &key, const QList<SkinRegion> &regions)
{
    QStringList taken;
    taken.reserve(regions.size());
    for (const SkinRegion &region : regions) {
        taken.append(region.key);
    }
    return freeKey(key, taken);
}

QRectF copyRect(const QRectF &rect, const QSizeF &canvas)
{
    const QRectF r = rect.normalized();
    const double x = std::clamp(r.x() + offset, 0.0, std::max(0.0, canvas.width() - r.width()));
    const double y = std::clamp(r.y() + offset, 0.0, std::max(0.0, canvas.height() - r.height()));
    return QRectF(x, y, r.width(), r.height());
}

} // namespace RegionCopy
