/*
 * Answers a screen reader's questions about one region by looking it up in the canvas by index at
 * the moment of each call. Text, rectangle, state and action go through isValid() first, because
 * this object can outlive both the canvas and the region.
 */
#include "ui/views/CanvasRegionAccessible.h"

#include "ui/views/CanvasAccessible.h"
#include "ui/views/CanvasView.h"

#include "model/RegionSpokenText.h"

#include <QWidget>
#include <QWindow>

CanvasRegionAccessible::CanvasRegionAccessible(CanvasView *canvas, int index)
    : m_canvas(canvas)
    , m_index(index)
{}

bool CanvasRegionAccessible::isValid() const
{
    // Only the position is checked: after a removal the same index can stand for the region that
    // moved into its place.
    return m_canvas && m_index >= 0 && m_index < m_canvas->regions().size();
}

QWindow *CanvasRegionAccessible::window() const
{
    if (!m_canvas) {
        return nullptr;
    }
    const QWidget *top = m_canvas->window();
    return top ? top->windowHandle() : nullptr;
}

QAccessibleInterface *CanvasRegionAccessible::parent() const
{
    return m_canvas ? QAccessible::queryAccessibleInterface(m_canvas.data()) : nullptr;
}

QString CanvasRegionAccessible::text(QAccessible::Text t) const
{
    if (!isValid()) {
        return {};
    }
    const SkinRegion &region = m_canvas->regions().at(m_index);
    switch (t) {
    case QAccessible::Name:
        return RegionSpokenText::name(region);
    case QAccessible::Description:
        return RegionSpokenText::description(region);
    default:
        return {};
    }
}

QRect CanvasRegionAccessible::rect() const
{
    if (!isValid()) {
        return {};
    }
    const QRectF local = m_canvas->rect(m_canvas->regions().at(m_index));
    const QPoint origin = m_canvas->mapToGlobal(QPoint(0, 0));
    // Shifts view coordinates to screen coordinates, then rounds outwards so the whole region is
    // covered: 10.4 to 20.6 becomes 10 to 21.
    return local.translated(origin).toAlignedRect();
}

QAccessible::State CanvasRegionAccessible::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    const bool selected = m_canvas->selectedIndex() == m_index;
    state.selected = selected;
    // Keyboard focus sits on the canvas widget, so the selected region reports it in the widget's
    // place.
    state.focused = selected && m_canvas->hasFocus();
    const QRectF local = m_canvas->rect(m_canvas->regions().at(m_index));
    if (!m_canvas->isVisible()) {
        state.invisible = true;
    }
    if (!local.intersects(QRectF(m_canvas->QWidget::rect()))) {
        state.offscreen = true;
    }
    return state;
}

void *CanvasRegionAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface) {
        // The caller receives a void pointer and reads it as the action interface. With two base
        // classes that part lies at its own address, so the cast must come before the conversion.
        return static_cast<QAccessibleActionInterface *>(this);
    }
    return nullptr;
}

QStringList CanvasRegionAccessible::actionNames() const
{
    return isValid() ? QStringList{pressAction()} : QStringList();
}

void CanvasRegionAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !isValid()) {
        return;
    }
    if (auto *canvas = dynamic_cast<CanvasAccessible *>(parent())) {
        canvas->activateRegion(m_index);
    }
}
