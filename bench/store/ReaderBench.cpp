// Reading a skin directory back whose regions.txt holds a million valid lines, as a damaged or
// hand-made skin could; a few of the regions have a picture of their own.

#include "store/RegionLines.h"
#include "store/SkinDirReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int lineCount = 1'000'000;
constexpr int pictureCount = 100;

QByteArray regionsText()
{
    QByteArray text = "# header\n# picture hint\n";
    // Reserving once avoids repeated regrowth: the longest line, with a six-digit index, takes 40
    // bytes, so 48 per line also covers the header.
    text.reserve(lineCount * 48);
    for (int i = 0; i < lineCount; ++i) {
        text += "zone" + QByteArray::number(i) + " 0.100 0.200 0.300 0.400 0.85\n";
    }
    return text;
}

// A temporary skin directory with the big regions.txt and pictureCount region pictures.
class BigSkinDir
{
public:
    BigSkinDir()
        : m_text(regionsText())
    {
        QFile file(m_dir.filePath(QStringLiteral("regions.txt")));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(m_text);
        }
        QImage picture(4, 4, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        for (int i = 0; i < pictureCount; ++i) {
            // The pictures are spread over the file by name: the last is zone98703 (99 * 997),
            // below lineCount, so each one belongs to a region that exists.
            picture.save(m_dir.filePath(QStringLiteral("zone%1.png").arg(i * 997)), "PNG");
        }
    }

    QString path() const { return m_dir.path(); }
    const QByteArray &text() const { return m_text; }

private:
    QTemporaryDir m_dir;
    QByteArray m_text;
};

// Built on the first call and then shared by both benchmarks. They fetch it before their loops,
// which keeps generating the text and the pictures out of the measured time.
const BigSkinDir &bigSkinDir()
{
    static const BigSkinDir dir;
    return dir;
}

} // namespace

static void BM_ReadSkinDir(benchmark::State &state)
{
    const BigSkinDir &dir = bigSkinDir();
    for (auto _ : state) {
        const std::optional<SkinDirDesign> design = SkinDirReader::read(dir.path());
        // The constructor does not report a failed write, so this count is also what reveals a
        // missing or short regions.txt. The design is destroyed inside the iteration, so freeing
        // it is timed too.
        if (!design || design->regions.size() != lineCount) {
            state.SkipWithError("unexpected region count");
            break;
        }
        benchmark::DoNotOptimize(design);
    }
}
BENCHMARK(BM_ReadSkinDir)->Unit(benchmark::kMillisecond)->UseRealTime();

// Parses the text held in memory, so the figure leaves out the file access that BM_ReadSkinDir
// includes.
static void BM_ParseRegions(benchmark::State &state)
{
    const BigSkinDir &dir = bigSkinDir();
    for (auto _ : state) {
        const QList<RegionLine> lines = RegionLines::parseRegions(dir.text());
        if (lines.size() != lineCount) {
            state.SkipWithError("unexpected line count");
            break;
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ParseRegions)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
