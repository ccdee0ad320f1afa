/*
 * Measures, cuts and paints a label's text against a line limit. linesFor lays the text out at a
 * width; displayedText uses it to search for the longest cut that fits, and heightForWidth uses it
 * to reserve room. Painting and the hover text both go through displayedText, so the hover shows
 * the whole text just when the drawn one differs.
 */
#include "ui/StatusTextLabel.h"

#include "ui/views/HoverText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

const QChar ellipsis(0x2026);

} // namespace

StatusTextLabel::StatusTextLabel(int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(std::max(maxLines, 1))
{
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusTextLabel::setMinimumLines(int lines)
{
    // Staying within 1 and m_maxLines keeps the bounds of the clamp in heightForWidth in order.
    m_minimumLines = std::clamp(lines, 1, m_maxLines);
    updateGeometry();
}

int StatusTextLabel::linesFor(const QString &text, int width) const
{
    if (width <= 0) {
        return 1;
    }
    int lines = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int count = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++count;
        }
        layout.endLayout();
        // An empty paragraph still takes a line: "a", an empty line and "b" count as 3.
        lines += std::max(count, 1);
    }
    return lines;
}

QString StatusTextLabel::displayedText(int width) const
{
    const QString full = text();
    if (linesFor(full, width) <= m_maxLines) {
        return full;
    }
    // The longest middle cut that still fits: keep `keep` characters, split between head and tail.
    int low = 0;
    int high = int(full.size());
    while (low < high) {
        // Rounding up lets the search end: with low 4 and high 5, keep is 5, so either low or high
        // moves. Rounding down would try 4 again forever.
        const int keep = (low + high + 1) / 2;
        const int head = (keep + 1) / 2;
        const QString candidate = full.left(head) + ellipsis + full.right(keep - head);
        if (linesFor(candidate, width) <= m_maxLines) {
            low = keep;
        } else {
            high = keep - 1;
        }
    }
    // An odd count gives its extra character to the head: 5 kept characters are split into 3 and
    // 2. With nothing kept, the ellipsis alone is left.
    const int head = (low + 1) / 2;
    return full.left(head) + ellipsis + full.right(low - head);
}

int StatusTextLabel::heightForWidth(int width) const
{
    const int lines = std::clamp(linesFor(text(), width), m_minimumLines, m_maxLines);
    const QMargins margins = contentsMargins();
    return lines * QFontMetrics(font()).lineSpacing() + margins.top() + margins.bottom();
}

QSize StatusTextLabel::sizeHint() const
{
    // A set maximum width decides the height; otherwise the current width does, but at least 200,
    // so a label not yet laid out does not ask for a tall, narrow shape.
    const int width =
        maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : std::max(this->width(), 200);
    return QSize(width, heightForWidth(width));
}

QSize StatusTextLabel::minimumSizeHint() const
{
    // The lines the text needs (up to the limit) are never squeezed away by a crowded layout.
    return QSize(0, sizeHint().height());
}

QString StatusTextLabel::hoverText() const
{
    if (!toolTip().isEmpty()) {
        return toolTip();
    }
    const QString full = text();
    return displayedText() == full ? QString() : full;
}

bool StatusTextLabel::event(QEvent *event)
{
    return HoverText::answer(this, event, hoverText()) || QLabel::event(event);
}

void StatusTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextWordWrap, displayedText());
}
