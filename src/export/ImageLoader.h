#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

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

// A picture decoded for a use that needs only so many pixels, and the size it has at full scale.
struct ReducedPicture
{
    QImage picture;
    QSize fullSize;        // upright, as loadCGImage would decode it
    int denominator = 1;   // the picture is fullSize / denominator, each side rounded up
    bool windowed = false; // only the part the use named was decoded; the rest is transparent
};

// Tells whether an upright picture of the given size has pixels enough for the use.
using CoversUse = std::function<bool(const QSize &uprightSize)>;

// Decodes as loadCGImage does, except that a colour JPEG is decoded at the smallest of 1/8, 1/4
// and 1/2 of its size (in the DCT domain, far cheaper than a full decode) that covers says is
// enough; every other picture, and a JPEG no reduced size covers, is decoded at full size.
ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers);
ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers);

// The rows [first, last) of an upright picture of the given size that a use draws from.
using RowsUsed = std::function<std::pair<int, int>(const QSize &uprightSize)>;

// As loadCGImageCovering, and where the JPEG decoder can (see JpegDecoder::decode) only the rows
// the use draws from are decoded; the result then says windowed and serves that use alone.
ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers,
                                   const RowsUsed &rows);
ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers,
                                     const RowsUsed &rows);

// The part of an upright picture of the given size that a use draws from.
using AreaUsed = std::function<QRect(const QSize &uprightSize)>;

// As loadCGImageCovering, and where the JPEG decoder can (see JpegDecoder::decode) only the
// blocks that hold the area the use draws from are decoded, turned or not; the result then says
// windowed and serves that use alone.
ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers,
                                   const AreaUsed &area);
ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers,
                                     const AreaUsed &area);

// The upright size of a stored width × height picture decoded at 1/denominator.
QSize reducedSize(const QSize &uprightFull, int denominator);

} // namespace Exporter
