#include "ui/views/CanvasView.h"

#include "ui/views/CanvasViewDelegate.h"

#include <QKeyEvent>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
namespace Internal {

constexpr double canvasW = PhotoTransform::canvasWidth;
constexpr double canvasH = PhotoTransform::canvasHeight;

bool validIndex(const QList<SkinRegion> &regions, int index)
{
    return index >= 0 && index < regions.size();
}

// A wheel event whose deltas are precise pixels (a trackpad) rather than wheel notches.
bool hasPreciseDeltas(const QWheelEvent &event)
{
    if (event.pixelDelta().isNull()) {
        return false;
    }
#if defined(Q_OS_MACOS)
    // On macOS a notched wheel also reports an estimated pixel delta.
    const QPointingDevice *device = event.pointingDevice();
    return event.source() == Qt::MouseEventSynthesizedBySystem ||
           (device && device->type() == QInputDevice::DeviceType::TouchPad);
#else
    return true;
#endif
}

} // namespace Internal
} // namespace

CanvasView::CanvasView(QWidget *parent)
    : QWidget(parent)
    , m_regions(SkinRegion::defaults())
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

CanvasView::~CanvasView() = default;

CanvasViewDelegate *CanvasView::delegate() const
{
    return hasDelegate() ? m_delegate : nullptr;
}

void CanvasView::setDelegate(CanvasViewDelegate *delegate)
{
    m_delegate = delegate;
    QObject *object = dynamic_cast<QObject *>(delegate);
    m_delegateObject = object;
    m_delegateIsObject = object != nullptr;
}

bool CanvasView::hasDelegate() const
{
    return m_delegate && (!m_delegateIsObject || m_delegateObject);
}

void CanvasView::notifySelect(int index)
{
    if (hasDelegate()) {
        m_delegate->canvasDidSelect(this, index);
    }
}

void CanvasView::notifyChangeRegion(int index)
{
    if (hasDelegate()) {
        m_delegate->canvasDidChangeRegion(this, index);
    }
}

void CanvasView::notifyChangeZoom()
{
    if (hasDelegate()) {
        m_delegate->canvasDidChangeZoom(this);
    }
}

void CanvasView::setRegions(const QList<SkinRegion> &regions)
{
    if (regions.size() != m_regions.size()) {
        m_regions = regions;
        trimSprites(regions.size());
        redrawAll();
        return;
    }
    // Only the regions that differ are drawn again, where they were and where they are now.
    for (int i = 0; i < regions.size(); ++i) {
        if (!(regions[i] == m_regions[i])) {
            markRegionDirty(i);
            m_regions[i] = regions[i];
            markRegionDirty(i);
        }
    }
    redrawDirty();
}

void CanvasView::setSelectedIndex(int index)
{
    // No redraw now, but the next one shows the new selection everywhere.
    markRegionDirty(m_selectedIndex);
    m_selectedIndex = index;
    markRegionDirty(m_selectedIndex);
}

void CanvasView::setEditable(bool editable)
{
    if (editable == m_editable) {
        return;
    }
    m_editable = editable;
    redrawAll();
}

void CanvasView::setTransform(const PhotoTransform &transform)
{
    if (transform == m_transform) {
        return;
    }
    m_transform = transform;
    redrawAll();
}

void CanvasView::setPhoto(const QImage &photo)
{
    if (photo.cacheKey() == m_photo.cacheKey()) {
        return; // the same picture: nothing to draw again
    }
    ++m_photoVersion;
    m_photo = photo;
    redrawAll();
}

void CanvasView::setLibraryScale(double scale)
{
    changeLibrary([&] { m_libraryScale = scale; });
}

void CanvasView::setLibraryOffsetX(double offset)
{
    changeLibrary([&] { m_libraryOffsetX = offset; });
}

void CanvasView::setLibraryOffsetY(double offset)
{
    changeLibrary([&] { m_libraryOffsetY = offset; });
}

void CanvasView::setLibraryTop(double top)
{
    changeLibrary([&] { m_libraryTop = top; });
}

void CanvasView::setLibraryImage(const QImage &image)
{
    if (image.cacheKey() == m_libraryImage.cacheKey()) {
        return;
    }
    if (image.isNull() != m_libraryImage.isNull()) {
        // The hint comes or goes with it.
        m_libraryImage = image;
        redrawAll();
        return;
    }
    changeLibrary([&] { m_libraryImage = image; });
}

QRectF CanvasView::libraryBand() const
{
    const QRectF c = canvasRect();
    const double top = std::clamp(m_libraryTop, 0.05, 0.95);
    return QRectF(c.left(), c.top() + top * c.height(), c.width(), (1 - top) * c.height());
}

void CanvasView::changeLibrary(const std::function<void()> &change)
{
    // Only the band and what lies over it are drawn again.
    const QRectF before = libraryBand();
    change();
    if (m_libraryImage.isNull() || m_frameDirtyAll) {
        return;
    }
    m_frameDirty += before.united(libraryBand()).toAlignedRect().adjusted(-1, -1, 1, 1);
    redrawDirty();
}

void CanvasView::redrawAll()
{
    m_frameDirtyAll = true;
    m_frameDirty = QRegion();
    update();
}

void CanvasView::markRegionDirty(int index)
{
    if (!m_frameDirtyAll && Internal::validIndex(m_regions, index)) {
        m_frameDirty += decorationBounds(m_regions[index]).toAlignedRect();
    }
}

void CanvasView::redrawDirty()
{
    if (m_frameDirtyAll) {
        update();
    } else if (!m_frameDirty.isEmpty()) {
        update(m_frameDirty);
    }
}

int CanvasView::zoomPercent() const
{
    return int(std::lround(m_zoom * 100));
}

QRectF CanvasView::innerArea() const
{
    return QRectF(QWidget::rect()).adjusted(margin, margin, -margin, -margin);
}

double CanvasView::fitScale() const
{
    const QRectF inner = innerArea();
    if (inner.width() > minInnerSize && inner.height() > minInnerSize) {
        return std::min(inner.width() / Internal::canvasW, inner.height() / Internal::canvasH);
    }
    return 0;
}

QRectF CanvasView::canvasRectFor(double zoom, const QPointF &pan) const
{
    const QRectF inner = innerArea();
    const double f = fitScale();
    if (f <= 0) {
        return inner;
    }
    const double s = f * zoom;
    return QRectF(inner.center().x() - Internal::canvasW / 2 * s + pan.x(),
                  inner.center().y() - Internal::canvasH / 2 * s + pan.y(), Internal::canvasW * s,
                  Internal::canvasH * s);
}

QRectF CanvasView::canvasRect() const
{
    return canvasRectFor(m_zoom, m_panOffset);
}

QRectF CanvasView::rect(const SkinRegion &region) const
{
    const QRectF c = canvasRect();
    return QRectF(c.left() + region.x * c.width(), c.top() + region.y * c.height(),
                  region.w * c.width(), region.h * c.height());
}

QRectF CanvasView::handleRect(const SkinRegion &region) const
{
    const QRectF r = rect(region);
    return QRectF(r.right() - handleSize / 2, r.bottom() - handleSize / 2, handleSize, handleSize);
}

void CanvasView::clampPan()
{
    if (fitScale() <= 0) {
        m_panOffset = QPointF();
        return;
    }
    const QRectF inner = innerArea();
    const QRectF c = canvasRect();
    const double limitX = std::max(0.0, (c.width() + inner.width()) / 2 - panKeepInside);
    const double limitY = std::max(0.0, (c.height() + inner.height()) / 2 - panKeepInside);
    m_panOffset = QPointF(std::clamp(m_panOffset.x(), -limitX, limitX),
                          std::clamp(m_panOffset.y(), -limitY, limitY));
}

void CanvasView::setZoom(double zoom, std::optional<QPointF> anchor)
{
    const double z = std::clamp(zoom, zoomMin, zoomMax);
    if (std::abs(z - m_zoom) <= zoomThreshold) {
        return;
    }
    const QPointF p = anchor.value_or(QRectF(QWidget::rect()).center());
    const QRectF before = canvasRect();
    const double u = before.width() > 1 ? (p.x() - before.left()) / before.width() : 0.5;
    const double v = before.height() > 1 ? (p.y() - before.top()) / before.height() : 0.5;
    m_zoom = z;
    const QRectF after = canvasRect();
    m_panOffset += QPointF(p.x() - (after.left() + u * after.width()),
                           p.y() - (after.top() + v * after.height()));
    clampPan();
    redrawAll();
    notifyChangeZoom();
}

void CanvasView::fitToWindow()
{
    m_zoom = 1;
    m_panOffset = QPointF();
    redrawAll();
    notifyChangeZoom();
}

void CanvasView::panBy(const QPointF &point)
{
    const QPointF before = m_panOffset;
    m_panOffset += point - m_lastPoint;
    m_lastPoint = point;
    clampPan();
    if (m_panOffset != before) {
        redrawAll();
    }
}

void CanvasView::dragRegionTo(const QPointF &point)
{
    if (!Internal::validIndex(m_regions, m_dragIndex) || m_regions[m_dragIndex].locked) {
        return;
    }
    const QRectF c = canvasRect();
    if (!(c.width() > 1 && c.height() > 1)) {
        return;
    }
    const double dx = (point.x() - m_lastPoint.x()) / c.width();
    const double dy = (point.y() - m_lastPoint.y()) / c.height();
    m_lastPoint = point;
    markRegionDirty(m_dragIndex);
    SkinRegion &region = m_regions[m_dragIndex];
    if (m_dragMode == DragMode::Move) {
        const double y = std::max(region.y + dy, 0.0);
        const double x = std::max(region.x + dx, 0.0);
        region.y = std::min(1 - region.h, y);
        region.x = std::min(1 - region.w, x);
    } else {
        const double h = std::max(region.h + dy, minRegionSize);
        const double w = std::max(region.w + dx, minRegionSize);
        region.h = std::min(1 - region.y, h);
        region.w = std::min(1 - region.x, w);
    }
    markRegionDirty(m_dragIndex);
    redrawDirty();
    notifyChangeRegion(m_dragIndex);
}

void CanvasView::leftMouseDown(const QPointF &point)
{
    m_lastPoint = point;
    if (m_spaceHeld || !m_editable) {
        m_dragMode = DragMode::Pan;
        m_dragIndex = -1;
        return;
    }

    const auto pick = [&](int index, DragMode mode) {
        m_dragIndex = index;
        m_dragMode = mode;
        if (index != m_selectedIndex) {
            markRegionDirty(m_selectedIndex);
            m_selectedIndex = index;
            markRegionDirty(index);
            notifySelect(index);
        }
        redrawDirty();
    };

    // The selected region's handle first, then every other handle from the top down.
    QList<int> candidates;
    if (Internal::validIndex(m_regions, m_selectedIndex)) {
        candidates.append(m_selectedIndex);
    }
    for (int i = int(m_regions.size()) - 1; i >= 0; --i) {
        if (i != m_selectedIndex) {
            candidates.append(i);
        }
    }
    for (const int i : std::as_const(candidates)) {
        const SkinRegion &region = m_regions[i];
        if (region.locked) {
            continue;
        }
        const QRectF hit = handleRect(region).adjusted(-handleHitGrow, -handleHitGrow,
                                                       handleHitGrow, handleHitGrow);
        if (hit.contains(point)) {
            pick(i, DragMode::Resize);
            return;
        }
    }

    for (int i = int(m_regions.size()) - 1; i >= 0; --i) {
        if (rect(m_regions[i]).contains(point)) {
            pick(i, m_regions[i].locked ? DragMode::None : DragMode::Move);
            return;
        }
    }

    m_dragIndex = -1;
    m_dragMode = DragMode::Pan;
}

void CanvasView::buttonPanDown(const QPointF &point)
{
    m_lastPoint = point;
    m_dragMode = DragMode::Pan;
    m_dragIndex = -1;
    m_buttonPan = true;
    updateCursor();
}

void CanvasView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    switch (event->button()) {
    case Qt::LeftButton:
        leftMouseDown(point);
        break;
    case Qt::RightButton:
    case Qt::MiddleButton:
        buttonPanDown(point);
        break;
    default:
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void CanvasView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    switch (m_dragMode) {
    case DragMode::Pan:
        panBy(point);
        break;
    case DragMode::Move:
    case DragMode::Resize:
        dragRegionTo(point);
        break;
    case DragMode::None:
        break;
    }
    event->accept();
}

void CanvasView::mouseReleaseEvent(QMouseEvent *event)
{
    switch (event->button()) {
    case Qt::LeftButton:
    case Qt::RightButton:
    case Qt::MiddleButton: {
        const bool panning = m_dragMode == DragMode::Pan;
        m_dragMode = DragMode::None;
        m_dragIndex = -1;
        if (event->button() != Qt::LeftButton) {
            m_buttonPan = false;
        }
        if (panning || event->button() != Qt::LeftButton) {
            updateCursor();
        }
        event->accept();
        return;
    }
    default:
        QWidget::mouseReleaseEvent(event);
    }
}

void CanvasView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    const bool precise = Internal::hasPreciseDeltas(*event);
    const double d = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (std::abs(d) <= 0.0001) {
        return;
    }
    const double factor = std::pow(wheelBase, d / (precise ? 90.0 : 6.0));
    setZoom(m_zoom * factor, event->position());
}

void CanvasView::nativeGesture(QNativeGestureEvent *event)
{
    if (event->gestureType() == Qt::ZoomNativeGesture) {
        setZoom(m_zoom * (1 + event->value()), event->position());
    }
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        nativeGesture(static_cast<QNativeGestureEvent *>(event));
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_spaceHeld) {
        m_spaceHeld = true;
        updateCursor();
    }
}

void CanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat()) {
        return;
    }
    m_spaceHeld = false;
    if (m_dragMode == DragMode::Pan) {
        m_dragMode = DragMode::None;
    }
    updateCursor();
}

void CanvasView::updateCursor()
{
    if (m_buttonPan) {
        setCursor(Qt::ClosedHandCursor);
    } else if (m_spaceHeld) {
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}
