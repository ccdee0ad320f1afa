#pragma once

#include <QImage>
#include <QString>

namespace Exporter {

// The most bytes a decoded picture may take (width × height × 4). A file that claims a larger
// size is refused before any pixel is decoded; a 48-megapixel photo needs about 195 MB.
inline constexpr qint64 maxDecodedBytes = qint64(1) << 30;

// Decodes a picture file the right way up (its EXIF orientation applied): JPEG, PNG, TIFF,
// WebP, GIF (first frame), HEIC and HEIF. A file the orientation-aware decoder refuses is
// decoded as stored. The result is always QImage::Format_ARGB32_Premultiplied, so every later
// raster step works on one pixel format. A null image means nothing could be decoded, or the
// picture would need more than maxDecodedBytes.
QImage loadCGImage(const QString &path);

} // namespace Exporter
