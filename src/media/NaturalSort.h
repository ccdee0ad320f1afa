#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

// The file browser's order of names in the user's language: letters compared without regard to
// case and by the language's alphabet (in English "ä" sorts with "a"), runs of digits compared by
// their numeric value ("a2" before "a10"), punctuation before digits before letters.
namespace NaturalSort {

// A collator of that order for locale. The C and POSIX locales name no language; they collate
// as English rather than by code point, so a bare machine still puts "ä" with "a".
QCollator collator(const QLocale &locale = QLocale());

// Negative, zero or positive like strcmp, in the order of collator(). Names that differ only in
// case or in leading zeros of a number compare equal, so a stable sort keeps their order. Each
// call sets up a collator: sort long lists with order().
int compare(const QString &a, const QString &b);

inline bool lessThan(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

// The indices of names in ascending order of collator(locale), stable: names the collator holds
// equal keep the order they have in the list. Each name's sort key is computed once.
QList<qsizetype> order(const QStringList &names, const QLocale &locale = QLocale());

} // namespace NaturalSort
