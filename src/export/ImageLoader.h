#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QColorSpace;

namespace Exporter {

// The most bytes a decoded picture may take (width × height × 4). A file that claims a larger
// size is refused before any pixel is decoded; a 48-megapixel photo needs about 195 MB.
inline constexpr qint64 maxDecodedBytes = qint64(1) << 30;
inline constexpr qint64 maxDecodedPixels = maxDecodedBytes / 4;

// The largest picture file read: more than any picture within maxDecodedBytes needs.
inline constexpr qint64 maxPictureFileBytes = maxDecodedBytes;

// True when a width × height picture stays within maxDecodedPixels; safe for any sizes.
constexpr bool fitsPixelBound(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= maxDecodedPixels / height;
}

// The picture's colours in sRGB, given the colour space its file names. Only a colour space Qt
// can convert from (an RGB profile of matrices and curves: Adobe RGB, Display P3, ProPhoto) that
// is not sRGB already changes anything; every other picture, untagged or with a profile Qt cannot
// use, is taken as sRGB as it stands, untouched.
QImage inSrgb(QImage picture, const QColorSpace &space);

// Decodes a picture file the right way up (its EXIF orientation applied): JPEG, PNG, TIFF,
// WebP, GIF (first frame), HEIC and HEIF. A file the orientation-aware decoder refuses is
// decoded as stored. The result is always QImage::Format_ARGB32_Premultiplied, so every later
// raster step works on one pixel format. A null image means nothing could be decoded, or the
// picture would need more than maxDecodedBytes. A picture whose data ends early (a file still
// being written or copied) is not decoded. The file is read once, into memory.
QImage loadCGImage(const QString &path);

// The same for the bytes of a picture file already in memory.
QImage decodePicture(const QByteArray &bytes);

} // namespace Exporter
