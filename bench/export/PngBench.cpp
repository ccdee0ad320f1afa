#include "PhotoLike.h"

#include "export/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Encoding one export picture at each deflate level: the arguments are width, height and level,
// the sizes those of background.png (1200 × 740) and of a region tile (730 × 70); "bytes" is the
// size of the PNG. Exporter::pngCompressionLevel is the level every export uses. Idle threads of
// the worker pool join in on the bands of a large picture, so the time is the wall-clock one;
// run it under taskset to see it on fewer cores.
static void BM_EncodePng(benchmark::State &state)
{
    const QImage picture = photoLike(int(state.range(0)), int(state.range(1)));
    const int level = int(state.range(2));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = Exporter::encodePNG(picture, level);
        bytes = png ? size_t(png->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)
    ->ArgNames({"width", "height", "level"})
    ->ArgsProduct({{1200}, {740}, {0, 1, 2, 3}})
    ->ArgsProduct({{730}, {70}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);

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
