#include "PhotoLike.h"

#include "export/PngWriter.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Encoding one photo-sized export picture (1200 × 740) at each deflate level; "bytes" is the size
// of the PNG. Exporter::pngCompressionLevel is the level every export uses.
static void BM_EncodePng(benchmark::State &state)
{
    const QImage picture = photoLike(1200, 740);
    const int level = int(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> png = Exporter::encodePNG(picture, level);
        bytes = png ? size_t(png->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePng)->DenseRange(1, 6)->Arg(9)->Unit(benchmark::kMillisecond);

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
