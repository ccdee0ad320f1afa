#pragma once

#include <QString>

// The file browser's order of names: letters compared without regard to case, runs of digits
// compared by their numeric value ("a2" before "a10"), punctuation before digits before letters.
namespace NaturalSort {

// Negative, zero or positive like strcmp. Names that differ only in case or in leading zeros of a
// number compare equal, so a stable sort keeps their order.
int compare(const QString &a, const QString &b);

inline bool lessThan(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

} // namespace NaturalSort
