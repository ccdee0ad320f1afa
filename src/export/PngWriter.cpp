#include "PngWriter.h"

#include "export/ExportError.h"
#include "export/PictureMemory.h"
#include "platform/FileOps.h"
#include "platform/WorkerPool.h"

#include <QFileInfo>
#include <QtEndian>

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace Exporter {
namespace Internal {

// Every row uses the "Up" filter (the difference to the row above): on photos it compresses
// about as well as Paeth or the adaptive choice, flat artwork leaves zero residuals under it as
// well, and it costs one subtraction per byte.
constexpr uchar upFilter = 2;

// Rows converted to straight alpha at a time.
constexpr int rowStrip = 32;

// The compressor is ISA-L's igzip: on a filtered background.png (3.55 MB) its level 1 takes
// 8.2 ms for 874 KB where libdeflate's level 1 takes 14.6 ms for 811 KB, and on a region tile
// 0.52 ms for 60 KB against 1.07 ms for 57 KB. Large pictures are split into bands of whole rows,
// each filtered and compressed on its own thread into deflate blocks that end byte-aligned and
// refer to nothing before them, so the bands simply follow one another in the stream. igzip
// begins new Huffman tables every 64 K symbols or so anyway, and bands of minimumBandBytes or
// more lose next to nothing: background.png came out within 0.1 % of one stream's size in bands
// of 128 KB to 1 MB of filtered data. With at most maximumBands the background's bands keep
// 8 cores busy, and a region tile stays whole. igzip takes at most 4 GB at a time, which
// maximumBandBytes keeps well clear of.
constexpr qsizetype minimumBandBytes = qsizetype(256) << 10;
constexpr qsizetype maximumBands = 8;
constexpr qsizetype maximumBandBytes = qsizetype(1) << 30;

constexpr int lowestLevel = ISAL_DEF_MIN_LEVEL;
constexpr int highestLevel = ISAL_DEF_MAX_LEVEL;

// The working memory igzip wants for each level.
constexpr uint32_t levelBufferBytes[] = {ISAL_DEF_LVL0_DEFAULT, ISAL_DEF_LVL1_DEFAULT,
                                         ISAL_DEF_LVL2_DEFAULT, ISAL_DEF_LVL3_DEFAULT};

struct BandLayout
{
    qsizetype rowsPerBand = 0;
    int count = 0;
};

BandLayout bandLayout(qsizetype width, qsizetype height)
{
    if (width <= 0 || height <= 0) {
        return {};
    }
    const qsizetype filteredBytes = (width * 4 + 1) * height;
    qsizetype bands = std::clamp<qsizetype>(filteredBytes / minimumBandBytes, 1, maximumBands);
    bands = std::max(bands, (filteredBytes + maximumBandBytes - 1) / maximumBandBytes);
    bands = std::min(bands, height);
    const qsizetype rowsPerBand = (height + bands - 1) / bands;
    return {rowsPerBand, int((height + rowsPerBand - 1) / rowsPerBand)};
}

// The most raw deflate data igzip writes for bytes of input: when its blocks would come out
// larger it stores the input instead, in stored blocks of at most 65535 bytes with 5 bytes of
// header each.
size_t deflateBound(size_t bytes)
{
    return bytes + (bytes / 65535 + 1) * 5;
}

// The Adler-32 of two pieces of data one after the other, from the checksum of each and the
// length of the second: the byte sums add up (less the 1 both start from), and every byte of the
// first piece counts once more into the running sum for each byte of the second.
quint32 combinedAdler32(quint32 first, quint32 second, quint64 secondLength)
{
    constexpr quint64 modulus = 65521;
    const quint64 firstSum = first & 0xffff;
    const quint64 secondSum = second & 0xffff;
    const quint64 sum = (firstSum + secondSum + modulus - 1) % modulus;
    const quint64 runningSum =
        ((first >> 16) + (second >> 16) + (secondLength % modulus) * firstSum + modulus -
         secondLength % modulus) %
        modulus;
    return quint32(sum | (runningSum << 16));
}

// One band of rows and what became of it.
struct Band
{
    qsizetype firstRow = 0;
    qsizetype rows = 0;
    uchar *filtered = nullptr; // its part of the filtered image data
    uchar *out = nullptr;      // room for its deflate data
    size_t room = 0;
    size_t written = 0;
    quint32 adler32 = 1;
    bool done = false;
};

// Converts rows [first, first + rows) of source to straight RGBA and writes them Up-filtered
// to to: per row the filter byte, then the differences to the row above (none above the first
// row of the picture). Qt un-premultiplies a strip of rows at a time, so no full-size copy is
// made. False when memory runs out.
bool filterRows(const QImage &source, qsizetype first, qsizetype rows, uchar *to)
{
    const int width = source.width();
    const qsizetype rowBytes = qsizetype(width) * 4;
    PictureMemory::Buffer above(rowBytes);
    if (above.isNull()) {
        return false;
    }
    if (first > 0) {
        const QImage row =
            source.copy(0, int(first - 1), width, 1).convertToFormat(QImage::Format_RGBA8888);
        if (row.isNull()) {
            return false;
        }
        std::memcpy(above.data(), row.constScanLine(0), size_t(rowBytes));
    }
    for (qsizetype y0 = first; y0 < first + rows; y0 += rowStrip) {
        const int count = int(std::min<qsizetype>(rowStrip, first + rows - y0));
        const QImage strip =
            source.copy(0, int(y0), width, count).convertToFormat(QImage::Format_RGBA8888);
        if (strip.isNull()) {
            return false;
        }
        for (int r = 0; r < count; ++r) {
            const uchar *row = strip.constScanLine(r);
            const uchar *prior = r > 0 ? strip.constScanLine(r - 1) : above.data();
            to[0] = upFilter;
            ++to;
            for (qsizetype i = 0; i < rowBytes; ++i) {
                to[i] = uchar(row[i] - prior[i]);
            }
            to += rowBytes;
        }
        std::memcpy(above.data(), strip.constScanLine(count - 1), size_t(rowBytes));
    }
    return true;
}

// Compresses the band's filtered bytes as raw deflate: the last band ends the stream, the others
// end with a full flush, byte-aligned and with no history the next band could refer to.
bool deflateBand(Band &band, qsizetype rowBytes, int level, bool last)
{
    const size_t bytes = size_t(band.rows * (rowBytes + 1));
    const std::unique_ptr<isal_zstream> stream(new (std::nothrow) isal_zstream());
    const std::unique_ptr<uint8_t[]> levelBuffer(new (std::nothrow)
                                                     uint8_t[levelBufferBytes[level] + 1]);
    if (!stream || !levelBuffer) {
        return false;
    }
    isal_deflate_stateless_init(stream.get());
    stream->level = uint32_t(level);
    stream->level_buf = level > 0 ? levelBuffer.get() : nullptr;
    stream->level_buf_size = level > 0 ? levelBufferBytes[level] : 0;
    stream->gzip_flag = IGZIP_DEFLATE;
    stream->flush = last ? NO_FLUSH : FULL_FLUSH;
    stream->end_of_stream = last ? 1 : 0;
    stream->next_in = band.filtered;
    stream->avail_in = uint32_t(bytes);
    stream->next_out = band.out;
    stream->avail_out = uint32_t(band.room);
    if (isal_deflate_stateless(stream.get()) != COMP_OK || stream->avail_in != 0) {
        return false;
    }
    band.written = stream->total_out;
    band.adler32 = isal_adler32(1, band.filtered, bytes);
    return true;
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

} // namespace Internal

int pngBandCount(int width, int height)
{
    return Internal::bandLayout(width, height).count;
}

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
    const BandLayout layout = bandLayout(width, height);
    if (layout.count == 0 ||
        layout.rowsPerBand * (rowBytes + 1) > qsizetype(std::numeric_limits<uint32_t>::max() / 2)) {
        return std::nullopt;
    }
    const int level = std::clamp(compressionLevel, lowestLevel, highestLevel);

    // The filtered image data: per row a filter byte, then the row's differences to the row
    // above in straight RGBA.
    PictureMemory::Buffer filtered(filteredBytes);
    if (filtered.isNull()) {
        return std::nullopt;
    }

    constexpr qsizetype signatureBytes = 8;
    constexpr qsizetype headerChunkBytes = 12 + 13;
    constexpr qsizetype emptyChunkBytes = 12;
    constexpr qsizetype zlibHeaderBytes = 2;
    constexpr qsizetype zlibTrailerBytes = 4;
    std::vector<Band> bands(size_t(layout.count));
    qsizetype room = 0;
    for (int i = 0; i < layout.count; ++i) {
        Band &band = bands[size_t(i)];
        band.firstRow = qsizetype(i) * layout.rowsPerBand;
        band.rows = std::min(layout.rowsPerBand, height - band.firstRow);
        band.filtered = filtered.data() + band.firstRow * (rowBytes + 1);
        band.room = deflateBound(size_t(band.rows * (rowBytes + 1)));
        room += qsizetype(band.room);
    }
    QByteArray png(signatureBytes + headerChunkBytes + emptyChunkBytes + zlibHeaderBytes + room +
                       zlibTrailerBytes + emptyChunkBytes,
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

    // One IDAT chunk: the zlib header (deflate with a 32 KB window, fastest), the bands' deflate
    // data in order, the Adler-32 of all filtered data. Each band first writes into room of its
    // own, and is then moved up behind the one before it.
    chunk = at;
    std::memcpy(chunk + 4, "IDAT", 4);
    uchar *stream = chunk + 8;
    stream[0] = 0x78;
    stream[1] = 0x01;
    uchar *bandRoom = stream + zlibHeaderBytes;
    for (Band &band : bands) {
        band.out = bandRoom;
        bandRoom += band.room;
    }
    WorkerPool::runAcrossIdleThreads(layout.count, [&](int index) {
        Band &band = bands[size_t(index)];
        band.done = filterRows(source, band.firstRow, band.rows, band.filtered) &&
                    deflateBand(band, rowBytes, level, index == layout.count - 1);
    });
    at = stream + zlibHeaderBytes;
    quint32 adler32 = 1;
    for (const Band &band : bands) {
        if (!band.done) {
            return std::nullopt;
        }
        std::memmove(at, band.out, band.written);
        at += band.written;
        adler32 = combinedAdler32(adler32, band.adler32, quint64(band.rows * (rowBytes + 1)));
    }
    appendBigEndian32(at, adler32);
    const size_t dataLength = size_t(at - stream);
    if (dataLength > 0x7fffffff) {
        return std::nullopt;
    }
    at = closeChunk(chunk, dataLength);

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
