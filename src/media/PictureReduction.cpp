#include "PictureReduction.h"

#include "media/SwscaleLibrary.h"
#include "platform/WorkerPool.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <vector>

namespace PictureReduction {
namespace {

constexpr QImage::Format premultiplied = QImage::Format_ARGB32_Premultiplied;

// One channel of a picture, a byte per pixel, not initialised: every byte is written before it
// is read.
struct Plane
{
    int width = 0;
    int height = 0;
    std::unique_ptr<uchar[]> bytes;

    Plane(int w, int h)
        : width(w)
        , height(h)
        , bytes(std::make_unique_for_overwrite<uchar[]>(size_t(w) * size_t(h)))
    {}

    uchar *row(int y) { return bytes.get() + size_t(y) * size_t(width); }
    const uchar *row(int y) const { return bytes.get() + size_t(y) * size_t(width); }
};

// Blue, green, red and alpha, from the lowest byte of a premultiplied pixel's value up.
constexpr int channels = 4;

// FFmpeg's scaler set up for one size of channel to another.
class ChannelScaler
{
public:
    ChannelScaler(const SwscaleLibrary &sws, const QSize &from, const QSize &to)
        : m_sws(sws)
        , m_context(sws.sws_getContext(from.width(), from.height(), AV_PIX_FMT_GRAY8, to.width(),
                                       to.height(), AV_PIX_FMT_GRAY8,
                                       SWS_LANCZOS | SWS_ACCURATE_RND, nullptr, nullptr, nullptr))
    {}
    ~ChannelScaler()
    {
        if (m_context) {
            m_sws.sws_freeContext(m_context);
        }
    }
    ChannelScaler(const ChannelScaler &) = delete;
    ChannelScaler &operator=(const ChannelScaler &) = delete;

    bool isValid() const { return m_context != nullptr; }

    // Fills to with the filtered from; false when the scaler failed.
    bool scale(const Plane &from, Plane &to) const
    {
        const uint8_t *const source[] = {from.bytes.get(), nullptr, nullptr, nullptr};
        const int sourceStride[] = {from.width, 0, 0, 0};
        uint8_t *const target[] = {to.bytes.get(), nullptr, nullptr, nullptr};
        const int targetStride[] = {to.width, 0, 0, 0};
        return m_sws.sws_scale(m_context, source, sourceStride, 0, from.height, target,
                               targetStride) == to.height;
    }

private:
    const SwscaleLibrary &m_sws;
    SwsContext *m_context;
};

// Pictures from this many pixels on have their channels filtered on several threads at once,
// each with a scaler of its own; below it, setting up the scalers costs more than it saves.
constexpr qint64 parallelPixels = qint64(1) << 18;

// Rows of the result put together at a time at most when that runs on several threads.
constexpr int mergeRows = 64;

// Whether every pixel of the picture is opaque.
bool isOpaque(const QImage &source)
{
    const int width = source.width();
    const int height = source.height();
    quint32 alphaOfAll = 0xff;
    for (int y = 0; y < height && alphaOfAll == 0xff; ++y) {
        const auto *pixel = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alphaOfAll &= pixel[x] >> 24;
        }
    }
    return alphaOfAll == 0xff;
}

// Channel c of the picture (0 blue, 1 green, 2 red, 3 alpha) as a plane.
void extractChannel(const QImage &source, int c, Plane &plane)
{
    const int shift = 8 * c;
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        const auto *pixel = reinterpret_cast<const quint32 *>(source.constScanLine(y));
        uchar *to = plane.row(y);
        for (int x = 0; x < width; ++x) {
            to[x] = uchar(pixel[x] >> shift);
        }
    }
}

// Rows first … last − 1 of the result, whose pixels start at bits, from the filtered planes.
void mergeChannels(const std::vector<Plane> &to, bool opaque, int first, int last, uchar *bits,
                   qsizetype bytesPerLine)
{
    const int width = to[0].width;
    for (int y = first; y < last; ++y) {
        auto *pixel = reinterpret_cast<quint32 *>(bits + y * bytesPerLine);
        const uchar *b = to[0].row(y);
        const uchar *g = to[1].row(y);
        const uchar *r = to[2].row(y);
        if (opaque) {
            for (int x = 0; x < width; ++x) {
                pixel[x] = 0xff000000u | quint32(r[x]) << 16 | quint32(g[x]) << 8 | b[x];
            }
            continue;
        }
        const uchar *a = to[3].row(y);
        for (int x = 0; x < width; ++x) {
            // The filter's lobes can lift a colour above its alpha at a hard edge, which no
            // premultiplied pixel may have.
            const quint32 alpha = a[x];
            pixel[x] = alpha << 24 | std::min<quint32>(r[x], alpha) << 16 |
                       std::min<quint32>(g[x], alpha) << 8 | std::min<quint32>(b[x], alpha);
        }
    }
}

QImage reducedBySwscale(const SwscaleLibrary &sws, const QImage &source, const QSize &size)
{
    const int w = source.width();
    const int h = source.height();
    // An opaque picture stays opaque: its alpha needs no filtering.
    const bool opaque = isOpaque(source);
    const int filtered = opaque ? channels - 1 : channels;
    QImage result(size, premultiplied);
    if (result.isNull()) {
        return result;
    }
    std::vector<Plane> from;
    std::vector<Plane> to;
    from.reserve(channels);
    to.reserve(channels);
    for (int c = 0; c < filtered; ++c) {
        from.emplace_back(w, h);
        to.emplace_back(size.width(), size.height());
    }
    // Each channel is taken out of the picture and filtered by one task. A scaler is made for
    // each thread that takes part, and passed on from channel to channel: setting one up costs
    // about as much as scaling a channel of a small picture.
    const bool parallel = qint64(w) * h >= parallelPixels;
    std::atomic<bool> failed = false;
    QMutex mutex;
    std::vector<std::unique_ptr<ChannelScaler>> idle;
    WorkerPool::runAcrossIdleThreads(parallel ? filtered : 1, [&](int task) {
        std::unique_ptr<ChannelScaler> scaler;
        {
            const QMutexLocker lock(&mutex);
            if (!idle.empty()) {
                scaler = std::move(idle.back());
                idle.pop_back();
            }
        }
        if (!scaler) {
            scaler = std::make_unique<ChannelScaler>(sws, source.size(), size);
        }
        const int first = parallel ? task : 0;
        const int last = parallel ? task + 1 : filtered;
        for (int c = first; c < last && !failed; ++c) {
            extractChannel(source, c, from[size_t(c)]);
            if (!scaler->isValid() || !scaler->scale(from[size_t(c)], to[size_t(c)])) {
                failed = true;
            }
        }
        const QMutexLocker lock(&mutex);
        idle.push_back(std::move(scaler));
    });
    if (failed) {
        return QImage();
    }
    // The pixels are reached once here: scanLine on several threads at once would not be safe.
    uchar *bits = result.bits();
    const qsizetype bytesPerLine = result.bytesPerLine();
    WorkerPool::runOverRowBands(
        size.height(), parallel ? mergeRows : size.height(),
        [&](int first, int last) { mergeChannels(to, opaque, first, last, bits, bytesPerLine); });
    return result;
}

} // namespace

QImage reduced(const QImage &picture, QSize size)
{
    if (picture.isNull()) {
        return QImage();
    }
    size = size.boundedTo(picture.size()).expandedTo(QSize(1, 1));
    const QImage source =
        picture.format() == premultiplied ? picture : picture.convertToFormat(premultiplied);
    if (source.isNull() || size == source.size()) {
        return source;
    }
    if (const SwscaleLibrary *sws = SwscaleLibrary::load()) {
        QImage result = reducedBySwscale(*sws, source, size);
        if (!result.isNull()) {
            return result;
        }
    }
    QImage result = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!result.isNull() && result.format() != premultiplied) {
        result.convertTo(premultiplied);
    }
    return result;
}

} // namespace PictureReduction
