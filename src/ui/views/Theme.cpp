/*
 * Supplies the fonts, the rounded card look and the dark palette that widgets share. The font
 * functions turn a pixel size into points through the screen's logical DPI, so that the same
 * number gives the same height on screens of different DPI. cardAppearance() attaches a helper
 * object to a view; from then on it works through events alone, painting the card when the view
 * paints and renewing the children's masks when the view or a child changes geometry. The view
 * owns the helper, which therefore lives exactly as long as the card needs it.
 */
#include "ui/views/Theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Theme {

namespace {

// Logical dots per inch of the screen the widgets are drawn for (72 on macOS, usually 96
// elsewhere). Font sizes are given in device-independent pixels and converted through it.
double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchY();
        if (dpi > 1) {
            return dpi;
        }
    }
    // Used without a screen or with a reported DPI of 1 or less, so that the division in the font
    // functions never meets zero.
    return 96;
}

QString systemFamily()
{
#if defined(Q_OS_LINUX)
    // The search runs once, on the first call, and its result is kept for the rest of the process.
    // QFontDatabase needs a QGuiApplication, so no font may be asked for before that exists. The
    // candidates are tried in order of preference, and the general system font serves when none is
    // installed.
    static const QString family = [] {
        for (const QString &candidate :
             {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
              QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei")}) {
            if (QFontDatabase::hasFamily(candidate)) {
                return candidate;
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
#else
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
#endif
}

// Paints a card behind its children and clips the children to the rounded bounds inside the
// border: each direct child widget reaching into a corner gets a mask (not anti-aliased; the
// border drawn around it hides the steps).
class CardPainter : public QObject
{
public:
    CardPainter(QWidget *view, double radius, const QColor &fill)
        : QObject(view)
        , m_view(view)
        , m_radius(radius)
        , m_fill(fill)
    {
        // cardAppearance() finds the helper by this name. The class has no Q_OBJECT, so
        // findChild() cannot tell it from other QObjects, and no other direct child of the view
        // may carry the name.
        setObjectName(QStringLiteral("vellacorCardAppearance"));
        view->installEventFilter(this);
        // Children that exist already send no ChildAdded event, so they are hooked up here. The
        // list also holds this object, which watch() skips because it is not a widget.
        for (QObject *child : view->children()) {
            watch(child);
        }
        clipChildren();
    }

    void set(double radius, const QColor &fill)
    {
        m_radius = radius;
        m_fill = fill;
        clipChildren();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view) {
            // One of the children moved or changed size.
            auto *child = static_cast<QWidget *>(watched);
            // The mask is in the child's own coordinates, so a mere move makes it stale too. The
            // filter stays installed on a child that has gone to another parent, and the parent
            // check then ignores its events.
            if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                child->parentWidget() == m_view) {
                clip(child);
            }
            return false;
        }
        switch (event->type()) {
        case QEvent::Paint:
            paint();
            break;
        case QEvent::Resize:
            clipChildren();
            break;
        case QEvent::ChildAdded:
            // Qt can send this while the child's constructor is still running, so watch() may rely
            // on nothing beyond the QWidget base.
            watch(static_cast<QChildEvent *>(event)->child());
            break;
        default:
            break;
        }
        // Returning false lets the view handle the event as well, so its own paintEvent() draws on
        // top of the card.
        return false;
    }

private:
    void paint()
    {
        QPainter painter(m_view);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so half its width is taken off each side. For a view
        // 100 wide the outline runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing
        // cut off.
        const QRectF bounds =
            QRectF(m_view->rect())
                .adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2);
        painter.setPen(QPen(line, hairline));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(bounds, m_radius, m_radius);
    }

    void watch(QObject *child)
    {
        // Widgets only; a child window is not inside the card.
        if (!child->isWidgetType() || static_cast<QWidget *>(child)->isWindow()) {
            return;
        }
        auto *widget = static_cast<QWidget *>(child);
        widget->installEventFilter(this);
        clip(widget);
    }

    QPainterPath inside() const
    {
        const QRectF inner =
            QRectF(m_view->rect()).adjusted(hairline, hairline, -hairline, -hairline);
        // Taking the border's width off the radius keeps the inner curve parallel to the outer
        // one: 12 becomes 11. A radius below the hairline ends at 0, not below it.
        const double radius = std::max(m_radius - hairline, 0.0);
        QPainterPath path;
        path.addRoundedRect(inner, radius, radius);
        return path;
    }

    void clipChildren()
    {
        for (QObject *child : m_view->children()) {
            if (child->isWidgetType()) {
                clip(static_cast<QWidget *>(child));
            }
        }
    }

    void clip(QWidget *child)
    {
        if (child->isWindow()) {
            return;
        }
        const QPainterPath path = inside();
        const QRect geometry = child->geometry();
        // A child clear of the corners needs no mask, and one left from an earlier geometry is
        // removed. Masks of direct children belong to this class: one set elsewhere is cleared or
        // overwritten here.
        if (path.contains(QRectF(geometry))) {
            if (!child->mask().isEmpty()) {
                child->clearMask();
            }
            return;
        }
        // Shifts the shape from the view's coordinates to the child's: for a child at (1, 1), the
        // inner edge at 1 becomes 0.
        const QRegion region(path.translated(-geometry.topLeft()).toFillPolygon().toPolygon());
        child->setMask(region.intersected(child->rect()));
    }

    QWidget *m_view;
    double m_radius;
    QColor m_fill;
};

} // namespace

QFont font(double size, QFont::Weight weight)
{
    QFont result(systemFamily());
    // A point is 1/72 inch, so a size of 12.5 gives 9.375 points at 96 DPI and stays 12.5 at 72.
    result.setPointSizeF(size * 72.0 / logicalDpi());
    result.setWeight(weight);
    return result;
}

QFont monospacedDigitFont(double size, QFont::Weight weight)
{
    // Qt 6.4 has no switch for tabular figures; the CJK sans families draw their digits with
    // one common advance already.
    return font(size, weight);
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(size * 72.0 / logicalDpi());
    result.setWeight(weight);
    return result;
}

void cardAppearance(QWidget *view, double radius, const QColor &fill)
{
    if (!view) {
        return;
    }
    auto *painter = view->findChild<CardPainter *>(QStringLiteral("vellacorCardAppearance"),
                                                   Qt::FindDirectChildrenOnly);
    if (painter) {
        painter->set(radius, fill);
    } else {
        new CardPainter(view, radius, fill);
    }
    // An automatic fill would cover the whole rectangle before the card is painted and show as
    // square corners around it.
    view->setAutoFillBackground(false);
    view->update();
}

void applyDarkAppearance(QWidget *window, const QColor &background)
{
    if (!window) {
        return;
    }
    QPalette palette;
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, card);
    palette.setColor(QPalette::AlternateBase, cardHover);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, textFaint);
    palette.setColor(QPalette::Button, card);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, accent);
    palette.setColor(QPalette::HighlightedText, onAccent);
    palette.setColor(QPalette::ToolTipBase, card);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Light, cardHover);
    palette.setColor(QPalette::Midlight, line);
    palette.setColor(QPalette::Mid, line);
    palette.setColor(QPalette::Dark, bg);
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Link, accentBright);
    // Must follow the calls above: setColor() without a group writes all colour groups and would
    // overwrite these disabled colours.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, textFaint);
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace Theme
