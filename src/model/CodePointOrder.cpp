/*
 * Compares texts by their UTF-32 forms and sorts a by-value copy with that comparison.
 */
#include "model/CodePointOrder.h"

#include <algorithm>

namespace CodePointOrder {

bool less(const QString &a, const QString &b)
{
    return a.toUcs4() < b.toUcs4();
}

QStringList sorted(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(), less);
    return texts;
}

} // namespace CodePointOrder
