/*
 * Sorts string lists with QString's own locale-independent operator<, keeping equal texts in
 * order.
 */
#include "studio/CodePointOrder.h"

#include <algorithm>

namespace CodePointOrder {

bool less(const QString &a, const QString &b)
{
    return a < b;
}

QStringList sorted(QStringList texts)
{
    std::stable_sort(texts.begin(), texts.end(), less);
    return texts;
}

} // namespace CodePointOrder
