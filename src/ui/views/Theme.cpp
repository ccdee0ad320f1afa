#include "ui/views/Theme.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace Theme {

namespace Internal {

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
    return 96;
}

QString systemFamily()
{
#if defined(Q_OS_LINUX)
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

class CardPainter : public QObject
{
public:
    CardPainter(QWidget *view, double radius, const QColor &fill)
        : QObject(view)
        , m_radius(radius)
        , m_fill(fill)
    {
        setObjectName(QStringLiteral("vellacorCardAppearance"));
    }

    void set(double radius, const QColor &fill)
    {
        m_radius = radius;
        m_fill = fill;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *view = static_cast<QWidget *>(watched);
            QPainter painter(view);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF bounds =
                QRectF(view->rect())
                    .adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2);
            painter.setPen(QPen(line, hairline));
            painter.setBrush(m_fill);
            painter.drawRoundedRect(bounds, m_radius, m_radius);
        }
        return false;
    }

private:
    double m_radius;
    QColor m_fill;
};

} // namespace Internal

QFont font(double size, QFont::Weight weight)
{
    QFont result(Internal::systemFamily());
    result.setPointSizeF(size * 72.0 / Internal::logicalDpi());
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
    result.setPointSizeF(size * 72.0 / Internal::logicalDpi());
    result.setWeight(weight);
    return result;
}

void cardAppearance(QWidget *view, double radius, const QColor &fill)
{
    if (!view) {
        return;
    }
    auto *painter = view->findChild<Internal::CardPainter *>(
        QStringLiteral("vellacorCardAppearance"), Qt::FindDirectChildrenOnly);
    if (painter) {
        painter->set(radius, fill);
    } else {
        painter = new Internal::CardPainter(view, radius, fill);
        view->installEventFilter(painter);
    }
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
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, textFaint);
    }
    window->setPalette(palette);
    window->setAutoFillBackground(true);
}

} // namespace Theme
