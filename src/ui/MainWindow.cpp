/*
 * Builds the main window's widget tree and keeps its layout, tab order and closing rules. The
 * constructor stacks a top bar, a three-column body and a status bar, and each builder stores the
 * controls it makes in the shared `m_controls`. Tab order and accessible names are set from those
 * pointers, so both steps come after the builders. Buttons and sliders get no handlers here; the
 * one signal connected is the application's focus change, which scrolls a control reached by
 * keyboard into view. The free functions at the top make the labels, buttons, rows and scrollers
 * in one common style.
 */
#include "ui/MainWindow.h"

#include "ui/AccessibleFactory.h"
#include "ui/AccessibleNames.h"
#include "ui/ColorSwatchButton.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/RegionTableView.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/DotView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/FlippedView.h"
#include "ui/views/FocusRing.h"
#include "ui/views/TabStops.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include "launch/LaunchTexts.h"
#include "studio/StudioDesign.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Style = ThemeButton::Style;

// Sets two roles because widgets differ in which they draw with: a QLabel uses WindowText, a
// QLineEdit uses Text. The palette is copied and put back, so its other colours stay as they were.
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// For short fixed texts. With no text interaction the label can't be selected and takes no focus,
// so it never becomes a tab stop. A caller that needs several lines turns word wrap on again, as
// the help text in the left column does.
QLabel *label(const QString &text, const QFont &font, const QColor &color,
              QWidget *parent = nullptr)
{
    auto *result = new QLabel(text, parent);
    result->setFont(font);
    setTextColor(result, color);
    result->setWordWrap(false);
    result->setTextInteractionFlags(Qt::NoTextInteraction);
    return result;
}

// Like label(), for texts that may be longer than their place. File names and paths are given
// ElideMiddle, which keeps both the start and the ending in view; headings and hints are cut at
// the right.
ElidedLabel *elided(const QString &text, Qt::TextElideMode mode, const QFont &font,
                    const QColor &color, QWidget *parent = nullptr)
{
    auto *result = new ElidedLabel(text, mode, parent);
    result->setFont(font);
    setTextColor(result, color);
    return result;
}

// A section heading of the settings panel.
ElidedLabel *heading(const QString &text)
{
    ElidedLabel *result =
        elided(text, Qt::ElideRight, Theme::font(11.5, QFont::DemiBold), Theme::textFaint);
    result->setFixedWidth(MainWindow::panelContentWidth);
    return result;
}

// A one-line hint under a control.
ElidedLabel *hint(const QString &text)
{
    return elided(text, Qt::ElideRight, Theme::font(10), Theme::textFaint);
}

// A width of 0 leaves the button at its natural width, and an empty tool tip sets none. Callers
// that need another height call setFixedSize afterwards, which replaces the width given here.
ThemeButton *button(const QString &title, Style style, const QString &toolTip = QString(),
                    int width = 0)
{
    auto *result = new ThemeButton(title, style);
    // A click leaves the keyboard focus where it was (the canvas keeps the space bar for
    // panning); the buttons are still reached with the tab key.
    result->setFocusPolicy(TabStops::control);
    if (!toolTip.isEmpty()) {
        result->setToolTip(toolTip);
    }
    if (width > 0) {
        result->setFixedWidth(width);
    }
    return result;
}

// Zeroes the margins, which would otherwise come from the platform style and shift the row against
// its neighbours. The layout has no parent yet: it has to go into rowWidget() or barRow(), whose
// widget then owns it.
QHBoxLayout *row(int spacing = 8)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Turns a row into a widget, so it can be given a fixed width or height, hidden or aligned as one
// piece. A width of 0 leaves the size to the caller, as for rows that pass through an `add` helper
// which sets it.
QWidget *rowWidget(QHBoxLayout *layout, int width)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    if (width > 0) {
        widget->setFixedWidth(width);
    }
    return widget;
}

// A plain child widget paints no background of its own, so the fill has to be switched on before
// the palette's Window colour shows. Serves for bars and boxes as well as for one-pixel lines.
QWidget *filled(const QColor &color)
{
    auto *widget = new QWidget;
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

// A scrolling area that shows its scroller only when needed and draws no background, so the
// card behind it shows through.
QScrollArea *transparentScroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the content grow with the viewport, so a stretch at the end of its layout can take up
    // spare height when everything fits.
    scroll->setWidgetResizable(true);
    // Not a stop of its own: it scrolls to the control that takes the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    // The content must have its layout by now, as Qt asks of a widget given to a scroll area. The
    // scroll area becomes its owner.
    scroll->setWidget(content);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the content's background fill on; set earlier, the
    // content would cover the card.
    content->setAutoFillBackground(false);
    return scroll;
}

// A bar's row of controls in a widget of its own that takes all the height the bar leaves it,
// so the bar's hairline sits on the bar's edge: a bare layout could not grow past its
// fixed-height controls and the spare height would be shared out around the hairline.
QWidget *barRow(QHBoxLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    widget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return widget;
}

// One row of a transform grid: title, slider range and start, and the tag both controls carry.
struct TransformRow
{
    QString title;
    double minimum;
    double maximum;
    double start;
    int tag;
};

// Three rows of label, slider and two-decimal field; the sliders and fields are appended to the
// lists in row order.
QWidget *transformGrid(const QList<TransformRow> &rows, QList<DoubleSlider *> &sliders,
                       QList<QLineEdit *> &fields)
{
    // The lists are appended to and not cleared, so each grid needs a pair of its own. Entry i of
    // `sliders` then belongs to entry i of `fields`, and orderTabStops() relies on that when it
    // walks both with one index.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int i = 0; i < rows.size(); ++i) {
        const TransformRow &row = rows.at(i);
        QLabel *title = label(row.title, Theme::font(12), Theme::textDim);
        title->setFixedWidth(76);
        auto *slider = new DoubleSlider(row.minimum, row.maximum, row.start);
        // The slider has its own setTag, while the plain line edit carries the number as a dynamic
        // property. Both hold the same tag, so a handler can tell from either control which value
        // has changed.
        slider->setTag(row.tag);
        // Two decimals from the start: 1 shows as "1.00" and 0 as "0.00".
        auto *field = new QLineEdit(QString::number(row.start, 'f', 2));
        field->setProperty("tag", row.tag);
        field->setFont(Theme::monospacedDigitFont(11));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        field->setFixedSize(62, 22);
        grid->addWidget(title, i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(field, i, 2);
        sliders.append(slider);
        fields.append(field);
    }
    // The outer columns match the fixed widths of the titles and fields, 76 and 62, and only the
    // middle one stretches. Sliders in different grids of the same width therefore line up.
    grid->setColumnMinimumWidth(0, 76);
    grid->setColumnMinimumWidth(2, 62);
    grid->setColumnStretch(1, 1);
    auto *view = new QWidget;
    view->setLayout(grid);
    return view;
}

// "重置" and its hint beside it.
QWidget *resetRow(ThemeButton *&reset, const QString &hintText)
{
    // Hands the button back through the reference, so the caller passes the field of `m_controls`
    // that is to hold it.
    QHBoxLayout *line = row();
    reset = button(QStringLiteral("重置"), ThemeButton::Style::Ghost, QString(), 72);
    line->addWidget(reset);
    ElidedLabel *text = hint(hintText);
    // Ignored takes the text's own length out of the row's width. The hint gets what the 72-wide
    // button leaves and is elided there, where a long one would otherwise push the panel wider.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    line->addWidget(text, 1);
    return rowWidget(line, 0);
}

// Colours for the standard controls of the whole window, set once on the window and inherited by
// its children.
QString styleSheet()
{
    // name() gives "#RRGGBB" without the alpha channel, so a translucent theme colour would come
    // out opaque here.
    const auto c = [](const QColor &color) { return color.name(); };
    // The numbers follow the order of the arguments: %1 canvasBg, %2 text, %3 line, %4 accent, %5
    // onAccent, %6 card, %7 textFaint, %8 cardActive, %9 accentBright. A colour put in the middle
    // renumbers those after it. The slider handle's margin comes from its size: 12 high on a
    // groove of 4 leaves (12 - 4) / 2 = 4 above and below, hence -4px.
    return QStringLiteral(
               "QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 0 6px; selection-background-color: %4; selection-color: %5; }"
               "QLineEdit:focus { border-color: %4; }"
               "QComboBox { background: %6; color: %2; border: 1px solid %3; border-radius: 6px;"
               " padding: 1px 8px; }"
               "QComboBox:disabled { color: %7; }"
               "QComboBox QAbstractItemView { background: %6; color: %2; border: 1px solid %3;"
               " selection-background-color: %8; outline: none; }"
               "QSlider { background: transparent; }"
               "QSlider::groove:horizontal { height: 4px; background: %3; border-radius: 2px; }"
               "QSlider::sub-page:horizontal { background: %9; border-radius: 2px; }"
               "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0;"
               " border-radius: 6px; background: %2; }"
               "QSlider::handle:horizontal:hover { background: #FFFFFF; }"
               "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %3; border-radius: 2px; min-height: "
               "24px; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"
               "QToolTip { background: %6; color: %2; border: 1px solid %3; }")
        .arg(c(Theme::canvasBg), c(Theme::text), c(Theme::line), c(Theme::accent),
             c(Theme::onAccent), c(Theme::card), c(Theme::textFaint), c(Theme::cardActive),
             c(Theme::accentBright));
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    AccessibleFactory::install();
    setWindowTitle(QStringLiteral("Vellacor"));
    Theme::applyDarkAppearance(this, Theme::bg);
    // The leading `::` matters: inside the class, plain styleSheet() is QWidget's getter, which
    // would only set the window's current sheet again.
    setStyleSheet(::styleSheet());

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    // The body alone has a stretch factor, so it takes all the height the two fixed-height bars
    // leave.
    layout->addWidget(buildBody(), 1);
    layout->addWidget(buildStatusBar());
    // The minimum belongs to the content: a menu bar drawn inside the window comes on top.
    central->setMinimumSize(minimumContentWidth, minimumContentHeight);
    setCentralWidget(central);

    m_focusRing = new FocusRing(this);
    // Needs the finished tree: setTabOrder works only between widgets of one window, and until
    // setCentralWidget the controls were not yet in this one.
    orderTabStops();
    // focusChanged is sent for the whole application, so revealFocused() also hears of widgets
    // outside this window. With `this` as context the connection ends with the window.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { revealFocused(now); });
    // Reads `m_controls`, so it stays below the three builders that fill it.
    AccessibleNames::apply(this, m_controls);

    // Centres by taking half the size from the middle of the available area, which leaves out
    // docks and task bars. Without a primary screen the window keeps its size and the system
    // places it.
    resize(contentWidth, contentHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(contentWidth / 2, contentHeight / 2));
    }
}

void MainWindow::installMenuBar(QMenuBar *bar)
{
    // A menu bar inside the window (where the system has no global one) comes on top of the
    // content size, as far as the screen allows.
    const QSize content = centralWidget()->size();
    // The content's size is read above, before the bar can take any height from it. From here on
    // the window owns the bar.
    setMenuBar(bar);
    // A native bar sits outside the window and takes no room in it, so size and position stay as
    // they are.
    if (bar->isNativeMenuBar()) {
        return;
    }
    QSize size(content.width(), content.height() + bar->sizeHint().height());
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // Limits width and height separately to the free screen area. With 900 points of content,
        // a bar of 24 and a screen with 910 free, the window asks for 924 and gets 910. It is
        // centred again because its size has changed.
        size = size.boundedTo(area.size());
        resize(size);
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    // No screen to measure against: the window grows by the bar's height, unlimited, and stays
    // where it is.
    resize(size);
}

// One point high and fixed, so no layout can stretch it. In the settings panel the `add` helper
// sets the width once more, to the panel's content width.
QWidget *MainWindow::separator(int width)
{
    QWidget *line = filled(Theme::line);
    line->setFixedSize(width, 1);
    return line;
}

// Shorter than the bar it stands in; the row centres it vertically between the groups of buttons.
QWidget *MainWindow::vline()
{
    QWidget *line = filled(Theme::line);
    line->setFixedSize(1, 18);
    return line;
}

QWidget *MainWindow::buildTopBar()
{
    using Style = ThemeButton::Style;
    // The builders write through this reference. `m_controls` only points at the widgets; their
    // parents in the tree own them.
    MainWindowControls &c = m_controls;

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    bar->setFixedHeight(topBarHeight);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    QHBoxLayout *line = row();
    line->setContentsMargins(20, 0, 20, 0);
    c.saveProjectBtn = button(QStringLiteral("保存工程"), Style::Secondary,
                              QStringLiteral("把当前设计保存成 .skinproj"));
    c.openProjectBtn = button(QStringLiteral("打开工程"), Style::Secondary,
                              QStringLiteral("打开之前保存的 .skinproj"));
    c.openImageBtn =
        button(QStringLiteral("打开图片…"), Style::Secondary,
               QStringLiteral("选一张照片作为整窗底图（JPEG、PNG、HEIC、TIFF、WebP）"));
    line->addWidget(c.saveProjectBtn);
    line->addWidget(c.openProjectBtn);
    line->addWidget(c.openImageBtn);
    // The row already leaves its spacing of 8 between neighbours, so 16 - 8 = 8 more gives a gap
    // of 16. Written as a difference, the gap stays 16 if the row's spacing changes.
    line->addSpacing(16 - line->spacing());
    line->addWidget(vline());
    // The stretch between the two lines holds the project buttons at the left edge and the Serato
    // controls at the right when the window is widened.
    line->addStretch(1);
    line->addWidget(vline());
    line->addSpacing(16 - line->spacing());

    line->addWidget(label(LaunchTexts::seratoLabel, Theme::font(11.5), Theme::textFaint));
    c.seratoPopup = new QComboBox;
    c.seratoPopup->setFont(Theme::font(11.5));
    c.seratoPopup->setFixedWidth(148);
    c.seratoPopup->setFocusPolicy(TabStops::control);
    line->addWidget(c.seratoPopup);
    c.rescanBtn = button(LaunchTexts::rescanButton, Style::Ghost, LaunchTexts::rescanTooltip, 28);
    c.engineBtn = button(LaunchTexts::engineButton, Style::Ghost, LaunchTexts::engineTooltip);
    c.exportBtn = button(QStringLiteral("保存皮肤"), Style::Primary,
                         QStringLiteral("保存当前皮肤并生成独立皮肤目录，自动设为默认皮肤"));
    c.launchBtn = button(LaunchTexts::launchButton, Style::Primary, LaunchTexts::launchTooltip);
    c.restoreBtn =
        button(LaunchTexts::restoreButton, Style::Secondary, LaunchTexts::restoreTooltip);
    // The casts give the list one element type, which a braced list in a range-for needs. Its
    // order is the order on screen, and orderTabStops() names the same buttons in the same order.
    for (QWidget *widget :
         {static_cast<QWidget *>(c.rescanBtn), static_cast<QWidget *>(c.engineBtn),
          static_cast<QWidget *>(c.exportBtn), static_cast<QWidget *>(c.launchBtn),
          static_cast<QWidget *>(c.restoreBtn)}) {
        line->addWidget(widget);
    }

    // The row takes all the height but the last point, which goes to the hairline, so both fit
    // inside topBarHeight.
    outer->addWidget(barRow(line), 1);
    QWidget *bottom = filled(Theme::line);
    bottom->setObjectName(QStringLiteral("topBarHairline"));
    bottom->setFixedHeight(1);
    outer->addWidget(bottom);
    return bar;
}

QWidget *MainWindow::buildBody()
{
    auto *body = new QWidget;
    auto *layout = new QHBoxLayout(body);
    // No bottom margin here: the side columns bring 12 of their own, while the canvas column keeps
    // a smaller one under its zoom bar. A margin at this level would be added to all three.
    layout->setContentsMargins(12, 12, 12, 0);
    layout->setSpacing(12);

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 12);
    leftLayout->addWidget(buildLeftColumn());
    left->setFixedWidth(leftColumnWidth);
    layout->addWidget(left);

    // The side columns have fixed widths, so all extra width goes to the canvas.
    layout->addWidget(buildCanvasColumn(), 1);

    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 12);
    auto *panelCard = new QWidget;
    Theme::cardAppearance(panelCard);
    auto *cardLayout = new QVBoxLayout(panelCard);
    cardLayout->setContentsMargins(0, 12, 0, 8);
    cardLayout->setSpacing(10);
    // Kept as the scroller itself, since revealFocused() casts this field back to QScrollArea. The
    // footer is added beside it in the card and not inside it, which is why it doesn't scroll
    // away.
    m_controls.regionPane = makeRegionPane();
    cardLayout->addWidget(m_controls.regionPane, 1);
    cardLayout->addWidget(buildPanelFooter());
    rightLayout->addWidget(panelCard);
    right->setFixedWidth(panelWidth);
    layout->addWidget(right);
    return body;
}

QWidget *MainWindow::buildLeftColumn()
{
    using Style = ThemeButton::Style;
    MainWindowControls &c = m_controls;

    auto *card = new QWidget;
    Theme::cardAppearance(card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);

    auto *content = new FlippedView;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fixes the widget's width and aligns it left, so the column keeps one straight edge. A width
    // of 0 or less would leave the widget's own.
    const auto add = [&](QWidget *widget, int width = leftContentWidth) {
        if (width > 0) {
            widget->setFixedWidth(width);
        }
        stack->addWidget(widget, 0, Qt::AlignLeft);
    };
    // Comes on top of the stack's spacing of 8: space(6) makes a gap of 14 between two items.
    const auto space = [&](int points) { stack->addSpacing(points); };

    add(label(QStringLiteral("皮肤库"), Theme::font(15, QFont::DemiBold), Theme::text));
    add(label(QStringLiteral("自定义皮肤"), Theme::font(11, QFont::DemiBold), Theme::textFaint));
    space(6);

    c.skinList = new QWidget;
    // The cards' one tab stop, held by the list until its first card takes it over.
    c.skinList->setFocusPolicy(TabStops::control);
    // The layout is kept in `m_controls` too, so skin cards can be put into the list once the
    // window exists.
    c.skinListStack = new QVBoxLayout(c.skinList);
    c.skinListStack->setContentsMargins(0, 0, 0, 0);
    c.skinListStack->setSpacing(8);
    c.skinListStack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    add(c.skinList);
    space(8);

    // The narrower spacing saves room for two buttons side by side: 112 + 4 + 62 = 178 points.
    QHBoxLayout *skinButtons = row(4);
    c.addSkinBtn = button(QStringLiteral("＋ 新建皮肤"), Style::Secondary,
                          QStringLiteral("新增一个空的自定义皮肤"));
    c.addSkinBtn->setFont(Theme::font(11.5, QFont::Medium));
    c.addSkinBtn->setFixedSize(112, 28);
    c.deleteSkinBtn = button(QStringLiteral("－ 删除当前"), Style::Ghost,
                             QStringLiteral("删除当前选中的自定义皮肤（工程与导出目录一并删除）"));
    // The sibling's smaller font, so the title fits the 62 points it gets.
    c.deleteSkinBtn->setFont(Theme::font(11.5, QFont::Medium));
    c.deleteSkinBtn->setFixedSize(62, 28);
    skinButtons->addWidget(c.addSkinBtn);
    skinButtons->addWidget(c.deleteSkinBtn);
    skinButtons->addStretch(1);
    add(rowWidget(skinButtons, 0));
    space(16);

    add(separator(leftContentWidth));
    add(label(QStringLiteral("皮肤名（导出目录名）"), Theme::font(11), Theme::textFaint));
    c.skinNameField = new QLineEdit;
    c.skinNameField->setFont(Theme::font(12));
    c.skinNameField->setPlaceholderText(QStringLiteral("我的皮肤"));
    c.skinNameField->setFixedSize(leftContentWidth, 24);
    setTextColor(c.skinNameField, Theme::text);
    add(c.skinNameField);
    space(8);

    // Groups the two buttons in a widget of their own so they stand 6 apart, closer than the 8
    // between the column's other items.
    auto *saveStack = new QWidget;
    auto *saveLayout = new QVBoxLayout(saveStack);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    saveLayout->setSpacing(6);
    c.saveSkinBtn =
        button(QStringLiteral("保存皮肤"), Style::Primary,
               QStringLiteral("保存当前图片和参数到皮肤库，并生成可直接使用的独立皮肤目录"));
    c.applySkinBtn = button(
        QStringLiteral("应用并重启 Serato"), Style::Secondary,
        QStringLiteral("保存并应用当前皮肤，然后重启 Serato；背景皮肤优先，视频按键可能受影响"));
    // Overrides the natural size button() left, so both are as wide as the name field above them.
    for (ThemeButton *b : {c.saveSkinBtn, c.applySkinBtn}) {
        b->setFixedSize(leftContentWidth, 30);
        saveLayout->addWidget(b);
    }
    add(saveStack);
    space(12);

    c.cancelCustomBtn =
        button(QStringLiteral("取消自定义（用默认皮肤）"), Style::Secondary,
               QStringLiteral("清除默认皮肤设置，用 open -a 以原版方式启动 Serato（不注入）"));
    c.cancelCustomBtn->setFixedSize(leftContentWidth, 30);
    add(c.cancelCustomBtn);

    QLabel *help =
        label(QStringLiteral(
                  "「保存皮肤」保存图片与参数并生成皮肤包；在列表选中已保存皮肤后，点「应用并重启 "
                  "Serato」即可切换。"),
              Theme::font(10.5), Theme::textFaint);
    // label() has switched wrapping off. With the width fixed by `add`, the text wraps and takes
    // the height it needs.
    help->setWordWrap(true);
    add(help);
    stack->addStretch(1);

    // Remembered so that revealFocused() can scroll this column when the tab key reaches a control
    // below its visible part.
    m_libraryScroller = transparentScroller(content);
    cardLayout->addWidget(m_libraryScroller);
    return card;
}

QWidget *MainWindow::buildCanvasColumn()
{
    using Style = ThemeButton::Style;
    MainWindowControls &c = m_controls;

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    // The zoom bar is 24 high with 8 above and below; its 30-high buttons stand out by 3 on
    // either side, so the layout gives the bar 30 and 5 of space around it.
    layout->setContentsMargins(0, 0, 0, 5);
    layout->setSpacing(5);

    auto *canvasCard = new QWidget;
    Theme::cardAppearance(canvasCard, Theme::radius, Theme::canvasBg);
    auto *cardLayout = new QVBoxLayout(canvasCard);
    // Leaves the card's one-point border uncovered by the canvas.
    cardLayout->setContentsMargins(1, 1, 1, 1);
    c.canvas = new CanvasView;
    c.canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Its focus ring follows the card's rounded outline, inside the card's border.
    c.canvas->setProperty(FocusRing::radiusProperty, Theme::radius - Theme::hairline);
    cardLayout->addWidget(c.canvas);
    layout->addWidget(canvasCard, 1);

    QHBoxLayout *zoom = row();
    zoom->setContentsMargins(4, 0, 4, 0);
    c.photoLabel =
        elided(QStringLiteral("未打开照片"), Qt::ElideMiddle, Theme::font(11), Theme::textFaint);
    // Ignored together with the stretch of 1: the label takes whatever width the zoom buttons
    // leave, and a long photo name is elided without making the column wider.
    c.photoLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    zoom->addWidget(c.photoLabel, 1);
    c.zoomOutBtn =
        button(QStringLiteral("－"), Style::Ghost, QStringLiteral("缩小（也可用滚轮缩放）"), 30);
    c.zoomLabel = label(QStringLiteral("100%"), Theme::monospacedDigitFont(11, QFont::Medium),
                        Theme::textDim);
    // The minimum width, right alignment and equal-width digits hold the zoom buttons still while
    // the percentage changes, say from "95%" to "100%".
    c.zoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.zoomLabel->setMinimumWidth(74);
    c.zoomInBtn =
        button(QStringLiteral("＋"), Style::Ghost, QStringLiteral("放大（也可用滚轮缩放）"), 30);
    c.fitBtn =
        button(QStringLiteral("适应窗口"), Style::Ghost, QStringLiteral("100% = 画布适应窗口"), 74);
    zoom->addWidget(c.zoomOutBtn);
    zoom->addWidget(c.zoomLabel);
    zoom->addWidget(c.zoomInBtn);
    zoom->addWidget(c.fitBtn);
    QWidget *bar = rowWidget(zoom, 0);
    bar->setFixedHeight(ThemeButton::buttonHeight);
    layout->addWidget(bar);
    return column;
}

QWidget *MainWindow::makeRegionPane()
{
    using Style = ThemeButton::Style;
    MainWindowControls &c = m_controls;
    constexpr int width = panelContentWidth;

    auto *document = new FlippedView;
    // The full panel width, margins included; the items inside get the narrower content width from
    // `add`.
    document->setFixedWidth(panelWidth);
    auto *stack = new QVBoxLayout(document);
    stack->setContentsMargins(14, 2, 14, 12);
    stack->setSpacing(10);
    // For items of full content width. Rows come in with width 0 from rowWidget() and get their
    // width here.
    const auto add = [&](QWidget *widget) {
        widget->setFixedWidth(width);
        stack->addWidget(widget, 0, Qt::AlignLeft);
    };

    // 1–3: background opacity
    add(heading(QStringLiteral("底图透明度（background.opacity，越低越透出原界面）")));
    QHBoxLayout *opacityRow = row();
    // The start value and the label's text below are written separately, so a new default has to
    // be changed in both places.
    c.bgOpacitySlider = new DoubleSlider(0, 1, 0.35);
    c.bgOpacityValue = label(QStringLiteral("0.35"), Theme::monospacedDigitFont(11), Theme::text);
    c.bgOpacityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.bgOpacityValue->setFixedWidth(62);
    opacityRow->addWidget(c.bgOpacitySlider, 1);
    opacityRow->addWidget(c.bgOpacityValue);
    add(rowWidget(opacityRow, 0));
    add(separator());

    // 4–6: partition pictures; only the library row is shown
    add(heading(QStringLiteral("歌单底图")));
    const QStringList titles = {QStringLiteral("上半部分"), QStringLiteral("下半部分"),
                                QStringLiteral("歌单目录")};
    // Makes one row for each slot key, with `tag` as the row's number. Five lists get one entry
    // per pass, so the same index finds the button, status, slider and value of one partition in
    // each of them.
    for (int tag = 0; tag < StudioDesign::slotKeys.size(); ++tag) {
        QHBoxLayout *line = row(6);
        // value() returns an empty string past the end of the list, so an additional slot key
        // would give a row without a title and not a crash.
        QLabel *title = label(titles.value(tag), Theme::font(12, QFont::Medium), Theme::text);
        title->setFixedWidth(62);
        ThemeButton *pick = button(QStringLiteral("载入…"), Style::Ghost, QString(), 56);
        pick->setFont(Theme::font(11.5, QFont::Medium));
        ThemeButton *clear = button(QStringLiteral("清除"), Style::Ghost, QString(), 44);
        ElidedLabel *status =
            elided(QStringLiteral("未设置"), Qt::ElideMiddle, Theme::font(10), Theme::textFaint);
        status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Starts at 0.05 and not at 0, so a loaded picture can be made faint with this slider but
        // not fully invisible.
        auto *slider = new DoubleSlider(0.05, 1, 1);
        slider->setFixedWidth(64);
        QLabel *value =
            label(QStringLiteral("1.00"), Theme::monospacedDigitFont(10), Theme::textDim);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFixedWidth(34);
        // The tag equals the index in the lists, so a handler shared by all rows can go from the
        // sender to the partition's other controls.
        pick->setProperty("tag", tag);
        clear->setProperty("tag", tag);
        slider->setTag(tag);
        line->addWidget(title);
        line->addWidget(pick);
        line->addWidget(clear);
        line->addWidget(status, 1);
        line->addWidget(slider);
        line->addWidget(value);
        QWidget *rowView = rowWidget(line, width);
        c.slotPickButtons.append(pick);
        c.slotClearButtons.append(clear);
        c.slotStatusLabels.append(status);
        c.slotOpacitySliders.append(slider);
        c.slotOpacityValues.append(value);
        // Tag 2 is the third title, "歌单目录", the only row placed in the panel.
        if (tag == 2) {
            add(rowView);
        } else {
            // Built so every list has an entry per partition, but not placed in the panel.
            rowView->setParent(document);
            rowView->hide();
        }
    }
    add(hint(
        QStringLiteral("歌单目录支持静态图、GIF 动图、MP4/MOV（视频保存时自动转成彩色帧序列）；"
                       "载入后左侧画布会直接显示出效果")));
    add(separator());

    // 8–10: library picture transform
    add(heading(QStringLiteral("歌单照片微调（曲库区底图，与整窗照片分开）")));
    // Each row gives title, minimum, maximum, start and tag. Scale runs from 1 to 3, so the
    // picture can't be made smaller than its area. An offset of 1.0 is a full width or height, so
    // the limits of 0.5 allow a shift by half of it either way.
    add(transformGrid(
        {
            {QStringLiteral("缩放"), 1, 3, 1, StudioDesign::tagLibraryScale},
            {QStringLiteral("水平偏移"), -0.5, 0.5, 0, StudioDesign::tagLibraryOffsetX},
            {QStringLiteral("垂直偏移"), -0.5, 0.5, 0, StudioDesign::tagLibraryOffsetY},
        },
        c.photoSliders, c.photoFields));
    add(resetRow(c.resetPhotoBtn,
                 QStringLiteral("1.00 铺满曲库区；偏移 1.0 = 一个曲库区宽/高；保存皮肤后生效")));
    QHBoxLayout *fontRow = row();
    fontRow->addWidget(label(QStringLiteral("视频面板字体颜色"), Theme::font(12), Theme::textDim));
    // The swatch and the text beside it are separate widgets, so a newly chosen colour has to be
    // set on both.
    c.fontColorBtn = new ColorSwatchButton;
    c.fontColorBtn->setToolTip(QStringLiteral("选择 Serato 视频面板的文字颜色（font.color）"));
    c.fontColorValue =
        label(QStringLiteral("#F2F5F7"), Theme::monospacedDigitFont(11), Theme::text);
    fontRow->addWidget(c.fontColorBtn);
    fontRow->addWidget(c.fontColorValue);
    fontRow->addStretch(1);
    add(rowWidget(fontRow, 0));
    add(separator());

    // The whole-window photo's own scale and offsets, with the same ranges.
    add(heading(QStringLiteral("照片缩放与偏移（整窗照片，与歌单照片分开）")));
    // The tags differ from the library grid's and the controls go into lists of their own, so the
    // two photos are adjusted independently even though their ranges are equal.
    add(transformGrid(
        {
            {QStringLiteral("缩放"), 1, 3, 1, tagPhotoScale},
            {QStringLiteral("水平偏移"), -0.5, 0.5, 0, tagPhotoOffsetX},
            {QStringLiteral("垂直偏移"), -0.5, 0.5, 0, tagPhotoOffsetY},
        },
        c.windowPhotoSliders, c.windowPhotoFields));
    add(resetRow(c.resetWindowPhotoBtn,
                 QStringLiteral("1.00 铺满整个画布；偏移 1.0 = 一个画布宽/高；保存皮肤后生效")));
    add(separator());

    // 12–16: regions
    add(heading(QStringLiteral("自定义图片区域（任意位置放一张图）")));
    QHBoxLayout *regionButtons = row();
    c.addRegionBtn = button(QStringLiteral("＋ 添加"), Style::Ghost, QString(), 72);
    c.deleteRegionBtn = button(QStringLiteral("－ 删除"), Style::Ghost, QString(), 72);
    regionButtons->addWidget(c.addRegionBtn);
    regionButtons->addWidget(c.deleteRegionBtn);
    regionButtons->addStretch(1);
    add(rowWidget(regionButtons, 0));

    QWidget *tableBox = filled(Theme::bg);
    // A fixed height keeps the panel's length steady however many regions there are; the table
    // fills this box.
    tableBox->setFixedSize(width, 110);
    auto *boxLayout = new QVBoxLayout(tableBox);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    c.tableView = new RegionTableView;
    c.tableView->setObjectName(QStringLiteral("region"));
    boxLayout->addWidget(c.tableView);
    // Goes into the stack directly, as its size is already fixed in both directions.
    stack->addWidget(tableBox, 0, Qt::AlignLeft);

    QHBoxLayout *imageRow = row(6);
    c.regionImagePickBtn = button(QStringLiteral("选图…"), Style::Ghost, QString(), 80);
    c.regionImageClearBtn = button(QStringLiteral("清除图片"), Style::Ghost, QString(), 90);
    c.regionImageStatus =
        elided(QStringLiteral("跟随全局照片"), Qt::ElideMiddle, Theme::font(10), Theme::textFaint);
    c.regionImageStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    imageRow->addWidget(c.regionImagePickBtn);
    imageRow->addWidget(c.regionImageClearBtn);
    imageRow->addWidget(c.regionImageStatus, 1);
    add(rowWidget(imageRow, 0));
    add(hint(QStringLiteral("选中区域 → 选图；在画布上拖动色块调位置，拖角改大小")));
    add(heading(QStringLiteral("选中区域参数（位置与大小为画布点，1512 × 932）")));
    // Counts as a single entry in orderTabStops(), which looks up the fields inside it.
    c.inspector = new InspectorPanel(width);
    add(c.inspector);
    add(separator());

    // 18–21: export folder, save, status line
    add(heading(QStringLiteral("导出目录（每个皮肤一个子文件夹）")));
    QHBoxLayout *exportRow = row();
    c.chooseExportDirBtn = button(QStringLiteral("选择…"), Style::Ghost, QString(), 72);
    // Starts empty until a folder is known. Cutting in the middle keeps the last folder of a long
    // path readable.
    c.exportDirLabel =
        elided(QString(), Qt::ElideMiddle, Theme::monospacedFont(10), Theme::textFaint);
    c.exportDirLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    exportRow->addWidget(c.chooseExportDirBtn);
    exportRow->addWidget(c.exportDirLabel, 1);
    add(rowWidget(exportRow, 0));
    // Gathers spare height at the end when the viewport is taller than the content, so the rows
    // above stay packed at the top.
    stack->addStretch(1);

    return transparentScroller(document);
}

QWidget *MainWindow::buildPanelFooter()
{
    // "保存皮肤" and the status line stay below the scrolling part of the panel, in view at every
    // window size; a longer status line takes its room from the scrolling part, whose content
    // keeps its place.
    MainWindowControls &c = m_controls;
    auto *footer = new QWidget;
    auto *stack = new QVBoxLayout(footer);
    stack->setContentsMargins(14, 0, 14, 0);
    stack->setSpacing(10);
    // One of three buttons titled "保存皮肤", beside `exportBtn` in the top bar and `saveSkinBtn` in
    // the left column. Each has a field of its own and has to be connected and enabled separately.
    c.panelExportBtn = button(QStringLiteral("保存皮肤"), ThemeButton::Style::Primary);
    c.panelExportBtn->setFixedSize(panelContentWidth, 34);
    stack->addWidget(c.panelExportBtn, 0, Qt::AlignLeft);
    c.statusLabel = new StatusTextLabel(statusMaxLines);
    // Keeps room for statusReservedLines even while the text is shorter, so the button above
    // doesn't move with every message.
    c.statusLabel->setMinimumLines(statusReservedLines);
    c.statusLabel->setFont(Theme::font(10.5));
    c.statusLabel->setFixedWidth(panelContentWidth);
    setTextColor(c.statusLabel, Theme::textFaint);
    stack->addWidget(c.statusLabel, 0, Qt::AlignLeft);
    return footer;
}

// Mirrors the top bar: a hairline on the edge facing the body, then a row that fills the rest of
// the fixed height.
QWidget *MainWindow::buildStatusBar()
{
    MainWindowControls &c = m_controls;
    QWidget *bar = filled(Theme::card);
    bar->setFixedHeight(statusBarHeight);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QWidget *top = filled(Theme::line);
    top->setObjectName(QStringLiteral("statusBarHairline"));
    top->setFixedHeight(1);
    outer->addWidget(top);

    QHBoxLayout *line = row();
    line->setContentsMargins(20, 0, 20, 0);
    c.statusSkinLabel =
        elided(QString(), Qt::ElideRight, Theme::font(12.5, QFont::Medium), Theme::text);
    // Preferred with no stretch: the name takes the width of its text and can be squeezed, with an
    // ellipsis, when the row gets tight.
    c.statusSkinLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    c.statusDefaultBadge = new QLabel(QStringLiteral("默认"));
    c.statusDefaultBadge->setFont(Theme::font(9.5, QFont::DemiBold));
    c.statusDefaultBadge->setAlignment(Qt::AlignCenter);
    c.statusDefaultBadge->setFixedSize(38, 15);
    // A sheet of its own goes before the window's for this label. The radius of 7 is just under
    // half the height of 15, which makes the ends round.
    c.statusDefaultBadge->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 7px; }")
            .arg(Theme::accentBright.name(), Theme::onAccent.name()));
    // A hidden widget takes no room in the row, so the details move up to the skin's name until
    // the badge is shown.
    c.statusDefaultBadge->hide();
    c.statusMetaLabel = elided(QString(), Qt::ElideRight, Theme::font(11), Theme::textFaint);
    c.statusMetaLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->addWidget(c.statusSkinLabel, 0);
    line->addWidget(c.statusDefaultBadge);
    // The only item with a stretch factor. It takes the spare width and so pushes zoom and engine
    // state to the right edge.
    line->addWidget(c.statusMetaLabel, 1);
    line->addSpacing(16 - line->spacing());

    c.statusZoomLabel = label(QStringLiteral("预览 100%"),
                              Theme::monospacedDigitFont(11, QFont::Medium), Theme::textDim);
    c.statusZoomLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.engineDot = new DotView;
    c.engineDot->setFixedSize(8, 8);
    c.engineStatusLabel = elided(QString(), Qt::ElideMiddle, Theme::font(11), Theme::textFaint);
    c.engineStatusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.engineStatusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    line->addWidget(c.statusZoomLabel);
    line->addWidget(c.engineDot);
    line->addWidget(c.engineStatusLabel);
    outer->addWidget(barRow(line), 1);
    return bar;
}

// Puts the controls in reading order: top bar, left column, canvas and its zoom buttons, then the
// settings panel from top to bottom. A new control has to be added to the list here, or it keeps
// whatever place its creation gave it.
void MainWindow::orderTabStops()
{
    const MainWindowControls &c = m_controls;
    QList<QWidget *> stops = {c.saveProjectBtn, c.openProjectBtn, c.openImageBtn, c.seratoPopup,
                              c.rescanBtn,      c.engineBtn,      c.exportBtn,    c.launchBtn,
                              c.restoreBtn,     c.skinList,       c.addSkinBtn,   c.deleteSkinBtn,
                              c.skinNameField,  c.saveSkinBtn,    c.applySkinBtn, c.cancelCustomBtn,
                              c.canvas,         c.zoomOutBtn,     c.zoomInBtn,    c.fitBtn,
                              c.bgOpacitySlider};
    // One index serves all three lists, which holds because makeRegionPane() fills them together.
    // The hidden partitions are listed too, so they would fall in at the right place if they were
    // shown.
    for (int tag = 0; tag < c.slotPickButtons.size(); ++tag) {
        stops << c.slotPickButtons.at(tag) << c.slotClearButtons.at(tag)
              << c.slotOpacitySliders.at(tag);
    }
    // Slider first, then its field, row by row, so the tab key moves across a row before going
    // down.
    for (int i = 0; i < c.photoSliders.size(); ++i) {
        stops << c.photoSliders.at(i) << c.photoFields.at(i);
    }
    stops << c.resetPhotoBtn << c.fontColorBtn;
    for (int i = 0; i < c.windowPhotoSliders.size(); ++i) {
        stops << c.windowPhotoSliders.at(i) << c.windowPhotoFields.at(i);
    }
    stops << c.resetWindowPhotoBtn << c.addRegionBtn << c.deleteRegionBtn << c.tableView
          << c.regionImagePickBtn << c.regionImageClearBtn << c.inspector << c.chooseExportDirBtn
          << c.panelExportBtn;

    // A compound control (a slider, the inspector) stands for its own stops, in their order.
    QList<QWidget *> chain;
    for (QWidget *stop : std::as_const(stops)) {
        // A control that accepts focus itself goes in as it is. One that refuses it, or passes it
        // on to a proxy, is replaced by the focusable widgets found inside it.
        if (stop->focusPolicy() != Qt::NoFocus && !stop->focusProxy()) {
            chain << stop;
            continue;
        }
        // Qt links all widgets of a window in a ring. The walk starts behind the compound control
        // and ends when it comes back to it or reaches the window, so it can't run forever.
        // Widgets that aren't inside the control are passed over.
        for (QWidget *next = stop->nextInFocusChain(); next && next != stop;
             next = next->nextInFocusChain()) {
            // The contains() test keeps a widget from entering the chain twice; a second entry
            // would move it out of its first place when the pairs are linked.
            if (stop->isAncestorOf(next) && next->focusPolicy() != Qt::NoFocus &&
                !chain.contains(next)) {
                chain << next;
            }
            if (next == this) {
                break;
            }
        }
    }
    // Each call places the second widget right behind the first, so pairs must be linked from
    // front to back: for A, B, C first A to B, then B to C. Fewer than two stops leave nothing to
    // link.
    for (qsizetype i = 1; i < chain.size(); ++i) {
        setTabOrder(chain.at(i - 1), chain.at(i));
    }
}

// Called for every focus change in the application. The new widget is null when the focus leaves
// the application or goes nowhere, and then nothing scrolls.
void MainWindow::revealFocused(QWidget *widget)
{
    // Only the keyboard's moves: a click lands on a control already in view.
    if (!widget || QGuiApplication::mouseButtons() != Qt::NoButton) {
        return;
    }
    // The left column and the settings panel are the two parts that scroll. A widget in neither,
    // such as a top bar button or one in another window, matches no scroller and is left alone.
    for (QWidget *column : {static_cast<QWidget *>(m_libraryScroller), m_controls.regionPane}) {
        auto *scroller = qobject_cast<QScrollArea *>(column);
        if (scroller && scroller->widget() && scroller->widget()->isAncestorOf(widget)) {
            // Scrolls only as far as needed, with 12 points to spare above or below so the control
            // doesn't stick to the edge. The horizontal margin is 0 because these columns don't
            // scroll sideways.
            scroller->ensureWidgetVisible(widget, 0, 12);
        }
    }
}

// Asks the close handler first. When it returns false the event is ignored and the window stays
// open, so a later attempt asks again. With no handler set, closing goes straight on to the base
// class.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_closeHandler && !m_closeHandler()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
