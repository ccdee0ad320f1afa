#include "PngDecoder.h"

#include "PictureMemory.h"
#include "RowPlacer.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace PngDecoder {
namespace {

// Qt inflates with zlib, which takes most of a large PNG's decoding time; libdeflate inflates
// the whole image at once several times faster. Only the plain case is decoded here; anything
// else goes to Qt once its layout has been found sound.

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
    // Translucent pixels are premultiplied unless premultiply is false.
    PngRows(uchar *raw, qsizetype rowBytes, int width, int height, int channels, bool premultiply,
            const RowPlacer &placer)
        : m_raw(raw)
        , m_rowBytes(rowBytes)
        , m_width(width)
        , m_height(height)
        , m_channels(channels)
        , m_premultiply(premultiply)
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
            } else if (m_premultiply) {
                for (int x = firstPixel; x < endPixel; ++x) {
                    const uchar *p = row + x * 4;
                    to[x] = qPremultiply(qRgba(p[0], p[1], p[2], p[3]));
                }
            } else {
                for (int x = firstPixel; x < endPixel; ++x) {
                    const uchar *p = row + x * 4;
                    to[x] = qRgba(p[0], p[1], p[2], p[3]);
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
    const bool m_premultiply;
    const RowPlacer &m_placer;
    std::unique_ptr<std::atomic<qsizetype>[]> m_done;
    std::atomic<int> m_next{0};
    std::atomic<bool> m_failed{false};
};

// Helpers for PngRows: only threads of the global pool that are idle right now (so a decode on a
// busy pool, or inside one of its tasks, runs alone), and only for pictures large enough to gain.
constexpr int maxRowHelpers = 7;
constexpr qsizetype minPixelsPerRowHelper = qsizetype(1) << 20;

// What the chunks of a PNG file say, read without trusting any length before it is checked
// against the data.
struct Layout
{
    bool sound = false; // libpng would not refuse the file for its layout
    bool plain = false; // of the kind decoded here
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::pair<const uchar *, qsizetype>> idat;
    qsizetype compressed = 0;
    const uchar *iccp = nullptr; // the body of the first iCCP chunk
    qsizetype iccpLength = 0;
};

// The largest colour profile inflated; matrix-and-curve profiles take a few kilobytes.
constexpr size_t maxProfileBytes = size_t(4) << 20;

// The profile of an iCCP chunk body (a name of 1 to 79 bytes, its terminating zero, the
// compression method 0, then a zlib stream); empty when the chunk is damaged.
QByteArray inflatedProfile(const uchar *body, qsizetype length)
{
    const auto *nameEnd = static_cast<const uchar *>(std::memchr(body, 0, size_t(length)));
    if (!nameEnd || nameEnd == body || nameEnd - body > 79 || length - (nameEnd - body) < 2 ||
        nameEnd[1] != 0) {
        return QByteArray();
    }
    const uchar *stream = nameEnd + 2;
    const size_t streamLength = size_t(length - (stream - body));
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) {
        return QByteArray();
    }
    for (size_t room = size_t(64) << 10; room <= maxProfileBytes; room *= 2) {
        QByteArray profile(qsizetype(room), Qt::Uninitialized);
        size_t produced = 0;
        const libdeflate_result inflated = libdeflate_zlib_decompress(
            inflater.get(), stream, streamLength, profile.data(), room, &produced);
        if (inflated == LIBDEFLATE_SUCCESS) {
            profile.truncate(qsizetype(produced));
            return profile;
        }
        if (inflated != LIBDEFLATE_INSUFFICIENT_SPACE) {
            break;
        }
    }
    return QByteArray();
}

// Bit depths PNG allows for each colour type.
bool validDepth(int colourType, int depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool isType(const uchar *type, const char *name)
{
    return std::memcmp(type, name, 4) == 0;
}

Layout readLayout(const uchar *data, qsizetype size, qint64 maxPixels)
{
    Layout layout;
    if (size < 8 + 25 || !isPng(QByteArrayView(data, size))) {
        return layout;
    }
    bool plain = true;
    bool ended = false;
    bool palette = false;
    int colourType = 0;
    bool afterData = false; // the IDAT chunks must follow one another
    for (qsizetype at = 8; !ended;) {
        if (size - at < 12) {
            return layout; // the file ends inside a chunk, or before IEND
        }
        const quint32 claimed = qFromBigEndian<quint32>(data + at);
        if (claimed > 0x7fffffffu || qint64(claimed) > size - at - 12) {
            return layout; // longer than the rest of the file, or than any PNG chunk
        }
        const qsizetype length = qsizetype(claimed);
        const uchar *type = data + at + 4;
        const uchar *body = type + 4;
        const bool critical = !(type[0] & 0x20);
        const bool first = at == 8;
        const bool isData = isType(type, "IDAT");
        // libpng refuses a file whose critical chunk fails its checksum.
        if (critical && pngCrc(type, length + 4) != qFromBigEndian<quint32>(body + length)) {
            return layout;
        }
        if (first != isType(type, "IHDR")) {
            return layout;
        }
        if (isData && afterData) {
            plain = false;
        }
        if (!isData && !layout.idat.empty()) {
            afterData = true;
        }
        if (first) {
            if (length != 13) {
                return layout;
            }
            const quint32 w = qFromBigEndian<quint32>(body);
            const quint32 h = qFromBigEndian<quint32>(body + 4);
            const int depth = body[8];
            colourType = body[9];
            if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu ||
                !validDepth(colourType, depth) || body[10] != 0 || body[11] != 0 || body[12] > 1 ||
                qint64(w) > maxPixels / qint64(h)) {
                return layout;
            }
            // 8 bits, truecolour (2) or truecolour with alpha (6), not interlaced.
            plain = plain && depth == 8 && (colourType == 2 || colourType == 6) && body[12] == 0;
            layout.width = int(w);
            layout.height = int(h);
            layout.channels = colourType == 6 ? 4 : 3;
        } else if (isData) {
            if (colourType == 3 && !palette) {
                return layout;
            }
            layout.idat.emplace_back(body, length);
            layout.compressed += length;
        } else if (isType(type, "IEND")) {
            ended = true;
        } else if (isType(type, "PLTE")) {
            palette = true;
        } else if (isType(type, "tRNS")) {
            plain = false; // a colour key
        } else if (isType(type, "iCCP") && !layout.iccp) {
            layout.iccp = body;
            layout.iccpLength = length;
        } else if (critical) {
            return layout; // a critical chunk libpng does not know
        }
        at += length + 12;
    }
    layout.sound = !layout.idat.empty();
    layout.plain = layout.sound && plain;
    return layout;
}

} // namespace

bool isPng(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

DirectDecode decode(QByteArrayView bytes, QImageIOHandler::Transformations transformation,
                    qint64 maxPixels)
{
    const Layout layout =
        readLayout(reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), maxPixels);
    if (!layout.sound) {
        return DirectDecode::unreadable();
    }
    const QByteArray profile =
        layout.iccp ? inflatedProfile(layout.iccp, layout.iccpLength) : QByteArray();
    if (!layout.plain) {
        DirectDecode leftToQt = DirectDecode::notHandled();
        leftToQt.iccProfile = profile;
        return leftToQt;
    }
    const int width = layout.width;
    const int height = layout.height;
    const int channels = layout.channels;

    // One zlib stream over all IDAT chunks.
    std::unique_ptr<PictureMemory::Buffer> joined;
    const uchar *stream = layout.idat.front().first;
    if (layout.idat.size() > 1) {
        joined = std::make_unique<PictureMemory::Buffer>(layout.compressed);
        if (joined->isNull()) {
            return DirectDecode::unreadable();
        }
        uchar *to = joined->data();
        for (const auto &[chunk, length] : layout.idat) {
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
    if (raw.isNull() || !inflater) {
        return DirectDecode::unreadable();
    }
    const libdeflate_result inflated = libdeflate_zlib_decompress(
        inflater.get(), stream, size_t(layout.compressed), raw.data(), size_t(filtered), &produced);
    if (inflated == LIBDEFLATE_INSUFFICIENT_SPACE) {
        // More data than the picture needs: libpng warns and decodes it.
        return DirectDecode::notHandled();
    }
    if (inflated != LIBDEFLATE_SUCCESS || qsizetype(produced) != filtered) {
        return DirectDecode::unreadable(); // damaged, or the image data ends early
    }
    joined.reset();

    const QSize upright = uprightSize(width, height, transformation);
    QImage picture = PictureMemory::newPicture(upright.width(), upright.height());
    if (picture.isNull()) {
        return DirectDecode::unreadable();
    }
    // A translucent picture with a colour profile is handed over with straight alpha: its
    // colours are converted before they are premultiplied, which would cost dark, translucent
    // pixels their precision.
    const bool straight = channels == 4 && !profile.isEmpty();
    if (straight) {
        picture.reinterpretAsFormat(QImage::Format_ARGB32);
    }
    const RowPlacer placer(picture, width, height, transformation);
    PngRows rows(raw.data(), rowBytes, width, height, channels, !straight, placer);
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
    if (rows.failed()) {
        return DirectDecode::unreadable();
    }
    DirectDecode result = DirectDecode::decoded(std::move(picture));
    result.iccProfile = profile;
    return result;
}

} // namespace PngDecoder
