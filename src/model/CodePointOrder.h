#pragma once

#include <QString>
#include <QStringList>

// Plain Unicode code-point order. QString compares UTF-16 code units, which puts characters
// beyond U+FFFF (surrogate pairs) before U+E000…U+FFFF; this order does not.
namespace CodePointOrder {

bool less(const QString &a, const QString &b);
QStringList sorted(QStringList texts);

} // namespace CodePointOrder
