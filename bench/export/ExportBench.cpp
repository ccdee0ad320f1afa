#include "PhotoLike.h"

#include "export/Exporter.h"
#include "model/SkinFontColor.h"
#include "model/SkinRegion.h"

#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

// One export of the reference design: a 3024 × 1864 photo, the two built-in regions and a
// 2 × 2 grid, no library background. The argument is the thread pool's size (0: the default),
// to show what encoding the pictures in parallel gains.
static void BM_ExportReferenceDesign(benchmark::State &state)
{
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("VELLACOR_HOME");
    qputenv("VELLACOR_HOME", (dir.path() + QStringLiteral("/home")).toUtf8());
    QThreadPool *pool = QThreadPool::globalInstance();
    const int oldThreads = pool->maxThreadCount();
    if (state.range(0) > 0) {
        pool->setMaxThreadCount(int(state.range(0)));
    }

    ExportRequest request;
    request.image = photoLike(3024, 1864);
    request.regions = SkinRegion::defaults() + SkinRegion::gridLayout(4);
    request.fontColor = SkinFontColor::defaultColor();
    request.skinName = QStringLiteral("bench");
    request.exportRoot = dir.path() + QStringLiteral("/skins");
    for (auto _ : state) {
        benchmark::DoNotOptimize(Exporter::exportSkin(request));
    }

    pool->setMaxThreadCount(oldThreads);
    qputenv("VELLACOR_HOME", oldHome);
}
BENCHMARK(BM_ExportReferenceDesign)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
