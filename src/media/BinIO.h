#pragma once

#include "media/BinHeader.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Icon template files (".bin"): a little-endian header of four unsigned 32-bit numbers (w, h,
// fmt, bpl) followed by h rows of bpl bytes, top row first. Bytes after the pixel block are
// ignored. Stateless; safe on any thread.
namespace BinIO {

// Template sizes accepted by the readers: 1 to maxSide inclusive, for both w and h.
inline constexpr qint64 maxSide = 19999;
// Upper bound of the pixel block (h × bpl) and of the working bitmap (w × h × 4) that pixels()
// agrees to build; larger headers are refused before anything is allocated.
inline constexpr qint64 maxPixelBytes = qint64(256) * 1024 * 1024;

// The header of a template file; nothing when the file cannot be read, is shorter than 16 bytes
// or its size is outside 1…maxSide. Reads only the first 16 bytes.
std::optional<BinHeader> readHeader(const QString &path);
// The same test on the first 16 bytes of a file (later bytes are ignored).
std::optional<BinHeader> parseHeader(const QByteArray &first16Bytes);

// The picture scaled to cover w × h (aspect fill, centred, overflow cut equally on both sides),
// as h × bpl bytes in the template's pixel layout (premultiplied blue, green, red[, alpha]; row
// padding 0). Nothing for an unsupported format, an empty picture, a stride too small for a row
// (bpl < w × bytesPerPixel) or sizes beyond maxPixelBytes.
std::optional<QByteArray> pixels(const QImage &picture, const BinHeader &header);

// Writes the header (the low 32 bits of each field) and the pixel bytes as given, atomically,
// replacing an existing file. Throws OperationError with a readable message on failure.
void write(const QByteArray &pixels, const BinHeader &header, const QString &path);

} // namespace BinIO
