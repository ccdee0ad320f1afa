#include "ImageLoader.h"

#include "HeifDecoder.h"
#include "PictureMemory.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace Exporter {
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
    return qint64(size.width()) * qint64(size.height()) * 4 <= maxDecodedBytes;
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
QImageIOHandler::Transformations chunkTransformation(const QString &path, const QByteArray &format)
{
    const bool png = format == "png";
    if (!png && format != "webp") {
        return QImageIOHandler::TransformationNone;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QImageIOHandler::TransformationNone;
    }
    const QByteArray bytes = file.read(exifSearchBytes);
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

// ---- Placing decoded rows into the upright picture.

// Copies `count` consecutive rows of the stored picture (32-bit pixels, starting at stored row
// y0) into the upright picture, turned as Qt's readers turn a picture: mirrored and flipped first,
// then a quarter turn clockwise.
class RowPlacer
{
public:
    RowPlacer(QImage &upright, int storedWidth, int storedHeight,
              QImageIOHandler::Transformations transformation)
        : m_bits(upright.bits())
        , m_bytesPerLine(upright.bytesPerLine())
        , m_width(storedWidth)
        , m_height(storedHeight)
        , m_mirror(transformation.testFlag(QImageIOHandler::TransformationMirror))
        , m_flip(transformation.testFlag(QImageIOHandler::TransformationFlip))
        , m_rotate(transformation.testFlag(QImageIOHandler::TransformationRotate90))
    {}

    // True when the stored rows can be decoded straight into the upright picture.
    bool isIdentity() const { return !m_mirror && !m_flip && !m_rotate; }
    uchar *row(int y) const { return m_bits + qsizetype(y) * m_bytesPerLine; }

    void place(const uchar *rows, qsizetype rowBytes, int y0, int count) const
    {
        if (!m_rotate) {
            for (int r = 0; r < count; ++r) {
                const auto *from = reinterpret_cast<const quint32 *>(rows + r * rowBytes);
                const int y = m_flip ? m_height - 1 - (y0 + r) : y0 + r;
                auto *to = reinterpret_cast<quint32 *>(row(y));
                if (m_mirror) {
                    for (int x = 0; x < m_width; ++x) {
                        to[m_width - 1 - x] = from[x];
                    }
                } else {
                    std::memcpy(to, from, size_t(m_width) * 4);
                }
            }
            return;
        }
        // Stored row y becomes upright column height − 1 − y (after the flip); stored column x
        // becomes upright row x (after the mirror). Each upright row receives `count` adjacent
        // pixels, so the writes stay local.
        int x = 0;
#if defined(__SSE2__)
        // Blocks of 4 × 4 pixels, transposed in registers.
        if (count % 4 == 0) {
            for (; x + 4 <= m_width; x += 4) {
                for (int r = 0; r < count; r += 4) {
                    placeBlock(rows + r * rowBytes, rowBytes, x, y0 + r);
                }
            }
        }
        _mm_sfence();
#endif
        for (; x < m_width; ++x) {
            auto *to = reinterpret_cast<quint32 *>(row(m_mirror ? m_width - 1 - x : x));
            for (int r = 0; r < count; ++r) {
                const int y = m_flip ? m_height - 1 - (y0 + r) : y0 + r;
                to[m_height - 1 - y] = reinterpret_cast<const quint32 *>(rows + r * rowBytes)[x];
            }
        }
    }

private:
#if defined(__SSE2__)
    // Four stored rows from y (at from, rowBytes apart), columns x to x + 3, turned a quarter.
    void placeBlock(const uchar *from, qsizetype rowBytes, int x, int y) const
    {
        __m128 r0 = _mm_castsi128_ps(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + qsizetype(x) * 4)));
        __m128 r1 = _mm_castsi128_ps(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + rowBytes + qsizetype(x) * 4)));
        __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(
            reinterpret_cast<const __m128i *>(from + 2 * rowBytes + qsizetype(x) * 4)));
        __m128 r3 = _mm_castsi128_ps(_mm_loadu_si128(
            reinterpret_cast<const __m128i *>(from + 3 * rowBytes + qsizetype(x) * 4)));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // now column k of the block holds rows y … y + 3
        const __m128 columns[4] = {r0, r1, r2, r3};
        // Without the flip the four rows land right to left, ending at column height − 1 − y.
        const int first = m_flip ? y : m_height - 4 - y;
        for (int k = 0; k < 4; ++k) {
            __m128i pixels = _mm_castps_si128(columns[k]);
            if (!m_flip) {
                pixels = _mm_shuffle_epi32(pixels, _MM_SHUFFLE(0, 1, 2, 3));
            }
            const int column = x + k;
            uchar *to = row(m_mirror ? m_width - 1 - column : column) + qsizetype(first) * 4;
            // Every upright row is written once, a block at a time: past the cache, so its lines
            // are not read in first.
            if ((reinterpret_cast<quintptr>(to) & 15) == 0) {
                _mm_stream_si128(reinterpret_cast<__m128i *>(to), pixels);
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(to), pixels);
            }
        }
    }
#endif

    uchar *m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
    bool m_mirror;
    bool m_flip;
    bool m_rotate;
};

// The size of the upright picture.
QSize uprightSize(int storedWidth, int storedHeight,
                  QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90)
               ? QSize(storedHeight, storedWidth)
               : QSize(storedWidth, storedHeight);
}

// Rows decoded at a time before they are placed; 16 keeps a quarter turn's writes in whole cache
// lines.
constexpr int rowBatch = 16;

// ---- JPEG through libjpeg-turbo, straight into the final format.
//
// Qt decodes a colour JPEG to 24-bit rows, widens them to 32 bits and turns the picture in a
// separate pass. Here libjpeg writes 32-bit pixels itself and the rows are placed upright as
// they arrive. The pixels are the same: the same library with the same settings (accurate
// integer DCT, smooth upsampling) decodes them.

#if defined(JCS_EXTENSIONS)
struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

// Decodes into *upright, which the caller owns (so nothing with a destructor lives in the frame
// that longjmp leaves). False for anything but a 3-component colour JPEG, or on any error.
bool decodeJpegInto(const uchar *data, qsizetype size,
                    QImageIOHandler::Transformations transformation, QImage *upright,
                    std::vector<uchar> *batch)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.output_message = jpegQuiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.num_components != 3 ||
        (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // 0xAARRGGBB in native byte order: ARGB32, opaque, so already premultiplied.
    info.out_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (info.output_components != 4 || !fitsMemoryBound(QSize(width, height))) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const QSize uprightPixels = uprightSize(width, height, transformation);
    *upright = PictureMemory::newPicture(uprightPixels.width(), uprightPixels.height());
    if (upright->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const RowPlacer placer(*upright, width, height, transformation);
    const qsizetype rowBytes = qsizetype(width) * 4;
    if (!placer.isIdentity()) {
        batch->resize(size_t(rowBytes) * rowBatch);
    }
    while (info.output_scanline < info.output_height) {
        const int y0 = int(info.output_scanline);
        const int count = std::min(rowBatch, height - y0);
        JSAMPROW rows[rowBatch];
        for (int r = 0; r < count; ++r) {
            rows[r] = placer.isIdentity() ? placer.row(y0 + r) : batch->data() + r * rowBytes;
        }
        int done = 0;
        while (done < count) {
            const JDIMENSION read =
                jpeg_read_scanlines(&info, rows + done, JDIMENSION(count - done));
            if (read == 0) {
                break;
            }
            done += int(read);
        }
        if (done == 0) {
            break; // libjpeg made up the missing rows of a truncated file; nothing more comes
        }
        if (!placer.isIdentity()) {
            placer.place(batch->data(), rowBytes, y0, done);
        }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
#endif

QImage decodeJpeg(const uchar *data, qsizetype size,
                  QImageIOHandler::Transformations transformation)
{
#if defined(JCS_EXTENSIONS)
    QImage upright;
    std::vector<uchar> batch;
    if (decodeJpegInto(data, size, transformation, &upright, &batch)) {
        return upright;
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
    Q_UNUSED(transformation);
#endif
    return QImage();
}

// ---- PNG of 8-bit RGB or RGBA through libdeflate.
//
// Qt inflates with zlib, which takes most of a large PNG's decoding time; libdeflate inflates
// the whole image at once several times faster. Only the plain case is handled here: 8 bits per
// channel, truecolour with or without alpha, not interlaced, no transparent colour key, every
// chunk's checksum right and the image data exactly complete. Anything else goes to Qt.

struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
};

quint32 pngCrc(const uchar *typeAndData, qsizetype length)
{
    return quint32(libdeflate_crc32(0, typeAndData, size_t(length)));
}

// Written without branches: on photos the choice is unpredictable, and mispredicted branches
// would cost more than the arithmetic.
inline uchar paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    const int bOrC = pb <= pc ? b : c;
    return uchar(pa <= std::min(pb, pc) ? a : bOrC);
}

// Reverses the row filter in place for the bytes [start, end) of a row whose bytes before start
// are already done; prior is the previous unfiltered row (null for the first). Below bpp there
// is no left neighbour, and without a prior row nothing lies above: both count as 0.
bool unfilter(int filter, uchar *row, const uchar *prior, qsizetype start, qsizetype end, int bpp)
{
    const qsizetype firstWithLeft = std::max<qsizetype>(start, bpp);
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = firstWithLeft; i < end; ++i) {
            row[i] = uchar(row[i] + row[i - bpp]);
        }
        return true;
    case 2:
        if (prior) {
            for (qsizetype i = start; i < end; ++i) {
                row[i] = uchar(row[i] + prior[i]);
            }
        }
        return true;
    case 3:
        for (qsizetype i = start; i < end; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = prior ? prior[i] : 0;
            row[i] = uchar(row[i] + ((left + up) >> 1));
        }
        return true;
    case 4:
        if (!prior) { // the left neighbour is the nearest of (left, 0, 0)
            return unfilter(1, row, prior, start, end, bpp);
        }
        for (qsizetype i = start; i < std::min<qsizetype>(end, bpp); ++i) {
            row[i] = uchar(row[i] + prior[i]); // the nearest of (0, up, 0)
        }
        for (qsizetype i = firstWithLeft; i < end; ++i) {
            row[i] = uchar(row[i] + paeth(row[i - bpp], prior[i], prior[i - bpp]));
        }
        return true;
    default:
        return false;
    }
}

// The rows of an inflated PNG unfiltered and converted into the picture, by as many threads as
// call run(). Each row follows the row above it, which another thread may still be working on,
// a chunk behind: a row's byte needs only bytes of the row above at or before its own column.
// Rows are taken in order, so the row a thread waits for is always being worked on.
class PngRows
{
public:
    PngRows(uchar *raw, qsizetype rowBytes, int width, int height, int channels,
            const RowPlacer &placer)
        : m_raw(raw)
        , m_rowBytes(rowBytes)
        , m_width(width)
        , m_height(height)
        , m_channels(channels)
        , m_placer(placer)
        , m_done(new std::atomic<qsizetype>[size_t(height)])
    {
        for (int y = 0; y < height; ++y) {
            m_done[y].store(0, std::memory_order_relaxed);
        }
    }

    void run()
    {
        std::vector<uchar> converted(m_placer.isIdentity() ? 0 : size_t(m_width) * 4);
        for (int y = m_next.fetch_add(1); y < m_height; y = m_next.fetch_add(1)) {
            if (!runRow(y, converted)) {
                m_failed.store(true);
                m_done[y].store(m_rowBytes, std::memory_order_release);
            }
        }
    }

    bool failed() const { return m_failed.load(); }

private:
    // Bytes of a row handled between two looks at the row above: whole pixels.
    qsizetype chunkBytes() const { return qsizetype(m_channels) * 1024; }

    bool runRow(int y, std::vector<uchar> &converted)
    {
        uchar *line = m_raw + qsizetype(y) * (m_rowBytes + 1);
        uchar *row = line + 1;
        const uchar *prior = y > 0 ? row - (m_rowBytes + 1) : nullptr;
        auto *to =
            reinterpret_cast<QRgb *>(m_placer.isIdentity() ? m_placer.row(y) : converted.data());
        for (qsizetype start = 0; start < m_rowBytes; start += chunkBytes()) {
            const qsizetype end = std::min(start + chunkBytes(), m_rowBytes);
            if (prior) {
                while (m_done[y - 1].load(std::memory_order_acquire) < end) {
                    if (m_failed.load(std::memory_order_relaxed)) {
                        return false;
                    }
                    std::this_thread::yield();
                }
            }
            if (!unfilter(line[0], row, prior, start, end, m_channels)) {
                return false;
            }
            const int firstPixel = int(start / m_channels);
            const int endPixel = int(end / m_channels);
            if (m_channels == 3) {
                for (int x = firstPixel; x < endPixel; ++x) {
                    const uchar *p = row + x * 3;
                    to[x] = qRgb(p[0], p[1], p[2]);
                }
            } else {
                for (int x = firstPixel; x < endPixel; ++x) {
                    const uchar *p = row + x * 4;
                    to[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
                }
            }
            m_done[y].store(end, std::memory_order_release);
        }
        if (!m_placer.isIdentity()) {
            m_placer.place(converted.data(), 0, y, 1);
        }
        return true;
    }

    uchar *const m_raw;
    const qsizetype m_rowBytes;
    const int m_width;
    const int m_height;
    const int m_channels;
    const RowPlacer &m_placer;
    std::unique_ptr<std::atomic<qsizetype>[]> m_done;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_failed{false};
};

// Helpers for PngRows: only threads of the global pool that are idle right now (so a decode on a
// busy pool, or inside one of its tasks, runs alone), and only for pictures large enough to gain.
constexpr int maxRowHelpers = 7;
constexpr qsizetype minPixelsPerRowHelper = qsizetype(1) << 20;

QImage decodePng(const uchar *data, qsizetype size, QImageIOHandler::Transformations transformation)
{
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 + 25 || std::memcmp(data, signature, 8) != 0) {
        return QImage();
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::pair<const uchar *, qsizetype>> idat;
    qsizetype compressed = 0;
    bool ended = false;
    bool afterData = false; // the IDAT chunks must follow one another
    for (qsizetype at = 8; at + 12 <= size && !ended;) {
        const qsizetype length = qFromBigEndian<quint32>(data + at);
        if (length > size - at - 12) {
            return QImage();
        }
        const uchar *type = data + at + 4;
        const uchar *body = type + 4;
        const bool critical = !(type[0] & 0x20);
        const bool first = at == 8;
        const bool isData = std::memcmp(type, "IDAT", 4) == 0;
        // libpng refuses a file whose critical chunk fails its checksum.
        if (critical && pngCrc(type, length + 4) != qFromBigEndian<quint32>(body + length)) {
            return QImage();
        }
        if (isData && afterData) {
            return QImage();
        }
        if (!isData && !idat.empty()) {
            afterData = true;
        }
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (!first || length != 13) {
                return QImage();
            }
            const quint32 w = qFromBigEndian<quint32>(body);
            const quint32 h = qFromBigEndian<quint32>(body + 4);
            // 8 bits, truecolour (2) or truecolour with alpha (6), standard methods, no interlace.
            if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff || body[8] != 8 ||
                (body[9] != 2 && body[9] != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0 ||
                !fitsMemoryBound(QSize(int(w), int(h)))) {
                return QImage();
            }
            width = int(w);
            height = int(h);
            channels = body[9] == 6 ? 4 : 3;
        } else if (first) {
            return QImage();
        } else if (isData) {
            idat.emplace_back(body, length);
            compressed += length;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if (std::memcmp(type, "tRNS", 4) == 0 ||
                   (critical && std::memcmp(type, "PLTE", 4) != 0)) {
            return QImage(); // a colour key, or a critical chunk this path does not know
        }
        at += length + 12;
    }
    if (!ended || idat.empty() || channels == 0) {
        return QImage();
    }

    // One zlib stream over all IDAT chunks.
    std::unique_ptr<PictureMemory::Buffer> joined;
    const uchar *stream = idat.front().first;
    if (idat.size() > 1) {
        joined = std::make_unique<PictureMemory::Buffer>(compressed);
        if (joined->isNull()) {
            return QImage();
        }
        uchar *to = joined->data();
        for (const auto &[chunk, length] : idat) {
            std::memcpy(to, chunk, size_t(length));
            to += length;
        }
        stream = joined->data();
    }
    const qsizetype rowBytes = qsizetype(width) * channels;
    const qsizetype filtered = (rowBytes + 1) * height;
    PictureMemory::Buffer raw(filtered);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    size_t produced = 0;
    if (raw.isNull() || !inflater ||
        libdeflate_zlib_decompress(inflater.get(), stream, size_t(compressed), raw.data(),
                                   size_t(filtered), &produced) != LIBDEFLATE_SUCCESS ||
        qsizetype(produced) != filtered) {
        return QImage();
    }
    joined.reset();

    const QSize upright = uprightSize(width, height, transformation);
    QImage picture = PictureMemory::newPicture(upright.width(), upright.height());
    if (picture.isNull()) {
        return QImage();
    }
    const RowPlacer placer(picture, width, height, transformation);
    PngRows rows(raw.data(), rowBytes, width, height, channels, placer);
    // A turned picture is placed a row at a time, which only pays on one thread.
    const qsizetype pixels = qsizetype(width) * height;
    const int wanted = placer.isIdentity()
                           ? int(std::min<qsizetype>(maxRowHelpers, pixels / minPixelsPerRowHelper))
                           : 0;
    QSemaphore finished;
    int helpers = 0;
    for (; helpers < std::min(wanted, QThread::idealThreadCount() - 1); ++helpers) {
        if (!QThreadPool::globalInstance()->tryStart([&rows, &finished] {
                rows.run();
                finished.release();
            })) {
            break;
        }
    }
    rows.run();
    finished.acquire(helpers);
    return rows.failed() ? QImage() : picture;
}

// The picture decoded by the paths above, or null when they do not handle the file.
QImage decodeDirectly(const QString &path, const QByteArray &format,
                      QImageIOHandler::Transformations transformation)
{
    if (format != "jpeg" && format != "png") {
        return QImage();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0) {
        return QImage();
    }
    const uchar *data = file.map(0, file.size());
    if (!data) {
        return QImage();
    }
    return format == "jpeg" ? decodeJpeg(data, file.size(), transformation)
                            : decodePng(data, file.size(), transformation);
}

QImage readWithQt(const QString &path, bool applyOrientation)
{
    QImageReader reader(path);
    reader.setAutoTransform(applyOrientation);
    if (!reader.canRead() || !fitsMemoryBound(reader.size())) {
        return QImage();
    }
    // Asked before reading: once the file has been read the reader no longer names its format.
    const QByteArray format = reader.format();
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone;
    if (applyOrientation) {
        transformation = reader.transformation();
        if (transformation == QImageIOHandler::TransformationNone) {
            transformation = chunkTransformation(path, format);
        }
    }
    QImage direct = decodeDirectly(path, format, transformation);
    if (!direct.isNull()) {
        return direct;
    }
    QImage picture = reader.read();
    if (applyOrientation && !picture.isNull() &&
        reader.transformation() == QImageIOHandler::TransformationNone) {
        picture = transformed(std::move(picture), chunkTransformation(path, format));
    }
    return premultiplied(std::move(picture));
}

QImage decode(const QString &path, bool applyOrientation)
{
    if (HeifDecoder::isHeif(path)) {
        return HeifDecoder::decode(path, applyOrientation, maxDecodedBytes);
    }
    return readWithQt(path, applyOrientation);
}

} // namespace Internal

QImage loadCGImage(const QString &path)
{
    // Only regular files: a FIFO or a device would block the decoder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return QImage();
    }
    Internal::raiseQtAllocationLimit();
    QImage upright = Internal::decode(path, true);
    if (!upright.isNull()) {
        return upright;
    }
    return Internal::decode(path, false);
}

} // namespace Exporter
