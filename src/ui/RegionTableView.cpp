/*
 * Shows regions as a one-column table, each row a rich-text label beside a lock button. reload
 * gives a new row its item and cell widget once, then passes each region to showRegion, which
 * rewrites the row's text, spoken name and icon. Selection changes are reported as the user's only
 * while m_updating is false, so the methods that select from code raise that flag first. A click
 * on a lock just emits the row number; the icon changes when showRegion next runs for that row.
 */
#include "ui/RegionTableView.h"

#include "ui/views/FocusRing.h"
#include "ui/views/Theme.h"

#include "model/RegionSpokenText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace {

// Alpha is written as a fraction with three decimals, so 0.45 becomes 0.450.
QString cssColor(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

// The point size that Theme::font gives for a size, as rich text wants it.
QString cssSize(double size)
{
    return QString::number(Theme::font(size).pointSizeF(), 'f', 2) + QStringLiteral("pt");
}

// The text is escaped, so a title containing < or & shows as typed. The style is not: it sits
// inside double quotes and must contain none.
QString span(const QString &text, const QString &style)
{
    return QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.toHtmlEscaped());
}

} // namespace

RegionTableView::RegionTableView(QWidget *parent)
    : QTableWidget(parent)
{
    setColumnCount(1);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    // One stop of the tab chain: Tab leaves the table, the arrows move between its rows.
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setProperty(FocusRing::radiusProperty, 6.0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setStyleSheet(QStringLiteral("QTableWidget { background: %1; border: none; border-radius: 6px; "
                                 "outline: none; }"
                                 "QTableWidget::item { border: none; border-radius: 5px; }"
                                 "QTableWidget::item:selected { background: %2; }")
                      .arg(Theme::bg.name(), Theme::cardActive.lighter(125).name()));
    // The signal arrives synchronously, during the call that changes the selection, so a flag
    // raised around that call is enough to silence it.
    connect(this, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_updating) {
            emit selectionChangedByUser();
        }
    });
}

// Keeps a row selected once the user has chosen one: a click on empty space, or a Ctrl-click that
// would deselect the row, changes nothing. clearSelection does not pass through here, so
// deselectAll still works.
QItemSelectionModel::SelectionFlags RegionTableView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
    const QItemSelectionModel::SelectionFlags command =
        QTableWidget::selectionCommand(index, event);
    if (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect) ||
        command.testFlag(QItemSelectionModel::Toggle)) {
        return QItemSelectionModel::NoUpdate;
    }
    return command;
}

// Names what a click will do, the opposite of the current state; lockDescription gives the state
// itself.
QString RegionTableView::lockToolTip(const SkinRegion &region)
{
    return (region.locked ? QStringLiteral("解锁 ") : QStringLiteral("锁定 ")) + region.title;
}

QString RegionTableView::lockDescription(bool locked)
{
    return locked ? QStringLiteral("已锁定") : QStringLiteral("未锁定");
}

QString RegionTableView::rowHtml(const SkinRegion &region)
{
    const bool locked = region.locked;
    QColor mark = region.color.isValid() ? region.color : Theme::textDim;
    if (locked) {
        // Replaces the colour's own alpha: opaque red on a locked region becomes
        // rgba(255,0,0,0.450).
        mark.setAlphaF(0.45f);
    }
    const QColor titleColor = locked ? Theme::textFaint : Theme::text;
    const QColor keyColor = locked ? Theme::textFaint : Theme::textDim;
    const QString mono = Theme::monospacedFont(10.5).family();

    QString html = span(QStringLiteral("● "),
                        QStringLiteral("color:%1; font-size:%2;").arg(cssColor(mark), cssSize(12)));
    html += span(region.title, QStringLiteral("color:%1; font-size:%2; font-weight:500;")
                                   .arg(cssColor(titleColor), cssSize(12)));
    html += QStringLiteral("&nbsp;&nbsp;&nbsp;");
    // The family goes in single quotes because span puts the whole style in double quotes.
    html += span(region.key, QStringLiteral("color:%1; font-size:%2; font-family:'%3';")
                                 .arg(cssColor(keyColor), cssSize(10.5), mono));
    if (region.isCircle) {
        const QColor circle = QColor::fromRgbF(0.45f, 0.85f, 0.65f, locked ? 0.45f : 1.0f);
        html += QStringLiteral("&nbsp;&nbsp;&nbsp;");
        html +=
            span(QStringLiteral("⬤圆"),
                 QStringLiteral("color:%1; font-size:%2;").arg(cssColor(circle), cssSize(10.5)));
    }
    return html;
}

QIcon RegionTableView::lockIcon(bool locked, const QColor &tint)
{
    // A 12-point padlock drawn at twice the density, so it stays sharp on high-density screens.
    constexpr int side = 16;
    constexpr double ratio = 2;
    // 16 × 2 gives 32 pixels a side. With the ratio set before the painter opens, all coordinates
    // below stay in the 16-unit square.
    QPixmap pixmap(int(side * ratio), int(side * ratio));
    if (pixmap.isNull()) {
        return QIcon();
    }
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(3, 7.5, 10, 7.5);
    QPen pen(tint, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    // The arc is 6 wide. From 5 it spans 5 to 11, centred on the body's middle at 8; from 9 it
    // spans 9 to 15, swung to the right.
    const double left = locked ? 5 : 9;
    shackle.moveTo(left, body.top());
    shackle.lineTo(left, 5);
    // Starts at the arc's left end and sweeps clockwise over the top to its right end.
    shackle.arcTo(QRectF(left, 2, 6, 6), 180, -180);
    // Locked, the right leg reaches the body at 7.5; open, it stops at 5.5 and leaves a gap.
    shackle.lineTo(left + 6, locked ? body.top() : 5.5);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(body, 1.8, 1.8);
    if (!locked) {
        // The open lock's body is hollow, as the outline symbol draws it.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        // Clear mode erases to transparency, leaving a wall 1.5 thick around the hole.
        painter.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 0.8, 0.8);
    }
    painter.end();
    return QIcon(pixmap);
}

QWidget *RegionTableView::makeRow(int row)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("cell"));
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 0, 6, 0);
    layout->setSpacing(4);

    auto *label = new QLabel(cell);
    label->setObjectName(QStringLiteral("regionRowLabel"));
    label->setTextFormat(Qt::RichText);
    // The title's length does not count towards the layout's width, so a long one cannot push the
    // lock button out.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Clicks on the text fall through to the table and select the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label, 1, Qt::AlignVCenter);

    auto *button = new QPushButton(cell);
    button->setObjectName(QStringLiteral("regionLockButton"));
    button->setProperty("tag", lockButtonTag);
    button->setFlat(true);
    button->setFixedSize(24, 22);
    // Clicking the lock leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(16, 16));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The row number is fixed here for the widget's lifetime, so rows must not be moved or
    // inserted above this one.
    connect(button, &QPushButton::clicked, this, [this, row] { emit lockClicked(row); });
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return cell;
}

// The row's cell widget must already exist, as the label and button are used unchecked; reload
// sees to that.
void RegionTableView::showRegion(int row, const SkinRegion &region)
{
    // Read as the canvas names the region; the colour dot and the circle mark are for the eye.
    const QString spoken = RegionSpokenText::rowName(region);
    if (QTableWidgetItem *entry = item(row, 0)) {
        entry->setData(Qt::AccessibleTextRole, spoken);
    }
    rowLabel(row)->setText(rowHtml(region));
    rowLabel(row)->setAccessibleName(spoken);
    QPushButton *button = lockButton(row);
    button->setToolTip(lockToolTip(region));
    button->setAccessibleName(lockToolTip(region));
    button->setAccessibleDescription(lockDescription(region.locked));
    const QColor tint = region.locked ? Theme::accentBright : Theme::textFaint;
    const QIcon icon = lockIcon(region.locked, tint);
    // Without a pixmap the lock falls back to an emoji. Each branch clears what the other sets, as
    // the button is reused.
    if (icon.isNull()) {
        button->setIcon(QIcon());
        button->setText(region.locked ? QStringLiteral("🔒") : QStringLiteral("🔓"));
    } else {
        button->setText(QString());
        button->setIcon(icon);
    }
    button->setProperty("tint", tint);
}

void RegionTableView::reload(const QList<SkinRegion> &regions)
{
    m_updating = true;
    // Read before the row count changes, since removing rows can alter the selection.
    const int selected = selectedRow();
    // Rows are added or dropped at the end, so the remaining ones keep the numbers their lock
    // buttons captured.
    setRowCount(int(regions.size()));
    for (int row = 0; row < regions.size(); ++row) {
        if (!item(row, 0)) {
            auto *entry = new QTableWidgetItem;
            entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            setItem(row, 0, entry);
        }
        // Rows keep their widgets; a refresh only rewrites what they show.
        if (!cellWidget(row, 0)) {
            setCellWidget(row, 0, makeRow(row));
        }
        showRegion(row, regions.at(row));
    }
    // The selection is kept by position, not by region. With row 4 selected and three rows left, 4
    // < 3 fails and nothing is reselected here.
    if (selected >= 0 && selected < rowCount() && selectedRow() != selected) {
        selectRow(selected);
    }
    m_updating = false;
}

// Gives -1 when no row is selected or there is no selection model yet.
int RegionTableView::selectedRow() const
{
    const QModelIndexList rows =
        selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return rows.size() == 1 ? rows.first().row() : -1;
}

void RegionTableView::selectOnly(int row)
{
    // A row out of range leaves the present selection alone.
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_updating = true;
    clearSelection();
    selectRow(row);
    m_updating = false;
}

void RegionTableView::deselectAll()
{
    m_updating = true;
    clearSelection();
    m_updating = false;
}

// Finds the button by the object name set in makeRow; null if the row has no cell widget.
QPushButton *RegionTableView::lockButton(int row) const
{
    QWidget *cell = cellWidget(row, 0);
    return cell ? cell->findChild<QPushButton *>(QStringLiteral("regionLockButton")) : nullptr;
}

QLabel *RegionTableView::rowLabel(int row) const
{
    QWidget *cell = cellWidget(row, 0);
    return cell ? cell->findChild<QLabel *>(QStringLiteral("regionRowLabel")) : nullptr;
}
