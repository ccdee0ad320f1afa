#pragma once

#include <QChar>
#include <QString>

// Names typed by the user or read from files become file names and words of line-based files.
// These helpers keep out what neither can hold.
namespace TextSafety {

// True for a control character (C0, DEL, C1) and for the Unicode line and paragraph
// separators: characters that end or corrupt a line of text.
bool isControl(QChar c);

// The text with every control character and every half of a surrogate pair that has no other
// half replaced by replacement. A file system cannot store an unpaired surrogate, and converting
// one to UTF-8 loses it.
QString withoutControls(const QString &text, QChar replacement);

// The longest start of the text that ends on a code-point boundary and takes at most maxBytes
// bytes of UTF-8 (an unpaired surrogate counts three bytes).
QString cutToUtf8Bytes(const QString &text, qsizetype maxBytes);

} // namespace TextSafety
