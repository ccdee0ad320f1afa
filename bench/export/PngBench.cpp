#include "PhotoLike.h"

#include "export/PictureDeflate.h"
#include "export/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Encoding one photo-sized export picture (1200 × 740) on the calling thread and whatever pool
// threads are idle; "bytes" is the size of the PNG.
static void BM_EncodePng(benchmark::State &state)
{
    const QImage picture = photoLike(1200, 740);
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = Exporter::encodePNG(picture);
        bytes = png ? size_t(png->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond)->UseRealTime();

// The picture coder against libdeflate's fastest level, both on one thread, on the filtered rows
// of a photo-sized picture (Up filter, straight RGBA), each timed by its best of 20 runs in this
// run; the ratios are ours over libdeflate's.
static void BM_PictureDeflateAgainstLibdeflate(benchmark::State &state)
{
    const QImage picture = photoLike(1200, 740).convertToFormat(QImage::Format_RGBA8888);
    const qsizetype rowBytes = qsizetype(picture.width()) * 4;
    std::vector<uint8_t> filtered;
    filtered.reserve(size_t((rowBytes + 1) * picture.height()));
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *row = picture.constScanLine(y);
        filtered.push_back(2);
        for (qsizetype i = 0; i < rowBytes; ++i) {
            filtered.push_back(y == 0 ? row[i] : uint8_t(row[i] - row[i - picture.bytesPerLine()]));
        }
    }
    std::vector<uint8_t> out(std::max(PictureDeflate::bound(filtered.size()), filtered.size() * 2));
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(1);
    const auto bestOf = [](auto &&work) {
        double best = 1e9;
        for (int i = 0; i < 20; ++i) {
            const auto start = std::chrono::steady_clock::now();
            work();
            best = std::min(best, std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count());
        }
        return best;
    };
    size_t ours = 0;
    size_t theirs = 0;
    double oursMs = 0;
    double theirsMs = 0;
    for (auto _ : state) {
        oursMs = bestOf([&] {
            ours = PictureDeflate::compress(filtered.data(), filtered.size(), true, out.data());
        });
        theirsMs = bestOf([&] {
            theirs = libdeflate_deflate_compress(compressor, filtered.data(), filtered.size(),
                                                 out.data(), out.size());
        });
    }
    libdeflate_free_compressor(compressor);
    state.counters["ours_ms"] = oursMs;
    state.counters["libdeflate_ms"] = theirsMs;
    state.counters["ours_per_libdeflate_time"] = oursMs / theirsMs;
    state.counters["ours_bytes"] = double(ours);
    state.counters["libdeflate_bytes"] = double(theirs);
    state.counters["ours_per_libdeflate_bytes"] = double(ours) / double(theirs);
}
BENCHMARK(BM_PictureDeflateAgainstLibdeflate)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole write path: encode, temporary file, rename.
static void BM_WritePng(benchmark::State &state)
{
    const QImage picture = photoLike(1200, 740);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zone.png"));
    for (auto _ : state) {
        Exporter::writePNG(picture, path);
    }
}
BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);

// Qt's own PNG writer at its default quality, for comparison.
static void BM_QtPngDefault(benchmark::State &state)
{
    const QImage picture = photoLike(1200, 740);
    qint64 bytes = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.write(picture);
        bytes = buffer.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_QtPngDefault)->Unit(benchmark::kMillisecond);
