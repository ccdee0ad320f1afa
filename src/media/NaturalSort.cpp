/*
 * Orders names by giving each a collation key once and stable-sorting indices over those keys,
 * while a single comparison goes through a collator built for it.
 */
#include "NaturalSort.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace NaturalSort {

QCollator collator(const QLocale &locale)
{
    QCollator result(locale.language() == QLocale::C ? QLocale(QLocale::English) : locale);
    result.setCaseSensitivity(Qt::CaseInsensitive);
    result.setNumericMode(true);
    return result;
}

int compare(const QString &a, const QString &b)
{
    return collator().compare(a, b);
}

QList<qsizetype> order(const QStringList &names, const QLocale &locale)
{
    const QCollator sorter = collator(locale);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString &name : names) {
        keys.push_back(sorter.sortKey(name));
    }
    // Only the indices move, so keys[i] stays the key of names[i] throughout the sort: {"a10",
    // "a2"} comes back as {1, 0}.
    QList<qsizetype> indices(names.size());
    std::iota(indices.begin(), indices.end(), qsizetype(0));
    std::stable_sort(indices.begin(), indices.end(), [&keys](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    return indices;
}

} // namespace NaturalSort
