// Repaint cost of the editor canvas and the preview at device pixel ratio 2 (QT_SCALE_FACTOR=2 on
// the offscreen platform), in a shown 1440 × 900 window with 24 regions that each have their own
// picture; the resize case gives one of them a large photo of fine stripes. Repaints go through the
// window's backing store as on screen: a full repaint paints the whole view, a drag step paints
// what the move made dirty. The zoomed cases use a 2400 × 1500 window at zoom 4, with the two
// placeholder regions (argument 0) or the 24 picture regions (argument 1), and report the peak
// resident memory of the case (VmHWM, reset when the case starts where the kernel allows it). Run
// by hand: bench_ui.
#include "export/RegionArtwork.h"
#include "model/RegionPalette.h"
#include "ui/views/CanvasView.h"
#include "ui/views/PreviewView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr double ratio = 2;
const QSize viewSize(1440, 900);

QImage gradientPicture(int w, int h, int seed)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, w, h);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 37 + 120) % 360, 160, 90));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.6, h * 0.6));
    return image;
}

// 24 regions in a 6 × 4 grid, every third one a circle, each with its own picture file.
QList<SkinRegion> pictureRegions(const QTemporaryDir &dir)
{
    QList<SkinRegion> regions;
    for (int i = 0; i < 24; ++i) {
        const QString path = dir.filePath(QStringLiteral("r%1.png").arg(i));
        gradientPicture(480, 320, i).save(path);
        SkinRegion region;
        region.key = QStringLiteral("region%1").arg(i + 1);
        region.title = region.key;
        region.x = 0.02 + (i % 6) * 0.163;
        region.y = 0.03 + (i / 6) * 0.24;
        region.w = 0.15;
        region.h = 0.21;
        region.opacity = 0.8;
        region.color = paletteColor(i);
        region.isCircle = i % 3 == 2;
        region.imagePath = path;
        regions.append(region);
    }
    return regions;
}

struct Scene
{
    QTemporaryDir dir;
    QList<SkinRegion> regions = pictureRegions(dir);
    QImage photo = gradientPicture(3024, 1964, 7);
};

Scene &scene()
{
    static Scene instance;
    return instance;
}

// Shows the view and paints its first frame (the photo and the region layers are rendered).
bool showAndPaint(QWidget &widget, benchmark::State &state, const QSize &size = viewSize)
{
    widget.resize(size);
    widget.show();
    QElapsedTimer waited;
    waited.start();
    while (!(widget.windowHandle() && widget.windowHandle()->isExposed()) &&
           waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    QCoreApplication::processEvents();
    if (!widget.windowHandle() || !widget.windowHandle()->isExposed()) {
        state.SkipWithError("the window was never exposed");
        return false;
    }
    if (widget.devicePixelRatioF() != ratio) {
        state.SkipWithError("the view does not have device pixel ratio 2");
        return false;
    }
    return true;
}

// Counts the paint events a widget receives, so a benchmark can tell that it painted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return false;
    }
};

// What the event loop does with the parts marked for update.
void paintPending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void sendMouse(QWidget &widget, QEvent::Type type, const QPointF &point)
{
    QMouseEvent event(type, point, widget.mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

std::unique_ptr<CanvasView> makeCanvas()
{
    auto canvas = std::make_unique<CanvasView>();
    canvas->setRegions(scene().regions);
    canvas->setSelectedIndex(3);
    canvas->setPhoto(scene().photo);
    return canvas;
}

void BM_CanvasFullRepaint(benchmark::State &state)
{
    const auto canvas = makeCanvas();
    if (!showAndPaint(*canvas, state)) {
        return;
    }
    const qint64 preview = canvas->cachedPreview().cacheKey();
    for (auto _ : state) {
        canvas->repaint();
    }
    if (canvas->cachedPreview().cacheKey() != preview) {
        state.SkipWithError("the photo was rendered again");
    }
}

// Region 8's right edge starts 6 canvas points left of the canvas's centre line and its row's
// tops, centres and bottoms line up, so every step is snapped against all 23 other regions and
// the canvas, and guides come and go as the region passes the centre line.
void BM_CanvasDragStep(benchmark::State &state)
{
    const auto canvas = makeCanvas();
    if (!showAndPaint(*canvas, state)) {
        return;
    }
    const qint64 preview = canvas->cachedPreview().cacheKey();
    const QPointF start = canvas->rect(canvas->regions()[8]).center();
    sendMouse(*canvas, QEvent::MouseButtonPress, start);
    paintPending();
    const PaintCounter *paints = new PaintCounter(canvas.get());
    int step = 0;
    int withVerticalGuide = 0;
    for (auto _ : state) {
        // Back and forth by a few points, so the region never reaches an edge.
        const double dx = (step++ % 20 < 10) ? 3 : -3;
        sendMouse(*canvas, QEvent::MouseMove, canvas->lastPoint() + QPointF(dx, 1 - (step % 3)));
        paintPending();
        const QList<Snapping::Guide> &guides = canvas->guides();
        withVerticalGuide += int(!guides.isEmpty() && guides.front().orientation == Qt::Vertical);
    }
    sendMouse(*canvas, QEvent::MouseButtonRelease, canvas->lastPoint());
    if (canvas->cachedPreview().cacheKey() != preview) {
        state.SkipWithError("the photo was rendered again during the drag");
    }
    if (paints->count < step) {
        state.SkipWithError("a drag step did not paint");
    }
    if (step >= 20 && withVerticalGuide == 0) {
        state.SkipWithError("the drag never snapped sideways");
    }
    state.counters["snapped_x"] = benchmark::Counter(double(withVerticalGuide) / std::max(step, 1));
}

// Black and white columns one pixel wide, as a speaker grille or an LED wall photographed.
QImage grillePicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            row[x] = x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
    }
    return image;
}

// Resizing region 8 by its handle, back and forth by a few points, among the 23 others: the
// region is drawn quickly from its reduced copy at every step. With argument 1 its picture is a
// 4032 × 3024 photo of fine stripes instead of its 480 × 320 one. release_ms is the exact drawing
// after the release, once.
void BM_CanvasResizeStep(benchmark::State &state)
{
    QList<SkinRegion> regions = scene().regions;
    if (state.range(0) == 1) {
        static const QString large = [] {
            const QString path = scene().dir.filePath(QStringLiteral("grille.png"));
            grillePicture(4032, 3024).save(path);
            return path;
        }();
        regions[8].imagePath = large;
    }
    auto canvas = std::make_unique<CanvasView>();
    canvas->setRegions(regions);
    canvas->setSelectedIndex(3);
    canvas->setPhoto(scene().photo);
    if (!showAndPaint(*canvas, state)) {
        return;
    }
    const qint64 preview = canvas->cachedPreview().cacheKey();
    sendMouse(*canvas, QEvent::MouseButtonPress, canvas->handleRect(canvas->regions()[8]).center());
    paintPending();
    if (canvas->dragMode() != CanvasView::DragMode::Resize) {
        state.SkipWithError("the press did not take the handle");
        return;
    }
    const PaintCounter *paints = new PaintCounter(canvas.get());
    int step = 0;
    for (auto _ : state) {
        const double d = (step++ % 20 < 10) ? -3 : 3;
        sendMouse(*canvas, QEvent::MouseMove, canvas->lastPoint() + QPointF(d, d));
        paintPending();
    }
    QElapsedTimer released;
    released.start();
    sendMouse(*canvas, QEvent::MouseButtonRelease, canvas->lastPoint());
    paintPending();
    state.counters["release_ms"] = double(released.nsecsElapsed()) / 1e6;
    if (canvas->cachedPreview().cacheKey() != preview) {
        state.SkipWithError("the photo was rendered again during the drag");
    }
    if (paints->count < step) {
        state.SkipWithError("a drag step did not paint");
    }
    state.counters["copies_MiB"] = double(canvas->reducedCopyBytes()) / (1 << 20);
}

// Panning moves everything: the whole view is drawn again from the cached photo and regions.
void BM_CanvasPanStep(benchmark::State &state)
{
    const auto canvas = makeCanvas();
    if (!showAndPaint(*canvas, state)) {
        return;
    }
    const QPointF empty(8, 8); // in the margin, outside the canvas
    sendMouse(*canvas, QEvent::MouseButtonPress, empty);
    int step = 0;
    for (auto _ : state) {
        const double dx = (step++ % 20 < 10) ? 2 : -2;
        sendMouse(*canvas, QEvent::MouseMove, canvas->lastPoint() + QPointF(dx, 0));
        paintPending();
    }
    sendMouse(*canvas, QEvent::MouseButtonRelease, canvas->lastPoint());
}

// A field of /proc/self/status in MiB ("VmHWM" is the peak resident size), if it can be read.
std::optional<double> statusMiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':')) {
            const QList<QByteArray> parts = line.mid(field.size() + 1).simplified().split(' ');
            bool ok = false;
            const double kib = parts.value(0).toDouble(&ok);
            return ok ? std::optional<double>(kib / 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Starts the peak resident size afresh at the current size (Linux 4.0 and later).
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

// The peak resident size of the case, what it started from, and what the canvas and the layer
// cache hold at its end.
void reportMemory(benchmark::State &state, double startMiB, const CanvasView &canvas)
{
    if (const std::optional<double> peak = statusMiB("VmHWM")) {
        state.counters["VmHWM_MiB"] = *peak;
    }
    state.counters["start_MiB"] = startMiB;
    state.counters["canvas_MiB"] = double(canvas.cachedPictureBytes()) / (1 << 20);
    state.counters["layers_MiB"] = double(RegionArtwork::layerCacheBytes()) / (1 << 20);
}

const QSize zoomedViewSize(2400, 1500);

std::unique_ptr<CanvasView> makeZoomedCanvas(benchmark::State &state)
{
    auto canvas = std::make_unique<CanvasView>();
    if (state.range(0) == 1) {
        canvas->setRegions(scene().regions);
    }
    canvas->setSelectedIndex(0);
    canvas->setPhoto(scene().photo);
    return canvas;
}

void sendWheel(QWidget &widget, const QPointF &point, int angleDeltaY)
{
    QWheelEvent event(point, widget.mapToGlobal(point), QPoint(), QPoint(0, angleDeltaY),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// From the fitted canvas to zoom 4 in one step, painted: everything is drawn at the new size.
void BM_CanvasZoomedFirstPaint(benchmark::State &state)
{
    RegionArtwork::clearCachesForTesting();
    resetPeakMemory();
    const double startMiB = statusMiB("VmRSS").value_or(0);
    const auto canvas = makeZoomedCanvas(state);
    if (!showAndPaint(*canvas, state, zoomedViewSize)) {
        return;
    }
    const QPointF anchor = canvas->rect(canvas->regions()[0]).center();
    for (auto _ : state) {
        state.PauseTiming();
        canvas->fitToWindow();
        paintPending();
        state.ResumeTiming();
        canvas->setZoom(CanvasView::zoomMax, anchor);
        paintPending();
    }
    reportMemory(state, startMiB, *canvas);
}

// One wheel notch out and back in at zoom 4, each painted.
void BM_CanvasZoomedWheelStep(benchmark::State &state)
{
    RegionArtwork::clearCachesForTesting();
    resetPeakMemory();
    const double startMiB = statusMiB("VmRSS").value_or(0);
    const auto canvas = makeZoomedCanvas(state);
    if (!showAndPaint(*canvas, state, zoomedViewSize)) {
        return;
    }
    const QPointF anchor = canvas->rect(canvas->regions()[0]).center();
    canvas->setZoom(CanvasView::zoomMax, anchor);
    paintPending();
    const PaintCounter *paints = new PaintCounter(canvas.get());
    int step = 0;
    for (auto _ : state) {
        sendWheel(*canvas, anchor, (step++ % 2 == 0) ? -120 : 120);
        paintPending();
    }
    if (paints->count < step) {
        state.SkipWithError("a wheel step did not paint");
    }
    reportMemory(state, startMiB, *canvas);
}

// Dragging the last region at zoom 4 (the placeholder library region is larger than the view).
void BM_CanvasZoomedDragStep(benchmark::State &state)
{
    RegionArtwork::clearCachesForTesting();
    resetPeakMemory();
    const double startMiB = statusMiB("VmRSS").value_or(0);
    const auto canvas = makeZoomedCanvas(state);
    if (!showAndPaint(*canvas, state, zoomedViewSize)) {
        return;
    }
    const int last = int(canvas->regions().size()) - 1;
    canvas->setZoom(CanvasView::zoomMax, canvas->rect(canvas->regions()[last]).center());
    paintPending();
    sendMouse(*canvas, QEvent::MouseButtonPress, canvas->rect(canvas->regions()[last]).center());
    paintPending();
    int step = 0;
    for (auto _ : state) {
        // Diagonally back and forth; a full-width region still moves vertically.
        const double d = (step++ % 20 < 10) ? 3 : -3;
        sendMouse(*canvas, QEvent::MouseMove, canvas->lastPoint() + QPointF(d, d));
        paintPending();
    }
    sendMouse(*canvas, QEvent::MouseButtonRelease, canvas->lastPoint());
    reportMemory(state, startMiB, *canvas);
}

std::unique_ptr<PreviewView> makePreview(PreviewSnapshot &snapshot)
{
    auto preview = std::make_unique<PreviewView>();
    snapshot.photo = scene().photo;
    snapshot.photoRevision = 1;
    snapshot.regions = scene().regions;
    for (int i = 0; i < snapshot.regions.size(); i += 2) {
        snapshot.regions[i].imagePath.reset(); // half of them cut out of the photo
    }
    preview->setSnapshot(snapshot);
    return preview;
}

void BM_PreviewFullRepaint(benchmark::State &state)
{
    PreviewSnapshot snapshot;
    const auto preview = makePreview(snapshot);
    if (!showAndPaint(*preview, state)) {
        return;
    }
    for (auto _ : state) {
        preview->repaint();
    }
}

void BM_PreviewDragStep(benchmark::State &state)
{
    PreviewSnapshot snapshot;
    const auto preview = makePreview(snapshot);
    if (!showAndPaint(*preview, state)) {
        return;
    }
    const PaintCounter *paints = new PaintCounter(preview.get());
    int step = 0;
    for (auto _ : state) {
        snapshot.regions[8].x += (step++ % 20 < 10) ? 0.002 : -0.002;
        preview->setSnapshot(snapshot);
        paintPending();
    }
    if (paints->count < step) {
        state.SkipWithError("a drag step did not paint");
    }
}

} // namespace

BENCHMARK(BM_CanvasFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CanvasDragStep)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CanvasResizeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CanvasPanStep)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_CanvasZoomedFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_CanvasZoomedWheelStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_CanvasZoomedDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3);
BENCHMARK(BM_PreviewFullRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_PreviewDragStep)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("QT_SCALE_FACTOR", QByteArray::number(ratio));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
