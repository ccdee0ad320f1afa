/*
 * Keeps a list of regions on a zoomable canvas and lets mouse and keys select, move and resize
 * them, with a delegate told of the changes and asked to carry out key commands. A press sets
 * m_dragMode, moves feed panBy() or dragRegionTo() accordingly, and a release goes through
 * endRegionDrag(). Region geometry is held in fractions of the canvas; canvasRect() derives its
 * place in the view from zoom and pan. Changes gather in m_frameDirty, or set m_frameDirtyAll, and
 * redrawDirty() or redrawAll() then asks for the repaint.
 */
#include "ui/views/CanvasView.h"

#include "ui/views/CanvasAccessible.h"
#include "ui/views/CanvasViewDelegate.h"

#include <QAccessible>
#include <QKeyEvent>

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr double canvasW = PhotoTransform::canvasWidth;
constexpr double canvasH = PhotoTransform::canvasHeight;

bool validIndex(const QList<SkinRegion> &regions, int index)
{
    return index >= 0 && index < regions.size();
}

// A region's geometry in fractions of the canvas, and the same in canvas points and back.
QRectF geometry(const SkinRegion &region)
{
    return QRectF(region.x, region.y, region.w, region.h);
}

QRectF inPoints(const QRectF &fractions)
{
    return QRectF(fractions.left() * canvasW, fractions.top() * canvasH,
                  fractions.width() * canvasW, fractions.height() * canvasH);
}

QRectF inFractions(const QRectF &points)
{
    return QRectF(points.left() / canvasW, points.top() / canvasH, points.width() / canvasW,
                  points.height() / canvasH);
}

// Where a view point lies on the canvas c, in fractions of it.
QPointF canvasFraction(const QPointF &point, const QRectF &c)
{
    // The floor of 1 keeps a collapsed canvas from causing a division by zero. With c starting at
    // 20 and 200 wide, a view x of 120 gives 0.5; points outside the canvas give values below 0 or
    // above 1.
    return QPointF((point.x() - c.left()) / std::max(c.width(), 1.0),
                   (point.y() - c.top()) / std::max(c.height(), 1.0));
}

// What an editing key asks of the selected region: a nudge by (dx, dy) canvas points, its
// deletion or a duplicate.
struct KeyIntent
{
    enum Kind { Nudge, Delete, Duplicate } kind = Nudge;
    int dx = 0;
    int dy = 0;
};

// Looks at the key alone and not at the state of the view, so event() and performEditingKey()
// reach the same answer for it. No value means that the key with these modifiers is no editing
// key, as with Ctrl+Left.
std::optional<KeyIntent> editingIntent(const QKeyEvent &event)
{
    // Arrow keys carry the keypad flag on macOS, as the keypad's own keys do everywhere.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // Only Shift on its own gives 10. Shift with another modifier gets 1 here, but plainOrShift
    // turns that combination away.
    const int step = modifiers == Qt::ShiftModifier ? 10 : 1;
    const bool plainOrShift = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!plainOrShift) {
            return std::nullopt;
        }
        const int key = event.key();
        return KeyIntent{KeyIntent::Nudge,
                         key == Qt::Key_Left ? -step : (key == Qt::Key_Right ? step : 0),
                         key == Qt::Key_Up ? -step : (key == Qt::Key_Down ? step : 0)};
    }
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (modifiers != Qt::NoModifier) {
            return std::nullopt;
        }
        return KeyIntent{KeyIntent::Delete};
    case Qt::Key_D:
        // Qt::ControlModifier is the Command key on macOS.
        if (modifiers != Qt::ControlModifier) {
            return std::nullopt;
        }
        return KeyIntent{KeyIntent::Duplicate};
    default:
        return std::nullopt;
    }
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
    // Here the pixel delta alone proves nothing, so the event must also be synthesized by the
    // system or come from a touchpad; otherwise it is counted in notches.
    return event.source() == Qt::MouseEventSynthesizedBySystem ||
           (device && device->type() == QInputDevice::DeviceType::TouchPad);
#else
    return true;
#endif
}

} // namespace

CanvasView::CanvasView(QWidget *parent)
    : QWidget(parent)
    , m_regions(SkinRegion::defaults())
{
    // Qt ignores a factory that is already installed, so each new view can do this again.
    QAccessible::installFactory(&CanvasAccessible::create);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before a paint event, so painting has to cover every
    // pixel it is asked for.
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
    // A delegate that is a QObject must also have its tracked object non-null. A plain one is
    // trusted for as long as the pointer is set, so it has to be detached with
    // setDelegate(nullptr) before it is destroyed.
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
    // With another count an index may no longer mean the same region, so comparing one by one
    // would tell nothing and the whole list is replaced.
    if (regions.size() != m_regions.size()) {
        m_regions = regions;
        trimSprites(regions.size());
        redrawAll();
        CanvasAccessible::canvasChanged(this);
        return;
    }
    // Only the regions that differ are drawn again, where they were and where they are now.
    for (int i = 0; i < regions.size(); ++i) {
        if (!(regions[i] == m_regions[i])) {
            // markRegionDirty() reads the geometry from m_regions, so the old bounds must be
            // marked before the assignment; otherwise the region would stay painted where it was.
            markRegionDirty(i);
            m_regions[i] = regions[i];
            markRegionDirty(i);
        }
    }
    redrawDirty();
    CanvasAccessible::canvasChanged(this);
}

void CanvasView::setSelectedIndex(int index)
{
    // No redraw now, but the next one shows the new selection everywhere.
    markRegionDirty(m_selectedIndex);
    // Stored unchecked: -1 or an index past the list means no selection, as validIndex() is asked
    // before a region is looked up. The delegate is not called, unlike for a selection by mouse.
    m_selectedIndex = index;
    markRegionDirty(m_selectedIndex);
    CanvasAccessible::canvasChanged(this);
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
    // Equal cache keys mean shared image data, so no pixels are compared. The same picture loaded
    // twice has two keys and is drawn again.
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
    // The copies of the picture going would only hold it in memory.
    releaseCopies(m_libraryImage.cacheKey());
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
    // The limits apply on reading only; m_libraryTop keeps the value it was given. With a top of
    // 0.6 and a canvas starting at y 40 and 500 high, the band starts at 340 and is 200 high.
    const double top = std::clamp(m_libraryTop, 0.05, 0.95);
    return QRectF(c.left(), c.top() + top * c.height(), c.width(), (1 - top) * c.height());
}

void CanvasView::changeLibrary(const std::function<void()> &change)
{
    // Only the band and what lies over it are drawn again.
    const QRectF before = libraryBand();
    change();
    // The change itself is made in any case; only the marking is skipped, when there is no picture
    // to draw or the whole frame is marked already.
    if (m_libraryImage.isNull() || m_frameDirtyAll) {
        return;
    }
    m_frameDirty += before.united(libraryBand()).toAlignedRect().adjusted(-1, -1, 1, 1);
    redrawDirty();
}

void CanvasView::redrawAll()
{
    // The flag covers everything, so the collected area is dropped, and markRegionDirty() adds
    // nothing while the flag is set.
    m_frameDirtyAll = true;
    m_frameDirty = QRegion();
    update();
}

// An invalid index is ignored, so callers can pass an old selection of -1 without checking it.
void CanvasView::markRegionDirty(int index)
{
    if (!m_frameDirtyAll && validIndex(m_regions, index)) {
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
    // Rounded rather than cut off: 1.15 * 100 comes out just below 115 in floating point and would
    // show as 114.
    return int(std::lround(m_zoom * 100));
}

QRectF CanvasView::innerArea() const
{
    return QRectF(QWidget::rect()).adjusted(margin, margin, -margin, -margin);
}

// View points per canvas point at which the whole canvas just fits. The smaller ratio decides: if
// the width allows 0.5 and the height 0.4, the result is 0.4 and neither side is cut off. 0 says
// that the view is too small to fit anything.
double CanvasView::fitScale() const
{
    const QRectF inner = innerArea();
    if (inner.width() > minInnerSize && inner.height() > minInnerSize) {
        return std::min(inner.width() / canvasW, inner.height() / canvasH);
    }
    return 0;
}

QRectF CanvasView::canvasRectFor(double zoom, const QPointF &pan) const
{
    const QRectF inner = innerArea();
    const double f = fitScale();
    // The inner area then stands in for the canvas. It can be tiny or even negative in size, which
    // is why code dividing by the canvas size checks or floors it first.
    if (f <= 0) {
        return inner;
    }
    const double s = f * zoom;
    // Centres the scaled canvas in the inner area and then shifts it. The pan is in view points
    // and is not multiplied by the zoom.
    return QRectF(inner.center().x() - canvasW / 2 * s + pan.x(),
                  inner.center().y() - canvasH / 2 * s + pan.y(), canvasW * s, canvasH * s);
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
    // The size is in view points and does not grow with the zoom, so the handle looks the same at
    // every scale.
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
    // The pan is the distance between the centres of canvas and inner area. A canvas 800 wide in
    // an area 600 wide stops overlapping it at 700, so the limit of 700 - panKeepInside keeps that
    // much in sight. The floor of 0 keeps the bounds of the clamp in order when both are small.
    const double limitX = std::max(0.0, (c.width() + inner.width()) / 2 - panKeepInside);
    const double limitY = std::max(0.0, (c.height() + inner.height()) / 2 - panKeepInside);
    m_panOffset = QPointF(std::clamp(m_panOffset.x(), -limitX, limitX),
                          std::clamp(m_panOffset.y(), -limitY, limitY));
}

void CanvasView::setZoom(double zoom, std::optional<QPointF> anchor)
{
    const double z = std::clamp(zoom, zoomMin, zoomMax);
    // Also ends here when the zoom already stands at a limit and is pushed further, so the pan
    // stays put and the delegate hears nothing.
    if (std::abs(z - m_zoom) <= zoomThreshold) {
        return;
    }
    const QPointF p = anchor.value_or(QRectF(QWidget::rect()).center());
    const QRectF before = canvasRect();
    // The anchor's place on the canvas, to be put back under the same view point after the zoom.
    // With left 100, width 400 and an anchor at 200, u is 0.25. Doubling the zoom gives left -100
    // and width 800, which puts that spot at 100, so the pan grows by 100.
    const double u = before.width() > 1 ? (p.x() - before.left()) / before.width() : 0.5;
    const double v = before.height() > 1 ? (p.y() - before.top()) / before.height() : 0.5;
    m_zoom = z;
    const QRectF after = canvasRect();
    m_panOffset += QPointF(p.x() - (after.left() + u * after.width()),
                           p.y() - (after.top() + v * after.height()));
    // Has the last word, so close to the pan limits the anchor can slip from its point.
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
    // Moves on even when clampPan() holds the canvas back, so the canvas follows at once when the
    // pointer turns round.
    m_lastPoint = point;
    clampPan();
    if (m_panOffset != before) {
        redrawAll();
    }
}

QRectF CanvasView::unsnappedDragGeometry(const QPointF &point, const QRectF &c) const
{
    // From where the drag began, so a snapped region lets go again once the pointer moves on.
    // The travel is measured on the canvas, so a zoom in the middle of a drag keeps the region
    // under the pointer.
    const SkinRegion &region = m_regions[m_dragIndex];
    const QPointF at = canvasFraction(point, c);
    const double dx = at.x() - m_pressFraction.x();
    const double dy = at.y() - m_pressFraction.y();
    if (m_dragMode == DragMode::Move) {
        // Keeps the region within the canvas at its present size. With a width of 0.3, a start at
        // 0.6 and a travel of 0.2, x would be 0.8 and is held at 0.7.
        const double y = std::min(1 - region.h, std::max(m_dragStart.top() + dy, 0.0));
        const double x = std::min(1 - region.w, std::max(m_dragStart.left() + dx, 0.0));
        return QRectF(x, y, region.w, region.h);
    }
    // The handle sits on the bottom-right corner: the top-left corner stays.
    const double h = std::min(1 - region.y, std::max(m_dragStart.height() + dy, minRegionSize));
    // Growth stops at the canvas edge: with x at 0.5, a start width of 0.2 and a travel of 0.6,
    // 0.8 becomes 0.5. The edge is applied last, so where less room than minRegionSize is left,
    // the edge wins over the minimum.
    const double w = std::min(1 - region.x, std::max(m_dragStart.width() + dx, minRegionSize));
    return QRectF(region.x, region.y, w, h);
}

// Snapping works in canvas points, where a distance means the same in both directions; fractions
// would give that only on a square canvas. The geometry is converted on the way in and the result
// on the way back.
Snapping::Result CanvasView::snapDragGeometry(const QRectF &geometry, const QRectF &c) const
{
    const QSizeF canvas(canvasW, canvasH);
    Snapping::Scene scene;
    scene.canvas = canvas;
    // The view's own points per canvas point: device independent, so the distance on screen
    // is the same at every pixel density.
    scene.threshold = Snapping::canvasThreshold(c.width() / canvasW);
    scene.others.reserve(m_regions.size());
    for (int i = 0; i < m_regions.size(); ++i) {
        // The dragged region is left out, or it would snap to its own last position.
        if (i != m_dragIndex) {
            scene.others.append(inPoints(::geometry(m_regions[i])));
        }
    }
    const QRectF points = inPoints(geometry);
    Snapping::Result result;
    if (m_dragMode == DragMode::Move) {
        result = Snapping::snapMove(points, scene);
    } else {
        Snapping::Edges edges;
        edges.right = true;
        edges.bottom = true;
        result = Snapping::snapResize(
            points, edges, QSizeF(minRegionSize * canvas.width(), minRegionSize * canvas.height()),
            scene);
    }
    result.rect = inFractions(result.rect);
    return result;
}

void CanvasView::dragRegionTo(const QPointF &point, Qt::KeyboardModifiers modifiers)
{
    // setRegions() can replace the list in the middle of a drag, so index and lock are checked at
    // every step and not only at the press.
    if (!validIndex(m_regions, m_dragIndex) || m_regions[m_dragIndex].locked) {
        return;
    }
    const QRectF c = canvasRect();
    if (!(c.width() > 1 && c.height() > 1)) {
        return;
    }
    // Kept so that pressing or releasing Control can repeat this step without a mouse event.
    m_lastPoint = point;
    const QRectF unsnapped = unsnappedDragGeometry(point, c);
    // Ctrl (⌘ on macOS) turns snapping off for as long as it is held.
    Snapping::Result snapped{unsnapped, {}};
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        snapped = snapDragGeometry(unsnapped, c);
    }
    markRegionDirty(m_dragIndex);
    SkinRegion &region = m_regions[m_dragIndex];
    const QRectF before = ::geometry(region);
    const QRectF r = snapped.rect;
    // The snap lands on the canvas edge exactly; the clamps only take off rounding.
    if (m_dragMode == DragMode::Move) {
        region.y = std::min(1 - region.h, std::max(r.top(), 0.0));
        region.x = std::min(1 - region.w, std::max(r.left(), 0.0));
    } else {
        region.h = std::min(1 - region.y, std::max(r.height(), minRegionSize));
        region.w = std::min(1 - region.x, std::max(r.width(), minRegionSize));
    }
    // Stays set once the geometry has changed, even if the region is later dragged back to its
    // start; endRegionDrag() then still reports the drag.
    if (::geometry(region) != before) {
        m_dragChanged = true;
    }
    // The second mark covers the new place, as the one before the change covered the old.
    markRegionDirty(m_dragIndex);
    // With snapping off the list is empty, which takes away guides still showing from the step
    // before.
    setGuides(snapped.guides);
    redrawDirty();
    notifyChangeRegion(m_dragIndex);
}

void CanvasView::setGuides(const QList<Snapping::Guide> &guides)
{
    if (guides == m_guides) {
        return;
    }
    // Only the guides that go or come are painted again; they lie over the frame, so the frame
    // itself has nothing to draw for them.
    for (const Snapping::Guide &guide : std::as_const(m_guides)) {
        if (!guides.contains(guide)) {
            update(guideBounds(guide).toAlignedRect());
        }
    }
    for (const Snapping::Guide &guide : guides) {
        if (!m_guides.contains(guide)) {
            update(guideBounds(guide).toAlignedRect());
        }
    }
    m_guides = guides;
}

void CanvasView::endRegionDrag()
{
    // The drag state is copied and reset before the delegate is called, so a delegate that calls
    // back into the view finds no drag in progress. The end of a pan comes through here too and
    // reports no region.
    const bool regionDrag = m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize;
    const int index = m_dragIndex;
    const bool changed = m_dragChanged;
    const bool resized = m_dragMode == DragMode::Resize && changed;
    m_dragMode = DragMode::None;
    m_dragIndex = -1;
    m_dragChanged = false;
    setGuides({});
    if (resized) {
        markRegionDirty(index); // drawn quickly while resized: now exactly
    }
    redrawDirty();
    // A click that only selects leaves changed false, so no finished drag is reported for it.
    if (regionDrag && changed && hasDelegate()) {
        m_delegate->canvasDidFinishRegionDrag(this, index);
    }
    CanvasAccessible::canvasChanged(this);
}

void CanvasView::leftMouseDown(const QPointF &point)
{
    m_lastPoint = point;
    // With Space held, or in a view that cannot be edited, a press pans wherever it lands and
    // leaves the selection alone.
    if (m_spaceHeld || !m_editable) {
        m_dragMode = DragMode::Pan;
        m_dragIndex = -1;
        return;
    }

    const auto pick = [&](int index, DragMode mode) {
        m_dragIndex = index;
        m_dragMode = mode;
        // The fixed origin of the drag. Each later step is computed from this point and from
        // m_dragStart, not from the step before, so snapping and rounding do not add up.
        m_pressFraction = canvasFraction(point, canvasRect());
        m_dragStart = ::geometry(m_regions[index]);
        m_dragChanged = false;
        if (index != m_selectedIndex) {
            markRegionDirty(m_selectedIndex);
            m_selectedIndex = index;
            markRegionDirty(index);
            // Called when the drag state and the new index are in place, so the delegate sees the
            // view as it now stands.
            notifySelect(index);
            CanvasAccessible::canvasChanged(this);
        }
        redrawDirty();
    };

    // The selected region's handle first, then every other handle from the top down.
    QList<int> candidates;
    // With three regions and region 1 selected, the order is 1, 2, 0, so overlapping handles go to
    // the selected region first.
    if (validIndex(m_regions, m_selectedIndex)) {
        candidates.append(m_selectedIndex);
    }
    for (int i = int(m_regions.size()) - 1; i >= 0; --i) {
        if (i != m_selectedIndex) {
            candidates.append(i);
        }
    }
    // All handles are tried before any region body, so a press on a handle that lies over another
    // region resizes instead of picking that region.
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
            // A locked region can be selected but not moved. It also shields what lies below it,
            // because the search ends at the first hit.
            pick(i, m_regions[i].locked ? DragMode::None : DragMode::Move);
            return;
        }
    }

    // A press on an empty place pans and keeps the selection.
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
    if (m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize) {
        endRegionDrag(); // another button ends a move or resize as its release would
    }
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
        dragRegionTo(point, event->modifiers());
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
        // Read first, because endRegionDrag() resets the mode.
        const bool panning = m_dragMode == DragMode::Pan;
        endRegionDrag();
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
    // Accepted even when nothing follows, so a parent widget does not scroll along.
    event->accept();
    const bool precise = hasPreciseDeltas(*event);
    // A usual wheel notch reports 120, so notches are counted in ones and a trackpad in pixels.
    // Sideways scrolling leaves d at 0 and the zoom as it is.
    const double d = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
    if (std::abs(d) <= 0.0001) {
        return;
    }
    // The exponent makes steps multiply, so zooming in and then out by the same amount returns to
    // the start within the limits. Six notches, or 90 precise pixels, change the zoom by a factor
    // of wheelBase.
    const double factor = std::pow(wheelBase, d / (precise ? 90.0 : 6.0));
    setZoom(m_zoom * factor, event->position());
}

void CanvasView::nativeGesture(QNativeGestureEvent *event)
{
    if (event->gestureType() == Qt::ZoomNativeGesture) {
        // The value is the change since the last event: 0.1 enlarges to 1.1 times the present
        // zoom.
        setZoom(m_zoom * (1 + event->value()), event->position());
    }
}

bool CanvasView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The editing keys belong to the focused canvas, even where a window shortcut has them.
        if (takesEditingKeys() && editingIntent(*static_cast<QKeyEvent *>(event))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // reaches performEditingKey(), instead of triggering the shortcut.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        performNavigationKey(*static_cast<QKeyEvent *>(event))) {
        // Before QWidget's own handling, which would move the focus on with Tab.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        nativeGesture(static_cast<QNativeGestureEvent *>(event));
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool CanvasView::takesEditingKeys() const
{
    return hasFocus() && m_editable && validIndex(m_regions, m_selectedIndex);
}

// True means that the key is used up, even if nothing was done; false lets keyPressEvent() go on
// with it.
bool CanvasView::performEditingKey(const QKeyEvent &event)
{
    const std::optional<KeyIntent> intent = editingIntent(event);
    if (!intent || !takesEditingKeys()) {
        return false;
    }
    if (m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize || !hasDelegate()) {
        return true; // taken, but nothing happens to a region under the pointer
    }
    switch (intent->kind) {
    case KeyIntent::Nudge:
        // The view does not move the region itself. Shift+Up reaches the delegate as (0, -10), and
        // the delegate decides what becomes of it.
        m_delegate->canvasNudge(this, intent->dx, intent->dy);
        break;
    case KeyIntent::Delete:
        m_delegate->canvasDeleteRequested(this);
        break;
    case KeyIntent::Duplicate:
        m_delegate->canvasDuplicateRequested(this);
        break;
    }
    return true;
}

// Called from event() ahead of the normal key handling. True uses the key up; false leaves it to
// QWidget, so Tab can then move the focus on.
bool CanvasView::performNavigationKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool regionDrag = m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize;
    const bool selection = m_editable && validIndex(m_regions, m_selectedIndex);
    switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab may come as Backtab or as Tab with the Shift flag; both walk backwards.
        const bool backward =
            event.key() == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
        if (modifiers & Qt::AltModifier) {
            return false;
        }
        // Qt reads the Control key of macOS as Meta, and ⌃Tab would otherwise come as Tab.
        if (modifiers & (Qt::ControlModifier | Qt::MetaModifier)) {
            // Plain Tab walks the regions, so this combination is the keyboard's way out of the
            // canvas.
            focusNextPrevChild(!backward);
            return true;
        }
        if (!m_editable || m_regions.isEmpty() || !hasDelegate()) {
            return false; // nothing to walk: Tab moves on as elsewhere
        }
        // During a move or resize the key is swallowed, so the selection does not change under the
        // pointer.
        if (!regionDrag) {
            m_delegate->canvasSelectNext(this, backward ? -1 : 1);
        }
        return true;
    }
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier || !selection || !hasDelegate()) {
            return false;
        }
        if (!regionDrag) {
            m_delegate->canvasClearSelection(this);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers != Qt::NoModifier || !selection || !hasDelegate()) {
            return false;
        }
        if (!regionDrag) {
            m_delegate->canvasEditSelected(this);
        }
        return true;
    default:
        return false;
    }
}

void CanvasView::keyPressEvent(QKeyEvent *event)
{
    // The modifiers sent with a modifier key's own event need not reflect that key, so Control is
    // added here and taken out in keyReleaseEvent(), whatever the event says.
    if (event->key() == Qt::Key_Control &&
        (m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize)) {
        // Snapping lets go at once, without waiting for the pointer to move.
        dragRegionTo(m_lastPoint, event->modifiers() | Qt::ControlModifier);
        event->accept();
        return;
    }
    if (performEditingKey(*event)) {
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Space) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held key repeats its press; only the first one changes anything.
    if (!m_spaceHeld) {
        m_spaceHeld = true;
        updateCursor();
    }
}

void CanvasView::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control &&
        (m_dragMode == DragMode::Move || m_dragMode == DragMode::Resize)) {
        dragRegionTo(m_lastPoint, event->modifiers() & ~Qt::ControlModifier);
        event->accept();
        return;
    }
    if (event->key() != Qt::Key_Space) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Auto-repeat also sends releases while Space is still down. Acting on them would end the pan
    // in the middle of the drag.
    if (event->isAutoRepeat()) {
        return;
    }
    m_spaceHeld = false;
    // A pan in progress ends with the key, even if the mouse button is still down.
    if (m_dragMode == DragMode::Pan) {
        m_dragMode = DragMode::None;
    }
    updateCursor();
}

void CanvasView::updateCursor()
{
    // A pan by the right or middle button comes before Space, so the closed hand stays while both
    // are held.
    if (m_buttonPan) {
        setCursor(Qt::ClosedHandCursor);
    } else if (m_spaceHeld) {
        setCursor(Qt::OpenHandCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}
