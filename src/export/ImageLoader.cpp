#include "ImageLoader.h"

#include "HeifDecoder.h"

#include "JpegDecoder.h"
#include "PngDecoder.h"
#include "platform/FileOps.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QColorSpace>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <mutex>
#include <optional>

namespace Exporter {

QImage inSrgb(QImage picture, const QColorSpace &space)
{
    static const QColorSpace srgb(QColorSpace::SRgb);
    if (picture.isNull() || !space.isValid() || space == srgb) {
        return picture;
    }
    picture.setColorSpace(space);
    picture.convertToColorSpace(srgb);
    return picture;
}

namespace Internal {

// Qt refuses any picture above 128 MB by default, which rules out a 48-megapixel photo. Its
// limit is process-wide; raise it once to our own bound so Qt's check backs up ours for the
// handlers that cannot tell their size before decoding.
void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int limitMB = int(maxDecodedBytes / (1024 * 1024));
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < limitMB) {
            QImageReader::setAllocationLimit(limitMB);
        }
    });
}

bool fitsMemoryBound(const QSize &size)
{
    if (!size.isValid()) {
        return true; // unknown here; Qt's allocation limit still applies while decoding
    }
    return fitsPixelBound(size.width(), size.height());
}

// One format for every later step. The conversion from Qt's usual RGB32 / ARGB32 happens in
// place, so no second full-size copy is made.
QImage premultiplied(QImage picture)
{
    if (!picture.isNull() && picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return picture;
}

QColorSpace profileSpace(const QByteArray &iccProfile)
{
    return iccProfile.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(iccProfile);
}

// Qt applies the EXIF orientation of JPEG and TIFF files only. For PNG (an "eXIf" chunk) and
// WebP (a RIFF "EXIF" chunk) the tag is read here, from at most the first exifSearchBytes of the
// file; the chunk must lie entirely within them, and nothing outside it is read.
constexpr qint64 exifSearchBytes = qint64(1) << 20;

quint16 read16(const char *data, bool littleEndian)
{
    return littleEndian ? qFromLittleEndian<quint16>(data) : qFromBigEndian<quint16>(data);
}

quint32 read32(const char *data, bool littleEndian)
{
    return littleEndian ? qFromLittleEndian<quint32>(data) : qFromBigEndian<quint32>(data);
}

// The orientation tag (0x0112, 1…8) in the first directory of an EXIF block (a TIFF header in
// either byte order, optionally after "Exif\0\0"); 0 when there is none.
int tiffOrientation(QByteArrayView block)
{
    if (block.startsWith(QByteArrayView("Exif\0\0", 6))) {
        block = block.sliced(6);
    }
    if (block.size() < 8) {
        return 0;
    }
    const char *data = block.data();
    bool little = false;
    if (block.startsWith("II")) {
        little = true;
    } else if (!block.startsWith("MM")) {
        return 0;
    }
    if (read16(data + 2, little) != 42) {
        return 0;
    }
    const qint64 directory = read32(data + 4, little);
    if (directory < 8 || directory + 2 > block.size()) {
        return 0;
    }
    const int entries = read16(data + directory, little);
    for (int i = 0; i < entries; ++i) {
        const qint64 entry = directory + 2 + qint64(i) * 12;
        if (entry + 12 > block.size()) {
            return 0;
        }
        if (read16(data + entry, little) != 0x0112) {
            continue;
        }
        const quint16 type = read16(data + entry + 2, little);
        const quint32 count = read32(data + entry + 4, little);
        if (type != 3 || count < 1) { // one SHORT, stored in the entry itself
            return 0;
        }
        const int orientation = read16(data + entry + 8, little);
        return orientation >= 1 && orientation <= 8 ? orientation : 0;
    }
    return 0;
}

// The EXIF orientation of a PNG file's "eXIf" chunk; 0 when there is none.
int pngOrientation(QByteArrayView bytes)
{
    if (!bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8))) {
        return 0;
    }
    qint64 at = 8;
    while (at + 8 <= bytes.size()) {
        const qint64 length = qFromBigEndian<quint32>(bytes.data() + at);
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        const qint64 data = at + 8;
        if (length > bytes.size() - data) {
            return 0; // the chunk runs past what was read
        }
        if (type == "eXIf") {
            return tiffOrientation(bytes.sliced(data, length));
        }
        if (type == "IEND") {
            return 0;
        }
        at = data + length + 4; // the chunk's CRC follows its data
    }
    return 0;
}

// The EXIF orientation of a WebP file's "EXIF" chunk; 0 when there is none.
int webpOrientation(QByteArrayView bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.sliced(8, 4) != "WEBP") {
        return 0;
    }
    const qint64 end =
        std::min<qint64>(bytes.size(), 8 + qint64(qFromLittleEndian<quint32>(bytes.data() + 4)));
    qint64 at = 12;
    while (at + 8 <= end) {
        const QByteArrayView fourCC = bytes.sliced(at, 4);
        const qint64 length = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        const qint64 data = at + 8;
        if (length > end - data) {
            return 0;
        }
        if (fourCC == "EXIF") {
            return tiffOrientation(bytes.sliced(data, length));
        }
        at = data + length + (length & 1); // chunks are padded to an even size
    }
    return 0;
}

// Qt's name for an EXIF orientation.
QImageIOHandler::Transformations transformationFor(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// The orientation a PNG or WebP file asks for; none for any other format.
QImageIOHandler::Transformations chunkTransformation(QByteArrayView file, const QByteArray &format)
{
    const bool png = format == "png";
    if (!png && format != "webp") {
        return QImageIOHandler::TransformationNone;
    }
    const QByteArrayView bytes = file.first(std::min<qsizetype>(file.size(), exifSearchBytes));
    return transformationFor(png ? pngOrientation(bytes) : webpOrientation(bytes));
}

// The picture turned as Qt's readers turn it: mirrored and flipped first, then a quarter turn
// clockwise.
QImage transformed(QImage picture, QImageIOHandler::Transformations transformation)
{
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip) {
        picture = std::move(picture).mirrored(mirror, flip); // in place
    }
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90)) {
        picture = picture.transformed(QTransform().rotate(90));
    }
    return picture;
}

// Qt's readers, and our own decoders where they apply, the picture turned upright. A verdict of
// our own decoders is final unless they leave the file to Qt.
// The smallest reduction whose picture covers the use; 1 when none does or there is no use.
int coveringDenominator(const QSize &uprightFull, const CoversUse *covers)
{
    if (!covers || !*covers || !uprightFull.isValid()) {
        return 1;
    }
    for (const int denominator : {8, 4, 2}) {
        if ((*covers)(reducedSize(uprightFull, denominator))) {
            return denominator;
        }
    }
    return 1;
}

// The orientation of a JPEG whose only APP1 segment before its first scan is an EXIF block
// naming one, or that has no APP1 segment at all: what Qt's reader would find. Nothing for any
// other JPEG, nor for bytes that are no JPEG; Qt's reader then decides.
std::optional<QImageIOHandler::Transformations> plainJpegTransformation(QByteArrayView bytes)
{
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xff || uchar(bytes[1]) != 0xd8) {
        return std::nullopt;
    }
    qsizetype at = 2;
    int app1Segments = 0;
    QByteArrayView exif;
    while (true) {
        if (at + 4 > bytes.size() || uchar(bytes[at]) != 0xff) {
            return std::nullopt;
        }
        const uchar marker = uchar(bytes[at + 1]);
        if (marker == 0xff) {
            ++at; // a fill byte
            continue;
        }
        if (marker == 0xda) {
            break; // the first scan
        }
        if (marker == 0x01 || marker == 0xd8 || marker == 0xd9 ||
            (marker >= 0xd0 && marker <= 0xd7)) {
            return std::nullopt; // markers without a length have no place here
        }
        const qsizetype length = (qsizetype(uchar(bytes[at + 2])) << 8) | uchar(bytes[at + 3]);
        if (length < 2 || length > bytes.size() - at - 2) {
            return std::nullopt;
        }
        if (marker == 0xe1) {
            ++app1Segments;
            exif = bytes.sliced(at + 4, length - 2);
        }
        at += 2 + length;
    }
    if (app1Segments == 0) {
        return QImageIOHandler::TransformationNone;
    }
    if (app1Segments > 1 || !exif.startsWith(QByteArrayView("Exif\0\0", 6))) {
        return std::nullopt;
    }
    const int orientation = tiffOrientation(exif);
    if (orientation == 0) {
        return std::nullopt;
    }
    return transformationFor(orientation);
}

// A colour JPEG through our own decoder, at the size the use covers and in the window it names;
// nothing for a JPEG the decoder leaves to Qt. A null picture when it cannot be decoded.
std::optional<QImage> decodeOwnJpeg(const QByteArray &bytes,
                                    QImageIOHandler::Transformations transformation,
                                    const CoversUse *covers, ReducedPicture *reduced,
                                    const AreaUsed *area)
{
    int denominator = 1;
    QSize full;
    if (covers) {
        full = JpegDecoder::storedSize(bytes);
        if (transformation.testFlag(QImageIOHandler::TransformationRotate90)) {
            full.transpose();
        }
        denominator = coveringDenominator(full, covers);
    }
    std::optional<JpegDecoder::Window> window;
    if (area && *area && full.isValid()) {
        const QRect used = (*area)(reducedSize(full, denominator));
        window = JpegDecoder::Window{used.top(), used.top() + std::max(0, used.height()),
                                     used.left(), used.left() + std::max(0, used.width())};
    }
    bool windowed = false;
    DirectDecode direct = JpegDecoder::decode(bytes, transformation, maxDecodedPixels, denominator,
                                              window ? &*window : nullptr, &windowed);
    if (direct.outcome == DirectDecode::Outcome::NotHandled) {
        return std::nullopt;
    }
    if (reduced && direct.outcome == DirectDecode::Outcome::Decoded) {
        reduced->denominator = denominator;
        reduced->fullSize = full;
        reduced->windowed = windowed;
    }
    return inSrgb(std::move(direct.picture), profileSpace(direct.iccProfile));
}

QImage readWithQt(const QByteArray &bytes, const CoversUse *covers = nullptr,
                  ReducedPicture *reduced = nullptr, const AreaUsed *area = nullptr)
{
    // A PNG's layout is checked before any Qt reader sees it: libpng would allocate what a
    // chunk claims, gigabytes for a file of a few hundred bytes, before finding the data short.
    // Qt's PNG reader does not apply an orientation; the loader reads it from the file.
    // Only a PNG's own profile counts for its colours: Qt would also make a colour space of a
    // bare gamma value, which an untagged picture is not converted by.
    std::optional<QColorSpace> pngSpace;
    if (PngDecoder::isPng(bytes)) {
        DirectDecode direct =
            PngDecoder::decode(bytes, chunkTransformation(bytes, "png"), maxDecodedPixels);
        if (direct.outcome != DirectDecode::Outcome::NotHandled) {
            return premultiplied(
                inSrgb(std::move(direct.picture), profileSpace(direct.iccProfile)));
        }
        pngSpace = profileSpace(direct.iccProfile);
    }
    // A plain JPEG needs no Qt reader, whose first use loads every image format plugin.
    if (const std::optional<QImageIOHandler::Transformations> transformation =
            plainJpegTransformation(bytes)) {
        if (std::optional<QImage> picture =
                decodeOwnJpeg(bytes, *transformation, covers, reduced, area)) {
            return *picture;
        }
    }
    QBuffer buffer;
    buffer.setData(bytes); // shared, not copied
    if (!buffer.open(QIODevice::ReadOnly)) {
        return QImage();
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead() || !fitsMemoryBound(reader.size())) {
        return QImage();
    }
    // Asked before reading: once the file has been read the reader no longer names its format.
    const QByteArray format = reader.format();
    if (format == "jpeg") {
        // A JPEG left to Qt is first read to its end here: Qt's reader fills a picture whose
        // data ends early with grey and reports success.
        if (std::optional<QImage> picture =
                decodeOwnJpeg(bytes, reader.transformation(), covers, reduced, area)) {
            return *picture;
        }
        if (!JpegDecoder::isComplete(bytes, maxDecodedPixels)) {
            return QImage();
        }
    }
    QImage picture = reader.read();
    if (!picture.isNull() && reader.transformation() == QImageIOHandler::TransformationNone) {
        picture = transformed(std::move(picture), chunkTransformation(bytes, format));
    }
    // Converted before premultiplying, at the depth the file held.
    const QColorSpace space = pngSpace.value_or(picture.colorSpace());
    return premultiplied(inSrgb(std::move(picture), space));
}

} // namespace Internal

QSize reducedSize(const QSize &uprightFull, int denominator)
{
    const int d = std::max(1, denominator);
    return QSize((uprightFull.width() + d - 1) / d, (uprightFull.height() + d - 1) / d);
}

ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers)
{
    return decodePictureCovering(bytes, covers, RowsUsed());
}

ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers,
                                     const RowsUsed &rows)
{
    AreaUsed area;
    if (rows) {
        area = [rows](const QSize &size) {
            const std::pair<int, int> used = rows(size);
            return QRect(0, used.first, size.width(), std::max(0, used.second - used.first));
        };
    }
    return decodePictureCovering(bytes, covers, area);
}

ReducedPicture decodePictureCovering(const QByteArray &bytes, const CoversUse &covers,
                                     const AreaUsed &area)
{
    ReducedPicture reduced;
    if (bytes.isEmpty()) {
        return reduced;
    }
    if (HeifDecoder::isHeif(QByteArrayView(bytes))) {
        reduced.picture = decodePicture(bytes);
    } else {
        Internal::raiseQtAllocationLimit();
        reduced.picture = Internal::readWithQt(bytes, &covers, &reduced, &area);
    }
    if (reduced.picture.isNull()) {
        return ReducedPicture();
    }
    if (reduced.denominator == 1) {
        reduced.fullSize = reduced.picture.size();
    }
    return reduced;
}

ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers)
{
    return loadCGImageCovering(path, covers, RowsUsed());
}

ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers,
                                   const RowsUsed &rows)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxPictureFileBytes);
    return bytes ? decodePictureCovering(*bytes, covers, rows) : ReducedPicture();
}

ReducedPicture loadCGImageCovering(const QString &path, const CoversUse &covers,
                                   const AreaUsed &area)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxPictureFileBytes);
    return bytes ? decodePictureCovering(*bytes, covers, area) : ReducedPicture();
}

QImage decodePicture(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return QImage();
    }
    Internal::raiseQtAllocationLimit();
    if (HeifDecoder::isHeif(QByteArrayView(bytes))) {
        QImage upright = HeifDecoder::decode(QByteArrayView(bytes), true, maxDecodedBytes);
        if (!upright.isNull()) {
            return upright;
        }
        // A file whose rotation, mirroring or crop cannot be applied arrives as stored.
        return HeifDecoder::decode(QByteArrayView(bytes), false, maxDecodedBytes);
    }
    // Qt's readers apply the orientation after decoding, so a file they cannot decode turned
    // upright cannot be decoded as stored either: one attempt.
    return Internal::readWithQt(bytes);
}

QImage loadCGImage(const QString &path)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxPictureFileBytes);
    return bytes ? decodePicture(*bytes) : QImage();
}

} // namespace Exporter
