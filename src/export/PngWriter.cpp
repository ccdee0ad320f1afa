#include "PngWriter.h"

#include "export/ExportError.h"
#include "export/PictureDeflate.h"
#include "export/PictureMemory.h"
#include "platform/FileOps.h"
#include "platform/WorkerPool.h"

#include <QFileInfo>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Exporter {
namespace Internal {

// Every row uses the "Up" filter (the difference to the row above): on photos it compresses
// about as well as Paeth or the adaptive choice, flat artwork leaves runs of zeros under it,
// which the coder turns into copies, and it costs one subtraction per byte.
constexpr uchar upFilter = 2;

// Filtered bytes per band at most: a tile is one band, the background about fourteen.
constexpr qsizetype bandBytes = qsizetype(1) << 18;

struct BandLayout
{
    int count = 1;
    int rows = 1;
};

BandLayout bandLayout(qsizetype width, qsizetype height)
{
    const qsizetype filteredRow = width * 4 + 1;
    const qsizetype rows =
        std::clamp<qsizetype>(bandBytes / filteredRow, 1, std::max<qsizetype>(height, 1));
    return {int((height + rows - 1) / rows), int(rows)};
}

void appendBigEndian32(uchar *&at, quint32 value)
{
    qToBigEndian(value, at);
    at += 4;
}

// Finishes the chunk whose length field starts at chunk, with dataLength bytes of data after
// its type: fills in the length and appends the CRC of type and data. Returns the end.
uchar *closeChunk(uchar *chunk, size_t dataLength)
{
    qToBigEndian(quint32(dataLength), chunk);
    uchar *end = chunk + 8 + dataLength;
    qToBigEndian(quint32(libdeflate_crc32(0, chunk + 4, dataLength + 4)), end);
    return end + 4;
}

// Row y of source in straight RGBA, into to. Opaque rows of 32-bit pixels have their bytes
// reordered here; any other row goes through Qt's conversion, which un-premultiplies.
bool straightRow(const QImage &source, int y, uchar *to)
{
    const int width = source.width();
    const QImage::Format format = source.format();
    if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_ARGB32 ||
        format == QImage::Format_RGB32) {
        const auto *pixel = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        const quint32 opaque = format == QImage::Format_RGB32 ? 0xff000000u : 0;
        quint32 alphaOfAll = 0xff000000u;
        for (int x = 0; x < width; ++x) {
            // 0xAARRGGBB as the bytes R, G, B, A.
            const quint32 argb = pixel[x] | opaque;
            alphaOfAll &= argb;
            qToBigEndian(argb << 8 | argb >> 24, to + 4 * x);
        }
        if (format != QImage::Format_ARGB32_Premultiplied || alphaOfAll == 0xff000000u) {
            return true;
        }
    }
    const QImage row = QImage(source.constScanLine(y), width, 1, source.bytesPerLine(), format)
                           .convertToFormat(QImage::Format_RGBA8888);
    if (row.isNull()) {
        return false;
    }
    std::memcpy(to, row.constScanLine(0), size_t(width) * 4);
    return true;
}

// Rows first … last − 1 of source filtered into to: per row a filter byte, then the row's
// differences to the row above in straight RGBA (the first row has none above it and is stored
// as it is). Each row is made straight once, into one of two rows that take turns, so no copy of
// the picture is made. False when a row cannot be converted.
bool filterRows(const QImage &source, int first, int last, uchar *to)
{
    const qsizetype rowBytes = qsizetype(source.width()) * 4;
    std::vector<uchar> above(static_cast<size_t>(rowBytes));
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    if (first > 0 && !straightRow(source, first - 1, above.data())) {
        return false;
    }
    for (int y = first; y < last; ++y) {
        if (!straightRow(source, y, row.data())) {
            return false;
        }
        *to++ = upFilter;
        if (y == 0) {
            std::memcpy(to, row.data(), size_t(rowBytes));
        } else {
            for (qsizetype i = 0; i < rowBytes; ++i) {
                to[i] = uchar(row[size_t(i)] - above[size_t(i)]);
            }
        }
        to += rowBytes;
        row.swap(above);
    }
    return true;
}

} // namespace Internal

int pngBandCount(int width, int height)
{
    return Internal::bandLayout(width, height).count;
}

std::optional<QByteArray> encodePNG(const QImage &picture)
{
    using namespace Internal;
    if (picture.isNull()) {
        return std::nullopt;
    }
    // Pictures with a colour table are widened first: a row on its own would lose its colours.
    const QImage source = picture.colorCount() > 0 || picture.depth() < 8
                              ? picture.convertToFormat(QImage::Format_ARGB32)
                              : picture;
    if (source.isNull()) {
        return std::nullopt;
    }
    const qsizetype width = source.width();
    const qsizetype height = source.height();
    const qsizetype filteredRow = width * 4 + 1;
    PictureMemory::Buffer filtered(filteredRow * height);
    if (filtered.isNull()) {
        return std::nullopt;
    }

    // Each band is filtered and coded on its own, the last one ending the deflate stream; the
    // others end on a byte boundary, so the bands follow one another as they are.
    const BandLayout layout = bandLayout(width, height);
    struct Band
    {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
        bool failed = false;
    };
    std::vector<Band> bands(size_t(layout.count));
    WorkerPool::runAcrossIdleThreads(layout.count, [&](int index) {
        Band &band = bands[size_t(index)];
        const int first = index * layout.rows;
        const int last = int(std::min<qsizetype>(height, qsizetype(first) + layout.rows));
        uchar *rows = filtered.data() + first * filteredRow;
        if (!filterRows(source, first, last, rows)) {
            band.failed = true;
            return;
        }
        const size_t bytes = size_t(last - first) * size_t(filteredRow);
        band.bytes = std::make_unique_for_overwrite<uint8_t[]>(PictureDeflate::bound(bytes));
        band.size =
            PictureDeflate::compress(rows, bytes, index == layout.count - 1, band.bytes.get());
    });
    size_t compressed = 2 + 4;
    for (const Band &band : bands) {
        if (band.failed) {
            return std::nullopt;
        }
        compressed += band.size;
    }
    if (compressed > 0x7fffffff) {
        return std::nullopt;
    }

    constexpr qsizetype signatureBytes = 8;
    constexpr qsizetype headerChunkBytes = 12 + 13;
    constexpr qsizetype emptyChunkBytes = 12;
    QByteArray png(signatureBytes + headerChunkBytes + emptyChunkBytes + qsizetype(compressed) +
                       emptyChunkBytes,
                   Qt::Uninitialized);
    auto *at = reinterpret_cast<uchar *>(png.data());
    std::memcpy(at, "\x89PNG\r\n\x1a\n", 8);
    at += 8;

    uchar *chunk = at;
    std::memcpy(chunk + 4, "IHDR", 4);
    at = chunk + 8;
    appendBigEndian32(at, quint32(width));
    appendBigEndian32(at, quint32(height));
    // 8 bits per channel, truecolour with alpha, deflate, adaptive filtering, no interlace.
    const uchar header[5] = {8, 6, 0, 0, 0};
    std::memcpy(at, header, 5);
    at = closeChunk(chunk, 13);

    // The zlib stream: deflate with a 32 KB window at the fastest level, the bands' blocks and
    // the Adler-32 of the filtered data.
    chunk = at;
    std::memcpy(chunk + 4, "IDAT", 4);
    at = chunk + 8;
    *at++ = 0x78;
    *at++ = 0x01;
    for (const Band &band : bands) {
        std::memcpy(at, band.bytes.get(), band.size);
        at += band.size;
    }
    appendBigEndian32(
        at, quint32(libdeflate_adler32(1, filtered.data(), size_t(filteredRow * height))));
    at = closeChunk(chunk, compressed);

    chunk = at;
    std::memcpy(chunk + 4, "IEND", 4);
    at = closeChunk(chunk, 0);
    return png;
}

void writePNG(const QImage &picture, const QString &path)
{
    writeEncodedPNG(encodePNG(picture), path);
}

void writeEncodedPNG(const std::optional<QByteArray> &png, const QString &path)
{
    if (!png || !FileOps::writeAtomically(path, *png).isEmpty()) {
        throw ExportError::writeFailed(QFileInfo(path).fileName());
    }
}

} // namespace Exporter
