#include "PhotoLike.h"

#include "export/Raster.h"
#include "export/RegionArtwork.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The export's canvas (1512 wide) and the editor canvas at a Retina width (3024) from a 12 MP
// phone photo.
static void BM_RenderCanvas(benchmark::State &state)
{
    static const QImage photo = photoLike(4032, 3024);
    const PhotoTransform transform{1.2, 0.1, -0.05};
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::renderCanvas(transform, photo, int(state.range(0))));
    }
}
BENCHMARK(BM_RenderCanvas)->Arg(1512)->Arg(3024)->Unit(benchmark::kMillisecond);

static void BM_ScaledTo1200(benchmark::State &state)
{
    const QImage canvas = photoLike(1512, 932);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::scaled(canvas, 1200));
    }
}
BENCHMARK(BM_ScaledTo1200)->Unit(benchmark::kMillisecond);

// What every editor redraw pays per region with its own picture once the layer is cached.
static void BM_ImageLayerCacheHit(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("region.png"));
    photoLike(800, 600).save(path);
    SkinRegion region;
    region.imagePath = path;
    region.imageScale = 1.3;
    const QRectF rect(0, 0, 733, 452);
    RegionArtwork::imageLayer(region, rect);
    for (auto _ : state) {
        benchmark::DoNotOptimize(RegionArtwork::imageLayer(region, rect));
    }
}
BENCHMARK(BM_ImageLayerCacheHit)->Unit(benchmark::kMicrosecond);

// A new layer: a drag step that changes the region picture's scale.
static void BM_ImageLayerRender(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("region.jpg"));
    photoLike(4032, 3024).save(path, "JPEG", 90);
    SkinRegion region;
    region.imagePath = path;
    region.isCircle = true;
    const QRectF rect(0, 0, 733, 452);
    int step = 0;
    for (auto _ : state) {
        region.imageScale = 1 + 0.01 * (++step % 100);
        benchmark::DoNotOptimize(RegionArtwork::imageLayer(region, rect));
    }
}
BENCHMARK(BM_ImageLayerRender)->Unit(benchmark::kMillisecond);
