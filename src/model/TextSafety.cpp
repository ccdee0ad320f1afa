/*
 * Cleans and shortens text by walking its UTF-16 units, treating a surrogate pair as one
 * character.
 */
#include "TextSafety.h"

namespace TextSafety {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

QString withoutControls(const QString &text, QChar replacement)
{
    QString out = text;
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < n && out.at(i + 1).isLowSurrogate()) {
            // Steps over the low half, which would otherwise look unpaired on the next turn and be
            // replaced.
            ++i; // a whole pair
        } else if (c.isSurrogate() || isControl(c)) {
            // One unit replaces one unit, so n and the later indexes stay valid.
            out[i] = replacement;
        }
    }
    return out;
}

QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    const qsizetype n = text.size();
    while (end < n) {
        const QChar c = text.at(end);
        const bool pair = c.isHighSurrogate() && end + 1 < n && text.at(end + 1).isLowSurrogate();
        const char16_t unit = c.unicode();
        const int width = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        // Stops before the character that would not fit: "曲库" with a limit of 4 keeps "曲" (3
        // bytes).
        if (bytes + width > maxBytes) {
            break;
        }
        bytes += width;
        end += pair ? 2 : 1;
    }
    return text.first(end);
}

} // namespace TextSafety
