/*
 * Draws one skin card and handles its pointer, keyboard and focus input. A left click, Space,
 * Return or Enter only emits selected(); the active look changes when setActive() is called. Cards
 * under the same parent act as a single tab stop, which updateTabStop() picks anew on setActive()
 * and on focus changes, while Up and Down move the focus between them. badgeRect() and
 * displayedTitle() serve both painting and the tooltip, so the full title is offered only when the
 * painted one is cut.
 */
#include "ui/views/SkinCardView.h"

#include "ui/views/FocusRing.h"
#include "ui/views/HoverText.h"
#include "ui/views/SkinCardAccessible.h"
#include "ui/views/TabStops.h"
#include "ui/views/Theme.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Draws text with the top of its line box at `topLeft`.
void drawTextAt(QPainter &painter, const QPointF &topLeft, const QString &text, const QFont &font,
                const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetricsF(font).ascent()), text);
}

// The thumbnail ends at 12 + 32 = 44, which leaves 10 before the text.
constexpr double titleX = 54;
// Room kept between the title and the badge, and between the title and the card's right edge.
constexpr double titleGap = 6;
constexpr double titleRightInset = 10;

QFont titleFont()
{
    return Theme::font(13, QFont::Medium);
}

QFont badgeFont()
{
    return Theme::font(9.5, QFont::DemiBold);
}

// A linear gradient across `rect` at `degrees` from the positive x axis, measured in the card's
// own top-left-origin coordinates, spanning the rectangle from corner to corner.
QLinearGradient angledGradient(const QRectF &rect, double degrees, const QColor &from,
                               const QColor &to)
{
    const double radians = degrees * std::numbers::pi / 180;
    const double dx = std::cos(radians);
    const double dy = std::sin(radians);
    // Half the rectangle's extent along the gradient direction, which puts the end colours at the
    // corners. For the 32 × 32 thumbnail at -50 degrees it is (0.643 + 0.766) × 32 / 2, about
    // 22.5. As y grows downwards, that gradient runs from lower left to upper right.
    const double half = (std::abs(dx) * rect.width() + std::abs(dy) * rect.height()) / 2;
    const QPointF centre = rect.center();
    QLinearGradient gradient(centre - QPointF(dx, dy) * half, centre + QPointF(dx, dy) * half);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// The cards shown in a list, in the order of its layout (cards not laid out yet come last).
QList<SkinCardView *> cardsOf(QWidget *list)
{
    QList<SkinCardView *> cards;
    if (!list) {
        return cards;
    }
    for (SkinCardView *card : list->findChildren<SkinCardView *>(Qt::FindDirectChildrenOnly)) {
        // isHidden() instead of !isVisible(), so that cards still count while their window is not
        // on screen.
        if (!card->isHidden()) {
            cards.append(card);
        }
    }
    const QLayout *layout = list->layout();
    const auto position = [layout](SkinCardView *card) {
        const int index = layout ? layout->indexOf(card) : -1;
        return index < 0 ? std::numeric_limits<int>::max() : index;
    };
    // Cards outside the layout share one position; the stable sort keeps them in the order they
    // were found.
    std::stable_sort(cards.begin(), cards.end(),
                     [&](SkinCardView *a, SkinCardView *b) { return position(a) < position(b); });
    return cards;
}

} // namespace

SkinCardView::SkinCardView(const QString &slotID, QWidget *parent)
    : QWidget(parent)
    , m_slotID(slotID)
    , m_thumbColors(Theme::line, Theme::line)
{
    resize(cardWidth, cardHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Cards start outside the tab order; updateTabStop() lets one of them in.
    setFocusPolicy(Qt::NoFocus);
    setProperty(FocusRing::radiusProperty, 10.0);
    // Each card may do this, as Qt ignores a factory that is already installed.
    QAccessible::installFactory(&SkinCardAccessible::create);
}

void SkinCardView::setActive(bool active)
{
    // Only the announcement depends on a real change. The repaint and the tab stop update run on
    // every call.
    const bool changed = active != m_active;
    m_active = active;
    update();
    updateTabStop();
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        // The event's bits say which states changed, not their new values, so this is true for
        // switching off as well.
        state.selected = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

// Leaves one card reachable with Tab: the focused one, else the active one, else the first. The
// choice is made among cards that are not hidden, but the policy is cleared on every direct child
// card, so a hidden card cannot remain a stop.
void SkinCardView::updateTabStop()
{
    QWidget *list = parentWidget();
    const QList<SkinCardView *> cards = cardsOf(list);
    if (cards.isEmpty()) {
        return;
    }
    SkinCardView *stop = nullptr;
    for (SkinCardView *card : cards) {
        if (card->hasFocus()) {
            stop = card;
        }
    }
    for (SkinCardView *card : cards) {
        if (!stop && card->isActive()) {
            stop = card;
        }
    }
    if (!stop) {
        stop = cards.first();
    }
    // The widget that holds the stop's place: the previous stop (maybe a card on its way out),
    // or the list itself before any card.
    const QList<SkinCardView *> all =
        list->findChildren<SkinCardView *>(Qt::FindDirectChildrenOnly);
    QWidget *place = list->focusPolicy() != Qt::NoFocus ? list : nullptr;
    for (SkinCardView *card : all) {
        if (!place && card != stop && card->focusPolicy() != Qt::NoFocus) {
            place = card;
        }
    }
    stop->setFocusPolicy(TabStops::control);
    if (place) {
        // The old place gives up its focus policy only after the stop has been put next to it in
        // the tab order. Once the list has handed over its place this way, later calls find the
        // previous card instead.
        QWidget::setTabOrder(place, stop);
        place->setFocusPolicy(Qt::NoFocus);
    }
    for (SkinCardView *card : all) {
        if (card != stop) {
            card->setFocusPolicy(Qt::NoFocus);
        }
    }
}

QRectF SkinCardView::badgeRect() const
{
    if (!m_badge || m_badge->isEmpty()) {
        return QRectF();
    }
    const double w = QFontMetricsF(badgeFont()).horizontalAdvance(*m_badge);
    // The pill has 5 of padding on each side of the text and ends 8 before the card's edge: for a
    // text 30 wide it starts at width() - 48 and is 40 wide.
    return QRectF(width() - w - 18, 10, w + 10, 16);
}

QString SkinCardView::displayedTitle() const
{
    const QRectF pill = badgeRect();
    // With that 30 wide badge the title ends at width() - 54, without a badge at width() - 10. On
    // a card too narrow for a title the room is held at 0 instead of going negative.
    const double right = pill.isNull() ? width() - titleRightInset : pill.left() - titleGap;
    return QFontMetricsF(titleFont())
        .elidedText(m_title, Qt::ElideRight, std::max(right - titleX, 0.0));
}

QString SkinCardView::hoverText() const
{
    // Empty when the title fits, which makes HoverText::answer() hide the tooltip.
    return displayedTitle() == m_title ? QString() : m_title;
}

void SkinCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();

    // Half a pixel inwards, so the 1 wide outline covers whole pixels and is not clipped at the
    // edge.
    const QRectF cardRect = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(cardRect, 10, 10);
    painter.fillPath(card,
                     m_active ? Theme::cardActive : (m_hovering ? Theme::cardHover : Theme::card));
    painter.strokePath(card, QPen(m_active ? Theme::accent : Theme::line, 1));

    if (m_active) {
        QPainterPath mark;
        mark.addRoundedRect(QRectF(1, 12, 3, bounds.height() - 24), 1.5, 1.5);
        painter.fillPath(mark, Theme::accentBright);
    }

    const QRectF thumb(12, (bounds.height() - 32) / 2, 32, 32);
    QPainterPath thumbPath;
    thumbPath.addRoundedRect(thumb, 8, 8);
    painter.fillPath(thumbPath,
                     angledGradient(thumb, -50, m_thumbColors.first, m_thumbColors.second));
    painter.strokePath(thumbPath, QPen(Theme::line, Theme::hairline));

    drawTextAt(painter, QPointF(titleX, 11), displayedTitle(), titleFont(),
               m_active ? Theme::text : Theme::textDim);
    drawTextAt(painter, QPointF(titleX, 31), m_subtitle, Theme::font(11),
               m_active ? Theme::accentBright : Theme::textFaint);

    if (const QRectF pill = badgeRect(); !pill.isNull()) {
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, 8, 8);
        painter.fillPath(pillPath, Theme::accentBright);
        drawTextAt(painter, QPointF(pill.x() + 5, pill.y() + 2.5), *m_badge, badgeFont(),
                   Theme::onAccent);
    }
}

void SkinCardView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // Selection happens on the press, not on the release.
    emit selected();
}

void SkinCardView::keyPressEvent(QKeyEvent *event)
{
    // Keys from the number pad carry KeypadModifier, which must not count, or its Enter would do
    // nothing. With other modifiers the key goes to the base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        event->accept();
        const QList<SkinCardView *> cards = cardsOf(parentWidget());
        const auto at = cards.indexOf(this) + (event->key() == Qt::Key_Up ? -1 : 1);
        // There is no wrapping: Down on the last of three cards gives 3 and the focus stays, yet
        // the key counts as handled. A move changes the focus only, not the selection.
        if (at >= 0 && at < cards.size()) {
            cards.at(at)->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Holding the key down selects once; the repeats are swallowed.
        if (!event->isAutoRepeat()) {
            emit selected();
        }
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SkinCardView::focusInEvent(QFocusEvent *event)
{
    updateTabStop();
    QWidget::focusInEvent(event);
}

void SkinCardView::focusOutEvent(QFocusEvent *event)
{
    // Once the focus has left the cards, the stop goes back to the active card, so Tab returns
    // there.
    updateTabStop();
    QWidget::focusOutEvent(event);
}

void SkinCardView::enterEvent(QEnterEvent *event)
{
    // Hover follows the pointer only in the active window.
    if (window()->isActiveWindow()) {
        setHovering(true);
    }
    QWidget::enterEvent(event);
}

void SkinCardView::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

bool SkinCardView::event(QEvent *event)
{
    if (HoverText::answer(this, event, hoverText())) {
        return true;
    }
    if (event->type() == QEvent::WindowDeactivate) {
        setHovering(false);
    } else if (event->type() == QEvent::WindowActivate && underMouse()) {
        // No enter event comes when the window is activated under a resting pointer, so hover is
        // restored here.
        setHovering(true);
    }
    return QWidget::event(event);
}

void SkinCardView::setHovering(bool hovering)
{
    // Enter and activation can both report the same state; only a change repaints.
    if (hovering != m_hovering) {
        m_hovering = hovering;
        update();
    }
}
