#pragma once

#include <QStringView>

// The text without blanks and tabs at either end. Line feeds and other white space stay: the
// line-based skin files and the command line trim exactly these two characters.
inline QStringView trimmedBlanksAndTabs(QStringView text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin))) {
        ++begin;
    }
    while (end > begin && blank(text.at(end - 1))) {
        --end;
    }
    return text.sliced(begin, end - begin);
}
