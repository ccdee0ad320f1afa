#include "PngWriter.h"

#include "export/ExportError.h"
#include "export/PictureMemory.h"
#include "platform/FileOps.h"

#include <QFileInfo>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace Exporter {
namespace Internal {

struct CompressorDeleter
{
    void operator()(libdeflate_compressor *compressor) const
    {
        libdeflate_free_compressor(compressor);
    }
};

// Every row uses the "Up" filter (the difference to the row above): on photos it compresses
// about as well as Paeth or the adaptive choice, flat artwork leaves zero residuals under it as
// well, and it costs one subtraction per byte. The compressor is libdeflate, which at the same
// level is two to three times as fast as zlib and makes smaller files (bench/export).
constexpr uchar upFilter = 2;

// Rows converted to straight alpha at a time.
constexpr int rowStrip = 32;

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

} // namespace Internal

std::optional<QByteArray> encodePNG(const QImage &picture, int compressionLevel)
{
    using namespace Internal;
    if (picture.isNull()) {
        return std::nullopt;
    }
    // Pictures with a colour table are widened first, so each strip below keeps its colours.
    const QImage source = picture.colorCount() > 0 || picture.depth() < 8
                              ? picture.convertToFormat(QImage::Format_ARGB32)
                              : picture;
    const qsizetype width = source.width();
    const qsizetype height = source.height();
    const qsizetype rowBytes = width * 4;
    const qsizetype filteredBytes = (rowBytes + 1) * height;

    // The filtered image data: per row a filter byte, then the row's differences to the row
    // above in straight RGBA (the first row has none above it and is stored as it is). Qt
    // un-premultiplies a strip of rows at a time, so no full-size copy is made.
    PictureMemory::Buffer filtered(filteredBytes);
    if (filtered.isNull()) {
        return std::nullopt;
    }
    QByteArray above(rowBytes, '\0');
    for (qsizetype y0 = 0; y0 < height; y0 += rowStrip) {
        const int rows = int(std::min<qsizetype>(rowStrip, height - y0));
        const QImage strip =
            picture.copy(0, int(y0), int(width), rows).convertToFormat(QImage::Format_RGBA8888);
        if (strip.isNull()) {
            return std::nullopt;
        }
        for (int r = 0; r < rows; ++r) {
            const qsizetype y = y0 + r;
            uchar *to = filtered.data() + y * (rowBytes + 1);
            const uchar *row = strip.constScanLine(r);
            const auto *prior = reinterpret_cast<const uchar *>(above.constData());
            to[0] = upFilter;
            ++to;
            if (y == 0) {
                std::memcpy(to, row, size_t(rowBytes));
            } else {
                for (qsizetype i = 0; i < rowBytes; ++i) {
                    to[i] = uchar(row[i] - prior[i]);
                }
            }
            std::memcpy(above.data(), row, size_t(rowBytes));
        }
    }

    const std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(std::clamp(compressionLevel, 0, 12)));
    if (!compressor) {
        return std::nullopt;
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), size_t(filteredBytes));
    constexpr qsizetype signatureBytes = 8;
    constexpr qsizetype headerChunkBytes = 12 + 13;
    constexpr qsizetype emptyChunkBytes = 12;
    QByteArray png(signatureBytes + headerChunkBytes + emptyChunkBytes + qsizetype(bound) +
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

    chunk = at;
    std::memcpy(chunk + 4, "IDAT", 4);
    const size_t compressed = libdeflate_zlib_compress(compressor.get(), filtered.data(),
                                                       size_t(filteredBytes), chunk + 8, bound);
    if (compressed == 0 || compressed > 0x7fffffff) {
        return std::nullopt;
    }
    at = closeChunk(chunk, compressed);

    chunk = at;
    std::memcpy(chunk + 4, "IEND", 4);
    at = closeChunk(chunk, 0);
    png.truncate(qsizetype(at - reinterpret_cast<uchar *>(png.data())));
    return png;
}

void writePNG(const QImage &picture, const QString &path)
{
    const std::optional<QByteArray> bytes = encodePNG(picture);
    if (!bytes || !FileOps::writeAtomically(path, *bytes).isEmpty()) {
        throw ExportError::writeFailed(QFileInfo(path).fileName());
    }
}

} // namespace Exporter
