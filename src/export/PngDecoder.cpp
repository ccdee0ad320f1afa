#include "PngDecoder.h"

#include "PictureMemory.h"
#include "RowPlacer.h"

#include "platform/WorkerPool.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtEndian>

#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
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

// Helpers for PngRows: only threads of the shared pool that are idle right now (so a decode on a
// busy pool, or inside one of its tasks, runs alone), and only for pictures large enough to gain.
constexpr int maxRowHelpers = 7;
constexpr qsizetype minPixelsPerRowHelper = qsizetype(1) << 20;
// A tile's bytes, and the spans of a row at most: enough tiles side by side for every helper.
constexpr qsizetype tileBytes = qsizetype(64) << 10;
constexpr int maxSpans = maxRowHelpers + 1;
constexpr qsizetype minSpanPixels = 512;

// The rows of an inflated PNG unfiltered and converted into the picture, in tiles: a band of rows
// by a span of whole pixels. A row's byte needs only bytes of the row above at or before its own
// column, so a tile is ready once the tile above it and the one to its left are done, and the
// tiles along a diagonal are decoded side by side. The calling thread works through the ready
// tiles; helpers from the shared pool join in while more tiles are ready than threads take them
// and leave as soon as none is. Only the calling thread ever waits (for a tile a helper is
// decoding), so a full pool slows a decode down but never stops it.
class PngRows : public std::enable_shared_from_this<PngRows>
{
public:
    // Translucent pixels are premultiplied unless premultiply is false. Without helpers the
    // picture is one tile.
    PngRows(uchar *raw, qsizetype rowBytes, int width, int height, int channels, bool premultiply,
            const RowPlacer &placer, int helpers)
        : m_raw(raw)
        , m_rowBytes(rowBytes)
        , m_width(width)
        , m_height(height)
        , m_channels(channels)
        , m_premultiply(premultiply)
        , m_placer(placer)
        , m_identity(placer.isIdentity())
        , m_maxHelpers(helpers)
    {
        if (helpers > 0) {
            const int spans = int(std::clamp<qsizetype>(width / minSpanPixels, 1, maxSpans));
            m_spanBytes = qsizetype((width + spans - 1) / spans) * channels;
            m_spans = int((rowBytes + m_spanBytes - 1) / m_spanBytes);
            m_bandRows = int(std::clamp<qsizetype>(tileBytes / m_spanBytes, 1, height));
        } else {
            m_spanBytes = rowBytes;
            m_spans = 1;
            m_bandRows = height;
        }
        m_bands = (height + m_bandRows - 1) / m_bandRows;
        m_waiting.resize(size_t(m_bands) * size_t(m_spans));
        for (int band = 0; band < m_bands; ++band) {
            for (int span = 0; span < m_spans; ++span) {
                m_waiting[size_t(band) * size_t(m_spans) + size_t(span)] =
                    uchar(int(band > 0) + int(span > 0));
            }
        }
        m_ready.push_back(0);
    }

    // Decodes every tile on the calling thread and whichever helpers join in; returns once all
    // are done. False when a row has an unknown filter.
    bool run()
    {
        work(true);
        return !m_failed.load();
    }

private:
    int tileCount() const { return m_bands * m_spans; }

    void work(bool caller)
    {
        std::vector<uchar> converted(m_identity ? 0 : size_t(m_width) * 4);
        QMutexLocker lock(&m_mutex);
        while (m_finished < tileCount()) {
            if (m_ready.empty()) {
                if (!caller) {
                    break;
                }
                m_changed.wait(&m_mutex);
                continue;
            }
            const int tile = m_ready.front();
            m_ready.pop_front();
            lock.unlock();
            runTile(tile / m_spans, tile % m_spans, converted);
            lock.relock();
            finishTile(tile / m_spans, tile % m_spans);
            callHelpers(lock);
        }
        if (!caller) {
            --m_helpers;
        }
    }

    // Counts the tile done and readies the tiles that waited for it. Called under m_mutex.
    void finishTile(int band, int span)
    {
        ++m_finished;
        const auto release = [this](int b, int s) {
            uchar &waiting = m_waiting[size_t(b) * size_t(m_spans) + size_t(s)];
            if (--waiting == 0) {
                m_ready.push_back(b * m_spans + s);
            }
        };
        if (span + 1 < m_spans) {
            release(band, span + 1);
        }
        if (band + 1 < m_bands) {
            release(band + 1, span);
        }
        m_changed.wakeAll();
    }

    // Asks the pool for an idle thread for each ready tile beyond the one this thread takes next.
    // Called under m_mutex, which it leaves while the pool starts the helper.
    void callHelpers(QMutexLocker<QMutex> &lock)
    {
        while (qsizetype(m_ready.size()) > 1 && m_helpers < m_maxHelpers) {
            ++m_helpers;
            lock.unlock();
            const std::shared_ptr<PngRows> self = shared_from_this();
            const bool started = WorkerPool::shared().tryStart([self] { self->work(false); });
            lock.relock();
            if (!started) {
                --m_helpers;
                return;
            }
        }
    }

    void runTile(int band, int span, std::vector<uchar> &converted)
    {
        const qsizetype start = qsizetype(span) * m_spanBytes;
        const qsizetype end = std::min(start + m_spanBytes, m_rowBytes);
        const int lastRow = std::min(m_height, (band + 1) * m_bandRows);
        for (int y = band * m_bandRows; y < lastRow && !m_failed.load(std::memory_order_relaxed);
             ++y) {
            if (!runRow(y, start, end, converted)) {
                m_failed.store(true);
            }
        }
    }

    // Bytes [start, end) of row y; the whole row when the picture is turned.
    bool runRow(int y, qsizetype start, qsizetype end, std::vector<uchar> &converted)
    {
        uchar *line = m_raw + qsizetype(y) * (m_rowBytes + 1);
        uchar *row = line + 1;
        const uchar *prior = y > 0 ? row - (m_rowBytes + 1) : nullptr;
        if (!unfilter(line[0], row, prior, start, end, m_channels)) {
            return false;
        }
        auto *to = reinterpret_cast<QRgb *>(m_identity ? m_placer.row(y) : converted.data());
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
        if (!m_identity) {
            m_placer.place(converted.data(), 0, y, 1);
        }
        return true;
    }

    // The pixels belong to the caller, who returns only once every tile is done; a helper may
    // hold this object a moment longer, but then touches only the scheduling below.
    uchar *const m_raw;
    const qsizetype m_rowBytes;
    const int m_width;
    const int m_height;
    const int m_channels;
    const bool m_premultiply;
    const RowPlacer &m_placer;
    const bool m_identity;
    const int m_maxHelpers;
    qsizetype m_spanBytes = 0;
    int m_spans = 1;
    int m_bandRows = 1;
    int m_bands = 1;
    std::atomic<bool> m_failed{false};

    QMutex m_mutex;
    QWaitCondition m_changed;
    std::vector<uchar> m_waiting; // per tile: its neighbours above and to the left not yet done
    std::deque<int> m_ready;
    int m_finished = 0;
    int m_helpers = 0;
};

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
    // A turned picture is placed a row at a time, which only pays on one thread.
    const qsizetype pixels = qsizetype(width) * height;
    const int helpers =
        placer.isIdentity()
            ? int(std::min<qsizetype>({maxRowHelpers, pixels / minPixelsPerRowHelper,
                                       qsizetype(WorkerPool::shared().maxThreadCount() - 1)}))
            : 0;
    const auto rows = std::make_shared<PngRows>(raw.data(), rowBytes, width, height, channels,
                                                !straight, placer, std::max(helpers, 0));
    if (!rows->run()) {
        return DirectDecode::unreadable();
    }
    DirectDecode result = DirectDecode::decoded(std::move(picture));
    result.iccProfile = profile;
    return result;
}

} // namespace PngDecoder
