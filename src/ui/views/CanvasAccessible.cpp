/*
 * Presents the canvas's regions to assistive tools as child items and turns changes of the canvas
 * into accessibility events. After a change, canvasChanged() finds the canvas's interface and runs
 * sync(), which compares a fresh snapshot with what was last told, sends the differences and
 * remembers them. Child interfaces are made on demand by childInterface() and held by id, one
 * place per region. They are dropped by rebuild() when the list's make-up changes, and by the
 * destructor. Between a change of the canvas and the next sync() these lists can differ in length
 * from the canvas's regions, so indexes are checked before use.
 */
#include "ui/views/CanvasAccessible.h"

#include "ui/views/CanvasRegionAccessible.h"
#include "ui/views/CanvasView.h"

#include "model/RegionSpokenText.h"

#include <algorithm>

namespace {

bool dragging(const CanvasView *canvas)
{
    return canvas->dragMode() == CanvasView::DragMode::Move ||
           canvas->dragMode() == CanvasView::DragMode::Resize;
}

// Turns an index outside the list into -1, so callers have a single value for "nothing selected".
int validSelection(const CanvasView *canvas)
{
    const int index = canvas->selectedIndex();
    return index >= 0 && index < canvas->regions().size() ? index : -1;
}

void send(QAccessibleInterface *iface, QAccessible::Event type)
{
    if (iface) {
        QAccessibleEvent event(iface, type);
        QAccessible::updateAccessibility(&event);
    }
}

// The event says which state flag changed, not its new value; the listener asks the item for that.
// So the same event serves an item that gains the selection and one that loses it.
void sendSelected(QAccessibleInterface *iface)
{
    if (iface) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(iface, changed);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace

// Starts from what the canvas shows now, so the first sync() does not announce existing regions or
// the present selection as news.
CanvasAccessible::CanvasAccessible(CanvasView *canvas)
    : QAccessibleWidget(canvas, QAccessible::List)
    , m_heard(heardNow(canvas))
    , m_heardSelection(validSelection(canvas))
{
    m_children.fill(0, m_heard.size());
}

CanvasAccessible::~CanvasAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_children)) {
        // An id can outlive its interface in Qt's registry, so it is looked up before the
        // deletion.
        if (id != 0 && QAccessible::accessibleInterface(id)) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

QAccessibleInterface *CanvasAccessible::create(const QString &className, QObject *object)
{
    // Qt asks the factory about objects of other classes too. The class name is what makes the
    // cast below valid, and null leaves the object to other factories.
    if (className == QLatin1String("CanvasView") && object && object->isWidgetType()) {
        return new CanvasAccessible(static_cast<CanvasView *>(object));
    }
    return nullptr;
}

void CanvasAccessible::canvasChanged(CanvasView *canvas)
{
    // Without an active listener no interface is made just to be told of changes.
    if (!canvas || !QAccessible::isActive()) {
        return;
    }
    if (auto *iface =
            dynamic_cast<CanvasAccessible *>(QAccessible::queryAccessibleInterface(canvas))) {
        iface->sync();
    }
}

QString CanvasAccessible::leavingHint()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("Tab 切换区域，⌃Tab 离开画布");
#else
    return QStringLiteral("Tab 切换区域，Ctrl+Tab 离开画布");
#endif
}

CanvasView *CanvasAccessible::canvas() const
{
    return static_cast<CanvasView *>(widget());
}

QList<CanvasAccessible::Heard> CanvasAccessible::heardNow(const CanvasView *canvas)
{
    QList<Heard> heard;
    heard.reserve(canvas->regions().size());
    for (const SkinRegion &region : canvas->regions()) {
        heard.append(
            {region.key, RegionSpokenText::name(region), RegionSpokenText::description(region)});
    }
    return heard;
}

void CanvasAccessible::sync()
{
    const CanvasView *view = canvas();
    if (!view) {
        return;
    }
    const QList<Heard> now = heardNow(view);
    // A region that moved to another place in the list is a new item there; a renamed one is
    // the same item with a new name.
    bool reordered = now.size() != m_heard.size();
    // Going from keys A, B to B, A, the first place holds B, which was known elsewhere, so the
    // list counts as reordered. Going from A, B to C, B, the key C is new, so the first item
    // counts as renamed and keeps its interface.
    for (int i = 0; !reordered && i < now.size(); ++i) {
        if (now[i].key == m_heard[i].key) {
            continue;
        }
        reordered = std::any_of(m_heard.cbegin(), m_heard.cend(),
                                [&](const Heard &old) { return old.key == now[i].key; });
    }

    if (reordered) {
        // Comes before the loop below, which needs m_children cleared and sized for the new
        // regions.
        rebuild();
        m_heard = now;
        // The old index means nothing in the new list. With -1 no item is told it lost the
        // selection, and the present selection is announced afresh.
        m_heardSelection = -1;
        for (int i = 0; i < m_heard.size(); ++i) {
            send(childInterface(i), QAccessible::ObjectCreated);
        }
    } else {
        // While a drag is under way the place is told once, when it ends.
        const bool placeSettled = !dragging(view);
        for (int i = 0; i < now.size(); ++i) {
            Heard &old = m_heard[i];
            // Takes over a renamed region's key, so the next comparison finds the item unchanged.
            old.key = now[i].key;
            if (old.name != now[i].name) {
                old.name = now[i].name;
                send(childInterface(i), QAccessible::NameChanged);
            }
            // During a drag the old description is kept, so the difference is still there for the
            // first sync() after the drag ends.
            if (placeSettled && old.description != now[i].description) {
                old.description = now[i].description;
                send(childInterface(i), QAccessible::DescriptionChanged);
            }
        }
    }

    const int selection = validSelection(view);
    if (selection == m_heardSelection) {
        return;
    }
    if (m_heardSelection >= 0) {
        sendSelected(childInterface(m_heardSelection));
    }
    m_heardSelection = selection;
    if (selection >= 0) {
        sendSelected(childInterface(selection));
        if (view->hasFocus()) {
            send(childInterface(selection), QAccessible::Focus);
        }
    }
}

void CanvasAccessible::rebuild()
{
    for (int i = 0; i < m_children.size(); ++i) {
        const QAccessible::Id id = m_children[i];
        if (id == 0) {
            continue;
        }
        if (QAccessibleInterface *old = QAccessible::accessibleInterface(id)) {
            // Sent while the interface still exists, since the event refers to it; the deletion
            // has to follow.
            send(old, QAccessible::ObjectDestroyed);
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    m_children.fill(0, canvas()->regions().size());
}

// Gives the same object for an index until rebuild(), which is how items keep their identity. If
// the registry no longer holds the stored id, a new interface takes its place.
QAccessibleInterface *CanvasAccessible::childInterface(int index) const
{
    if (index < 0 || index >= m_children.size()) {
        return nullptr;
    }
    if (m_children[index] != 0) {
        if (QAccessibleInterface *iface = QAccessible::accessibleInterface(m_children[index])) {
            return iface;
        }
    }
    auto *iface = new CanvasRegionAccessible(canvas(), index);
    m_children[index] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

int CanvasAccessible::indexOfRegion(const QAccessibleInterface *child) const
{
    const auto *region = dynamic_cast<const CanvasRegionAccessible *>(child);
    // The item counts only if its id is the one stored at its index, so an item left from before a
    // rebuild() gives -1.
    if (!region || region->index() >= m_children.size() ||
        m_children[region->index()] !=
            QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child))) {
        return -1;
    }
    return region->index();
}

void CanvasAccessible::activateRegion(int index)
{
    CanvasView *view = canvas();
    if (!view || index < 0 || index >= view->regions().size()) {
        return;
    }
    // The keyboard goes to the canvas even when it is not editable or the region is already
    // selected; only the selection depends on those.
    view->setFocus(Qt::OtherFocusReason);
    if (view->isEditable() && index != view->selectedIndex()) {
        view->setSelectedIndex(index);
        view->notifySelect(index);
        view->redrawDirty();
    }
}

QString CanvasAccessible::text(QAccessible::Text t) const
{
    // A name or description set on the widget itself wins over these defaults.
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        return QStringLiteral("画布");
    }
    if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
        return leavingHint();
    }
    return QAccessibleWidget::text(t);
}

int CanvasAccessible::childCount() const
{
    return int(m_children.size());
}

QAccessibleInterface *CanvasAccessible::child(int index) const
{
    return childInterface(index);
}

int CanvasAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    return indexOfRegion(child);
}

QAccessibleInterface *CanvasAccessible::childAt(int x, int y) const
{
    // The point arrives in screen coordinates, while the regions' rectangles are in the canvas's
    // own.
    const CanvasView *view = canvas();
    const QPointF point = view->mapFromGlobal(QPoint(x, y));
    // The topmost region first, as a click picks it.
    for (int i = int(view->regions().size()) - 1; i >= 0 && i < m_children.size(); --i) {
        if (view->rect(view->regions().at(i)).contains(point)) {
            return childInterface(i);
        }
    }
    return nullptr;
}

QAccessibleInterface *CanvasAccessible::focusChild() const
{
    const CanvasView *view = canvas();
    const int selection = validSelection(view);
    // Null without the keyboard or a selection, so no item claims a focus that the canvas lacks.
    return view->hasFocus() && selection >= 0 ? childInterface(selection) : nullptr;
}
