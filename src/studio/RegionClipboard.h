#pragma once

#include "model/SkinRegion.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A region on the clipboard: its whole value as a small JSON object under the program's own
// MIME type, so that a copy can be pasted into another slot or another running editor. Reading
// trusts nothing: bytes from anywhere that are not such an object give nothing, and the values
// of one are brought back into their ranges.
namespace RegionClipboard {

inline const QString mimeType = QStringLiteral("application/x-vellacor-region");

// Larger clipboard contents are not read.
inline constexpr qsizetype maxBytes = 64 * 1024;

QByteArray toBytes(const SkinRegion &region);

// The region in bytes: a cleaned key, a title (the key's when missing), the geometry inside the
// canvas and at least minSide of it, opacity 0 … 1, the picture transform clamped, a colour
// (palette entry 0 when missing or unreadable). Nothing when the bytes are not a JSON object
// with a key and the four numbers of the geometry.
std::optional<SkinRegion> fromBytes(const QByteArray &bytes);

// The smallest side a region read back gets, as a fraction of the canvas (the canvas's own
// resize limit).
inline constexpr double minSide = 0.02;

} // namespace RegionClipboard
