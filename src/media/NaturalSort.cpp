#include "NaturalSort.h"

namespace NaturalSort {

namespace Internal {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Punctuation, blanks and symbols come first, then digits, then letters.
int characterClass(QChar c)
{
    if (isDigit(c)) {
        return 1;
    }
    return c.isLetter() ? 2 : 0;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares the digit runs starting at a[i] and b[j] by value and moves both indices past them.
int compareNumbers(const QString &a, qsizetype &i, const QString &b, qsizetype &j)
{
    const auto skipZeros = [](const QString &text, qsizetype &k) {
        while (k + 1 < text.size() && text[k] == QLatin1Char('0') && isDigit(text[k + 1])) {
            ++k;
        }
    };
    skipZeros(a, i);
    skipZeros(b, j);
    qsizetype endA = i;
    while (endA < a.size() && isDigit(a[endA])) {
        ++endA;
    }
    qsizetype endB = j;
    while (endB < b.size() && isDigit(b[endB])) {
        ++endB;
    }
    // Without leading zeros the longer run is the larger number; equal lengths compare by digit.
    int result = sign((endA - i) - (endB - j));
    for (qsizetype k = 0; result == 0 && i + k < endA; ++k) {
        result = sign(a[i + k].unicode() - b[j + k].unicode());
    }
    i = endA;
    j = endB;
    return result;
}

} // namespace Internal

int compare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (Internal::isDigit(a[i]) && Internal::isDigit(b[j])) {
            if (const int result = Internal::compareNumbers(a, i, b, j)) {
                return result;
            }
            continue;
        }
        const int classA = Internal::characterClass(a[i]);
        const int classB = Internal::characterClass(b[j]);
        if (classA != classB) {
            return classA < classB ? -1 : 1;
        }
        const char16_t foldedA = a[i].toCaseFolded().unicode();
        const char16_t foldedB = b[j].toCaseFolded().unicode();
        if (foldedA != foldedB) {
            return foldedA < foldedB ? -1 : 1;
        }
        ++i;
        ++j;
    }
    return Internal::sign((a.size() - i) - (b.size() - j));
}

} // namespace NaturalSort
