// The main window's finish: hairlines on the bars' edges, the minimum size of the content, the
// panel's save button and status line in view, whole texts on hover, the region table agreeing
// with the canvas, and the photo controls and the preview window's title.

#include "UiFixture.h"

#include "studio/StudioDesign.h"
#include "ui/AppDelegate.h"
#include "ui/DoubleSlider.h"
#include "ui/MainMenu.h"
#include "ui/RegionTableView.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <memory>

namespace {

// A main window shown at its full content size and laid out.
std::unique_ptr<MainWindow> shownWindow()
{
    auto window = std::make_unique<MainWindow>();
    window->show();
    // Showing a window posts events that finish its layout. They are handled here because the
    // tests read positions and sizes straight away.
    QApplication::processEvents();
    return window;
}

void settle()
{
    // Handling a layout event can post another one, for instance when a label's new height changes
    // the panel around it. Several rounds let such a change work its way outwards.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
    }
}

// True when the widget lies wholly inside the visible part of every widget around it.
bool wholeInView(const QWidget *widget)
{
    // Both rectangles are mapped to the window, so widgets at different depths can be compared
    // directly.
    const QRect own(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    // The walk goes up to the window itself and passes a scroll area's viewport on the way, so a
    // widget that is scrolled partly out of sight fails here.
    for (const QWidget *outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const QRect visible(outer->mapTo(widget->window(), QPoint(0, 0)), outer->size());
        if (!visible.contains(own)) {
            return false;
        }
    }
    // isVisible() alone would not do: it stays true for a shown widget that is clipped or scrolled
    // away.
    return widget->isVisible();
}

// The export report with a warning line: four lines at the panel's width.
QString fourLineReport()
{
    return QStringLiteral("已导出：/Users/dj/Lumeshade/skins/自定义皮肤1\n"
                          "2 个区域 · 画布 1512×932\n"
                          "跳过 icon_a.bin；跳过 icon_b.bin\n"
                          "已设为默认皮肤：自定义皮肤1");
}

// Asks the widget for its tooltip as the pointer does, and returns what is shown.
QString toolTipShownBy(QWidget *widget)
{
    QToolTip::hideText();
    const QPoint centre = widget->rect().center();
    // Qt sends this event when the pointer rests on a widget. Sending it directly avoids the hover
    // delay, and it carries the point in both widget and global coordinates.
    QHelpEvent request(QEvent::ToolTip, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &request);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

TEST(WindowPolish, BarHairlinesLieOnTheBarsEdges)
{
    const auto window = shownWindow();
    for (const QSize size :
         {QSize(MainWindow::contentWidth, MainWindow::contentHeight),
          QSize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight)}) {
        window->resize(size);
        settle();
        // The hairlines are found by object name, and their parents are taken to be the bars, so
        // each line must stay a direct child of its bar.
        const auto *top = window->findChild<QWidget *>(QStringLiteral("topBarHairline"));
        const auto *status = window->findChild<QWidget *>(QStringLiteral("statusBarHairline"));
        ASSERT_TRUE(top && status);
        const QWidget *topBar = top->parentWidget();
        const QWidget *statusBar = status->parentWidget();
        EXPECT_EQ(topBar->height(), MainWindow::topBarHeight);
        // The line is the bar's last pixel row, inside its height: a bar 50 high would have it at
        // y 49. It adds nothing to the bar's size.
        EXPECT_EQ(top->geometry(), QRect(0, MainWindow::topBarHeight - 1, topBar->width(), 1));
        EXPECT_EQ(statusBar->height(), MainWindow::statusBarHeight);
        EXPECT_EQ(status->geometry(), QRect(0, 0, statusBar->width(), 1));
        // The bars span the window's content from edge to edge, one on top, one at the bottom.
        const QWidget *content = window->centralWidget();
        EXPECT_EQ(topBar->mapTo(content, QPoint(0, 0)), QPoint(0, 0));
        // The point just below the bar's last row must fall on the content's height, which leaves
        // no gap under the bar.
        EXPECT_EQ(statusBar->mapTo(content, QPoint(0, statusBar->height())),
                  QPoint(0, content->height()));
    }
}

TEST(WindowPolish, MinimumContentSizeLeavesTheMenuBarOnTop)
{
    const auto window = shownWindow();
    EXPECT_EQ(window->minimumSize(),
              QSize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight));

    auto *bar = new QMenuBar;
    bar->addMenu(QStringLiteral("文件"))->addAction(QStringLiteral("保存皮肤"));
    window->installMenuBar(bar);
    settle();
    // A native menu bar, as on macOS, takes no room in the window, so the sums below hold only for
    // a bar inside it.
    if (bar->isNativeMenuBar()) {
        GTEST_SKIP() << "the menu bar is the system's, outside the window";
    }
    window->resize(window->minimumSize());
    settle();
    EXPECT_EQ(window->centralWidget()->size(),
              QSize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight));
    // The window's minimum grows by the bar's height, so the central widget keeps its full minimum
    // size instead of giving up room to the menu.
    EXPECT_EQ(window->minimumSize().height(), MainWindow::minimumContentHeight + bar->height());
}

TEST(WindowPolish, PanelKeepsSaveAndTheWholeReportInViewWithoutScrolling)
{
    const auto window = shownWindow();
    const MainWindowControls &c = window->controls();
    auto *scroll = qobject_cast<QScrollArea *>(c.regionPane);
    ASSERT_TRUE(scroll);

    for (const QSize size :
         {QSize(MainWindow::contentWidth, MainWindow::contentHeight),
          QSize(MainWindow::minimumContentWidth, MainWindow::minimumContentHeight)}) {
        window->resize(size);
        // A short text comes first, so the positions recorded next are those before the report.
        // Any difference afterwards is caused by the longer text.
        c.statusLabel->setText(QStringLiteral("已添加区域 region3"));
        settle();
        const int scrolled = scroll->verticalScrollBar()->value();
        // Measured in window coordinates, so it notices a scrolled panel as well as a scroll area
        // that has itself moved.
        const QPoint headingAt = scroll->widget()->mapTo(window.get(), QPoint(0, 0));

        c.statusLabel->setText(fourLineReport());
        settle();
        EXPECT_TRUE(wholeInView(c.panelExportBtn)) << size.height();
        EXPECT_TRUE(wholeInView(c.statusLabel)) << size.height();
        // Equal texts mean that the label cut nothing. The height check below adds that the four
        // lines have room to be drawn.
        EXPECT_EQ(c.statusLabel->displayedText(), fourLineReport());
        EXPECT_GE(c.statusLabel->height(), 4 * c.statusLabel->fontMetrics().lineSpacing());
        // The panel's content stays where it was: the first heading is not scrolled away.
        EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(scroll->widget()->mapTo(window.get(), QPoint(0, 0)), headingAt);
    }
}

TEST(WindowPolish, StatusLineKeepsItsRoomAndShowsACutTextWholeOnHover)
{
    const auto window = shownWindow();
    StatusTextLabel *status = window->controls().statusLabel;
    const int lineSpacing = status->fontMetrics().lineSpacing();

    // One to three lines take the same room, so the usual texts move nothing.
    status->setText(QStringLiteral("已删除区域 zone1"));
    settle();
    // The height of a one-line text, kept to compare with the three-line one.
    const int reserved = status->height();
    EXPECT_EQ(reserved, MainWindow::statusReservedLines * lineSpacing);
    status->setText(QStringLiteral("一\n二\n三"));
    settle();
    EXPECT_EQ(status->height(), reserved);
    EXPECT_TRUE(status->hoverText().isEmpty());

    QString longText;
    for (int i = 1; i <= 9; ++i) {
        // Nine numbered lines and a last one make ten, more than the label shows, so it must stop
        // growing at statusMaxLines and cut the text.
        longText += QStringLiteral("第 %1 行\n").arg(i);
    }
    longText += QStringLiteral("最后一行");
    status->setText(longText);
    settle();
    EXPECT_EQ(status->height(), MainWindow::statusMaxLines * lineSpacing);
    EXPECT_NE(status->displayedText(), longText);
    EXPECT_EQ(status->hoverText(), longText);
    EXPECT_EQ(toolTipShownBy(status), longText);
}

TEST(WindowPolish, CutHintsShowTheirWholeTextOnHoverUnlessTheyHaveATooltip)
{
    ElidedLabel label(QStringLiteral("选中区域 → 选图；在画布上拖动色块调位置，拖角改大小"));
    // Far too narrow for the hint, so the label has to elide it.
    label.setFixedWidth(80);
    label.show();
    settle();
    // U+2026 is the ellipsis that marks a cut text.
    ASSERT_TRUE(label.displayedText().endsWith(QChar(0x2026)));
    EXPECT_EQ(label.hoverText(), label.text());
    EXPECT_EQ(toolTipShownBy(&label), label.text());

    // A tooltip set by the program goes before the label's own text, even though the text is still
    // cut.
    label.setToolTip(QStringLiteral("/full/path/picture.png"));
    EXPECT_EQ(label.hoverText(), QStringLiteral("/full/path/picture.png"));

    // The tooltip is cleared first, so the empty hover text that follows can be put down to the
    // short text that fits.
    label.setToolTip(QString());
    label.setText(QStringLiteral("短"));
    EXPECT_TRUE(label.hoverText().isEmpty());
}

TEST(WindowPolish, LongCardTitleEndsBeforeTheBadgeAndShowsWholeOnHover)
{
    const QFont titleFont = Theme::font(13, QFont::Medium);
    const QFont badgeFont = Theme::font(9.5, QFont::DemiBold);
    // The title's limit when there is a badge: the card's width less the measured width of the
    // badge's text and a further 18. It follows the font in use, so it is computed here and not
    // written as a fixed number.
    const double badgeLeft =
        SkinCardView::cardWidth - QFontMetricsF(badgeFont).horizontalAdvance("默认") - 18;
    struct Case
    {
        QString title;
        std::optional<QString> badge;
        double right; // where the title must end
        // True when the title must end in an ellipsis. The hover text must then give the whole
        // title, and otherwise be empty.
        bool cut;
    };
    const QString longName = QStringLiteral("我的夜店霓虹主题皮肤第二版");
    // The long name is cut with and without a badge, but at different limits. The short titles
    // show that nothing is cut when there is room, with or without a badge.
    const QList<Case> cases = {
        {longName, QStringLiteral("默认"), badgeLeft, true},
        {longName, std::nullopt, SkinCardView::cardWidth, true},
        {QStringLiteral("皮肤1"), QStringLiteral("默认"), badgeLeft, false},
        {QStringLiteral("自定义皮肤1"), std::nullopt, SkinCardView::cardWidth, false},
    };
    for (const Case &test : cases) {
        SkinCardView card(QStringLiteral("slot1"));
        card.setFixedSize(SkinCardView::cardWidth, SkinCardView::cardHeight);
        card.setTitle(test.title);
        card.setBadge(test.badge);
        card.show();
        const QString shown = card.displayedTitle();
        // The title starts 54 from the card's left edge, so 54 plus the width of the shown text is
        // where it ends.
        EXPECT_LE(54 + QFontMetricsF(titleFont).horizontalAdvance(shown), test.right)
            << test.title.toStdString();
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), test.cut) << test.title.toStdString();
        EXPECT_EQ(card.hoverText(), test.cut ? test.title : QString()) << test.title.toStdString();
        if (test.cut) {
            EXPECT_EQ(toolTipShownBy(&card), test.title);
        }
    }

    // As drawn: from just before the badge to the card's edge, a card with a long title looks
    // exactly like one without a title.
    const auto render = [](const QString &title) {
        // A new card for each picture, with the same name and badge, so the title is the one thing
        // that can make two pictures differ.
        SkinCardView card(QStringLiteral("slot1"));
        card.setFixedSize(SkinCardView::cardWidth, SkinCardView::cardHeight);
        card.setTitle(title);
        card.setBadge(QStringLiteral("默认"));
        return card.grab().toImage();
    };
    // The strip starts 5 pixels before the badge and ends at the card's edge. With a card 200 wide
    // and a badge at 160.4, it would start at 155 and be 45 wide. A title running under the badge
    // would change pixels in it.
    const QRect besideBadge(int(badgeLeft) - 5, 0, SkinCardView::cardWidth - int(badgeLeft) + 5,
                            28);
    EXPECT_EQ(render(longName).copy(besideBadge), render(QString()).copy(besideBadge));
}

TEST_F(ControllerTest, RegionTableKeepsTheCanvasSelectionOnClicksBesideTheRows)
{
    start();
    RegionTableView *table = c().tableView;
    c().tableView->selectRow(1);
    ASSERT_EQ(controller->design().selectedIndex(), 1);
    ASSERT_EQ(table->selectedRow(), 1);

    // Ten pixels below the last row: two rows of 30 would give 70. The check after it makes sure
    // that this point is still inside the viewport, so the click really lands on the empty part of
    // the table.
    const int belowRows = table->rowCount() * RegionTableView::rowHeight + 10;
    ASSERT_LT(belowRows, table->viewport()->height());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, belowRows));
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(c().canvas->selectedIndex(), 1);
    EXPECT_EQ(controller->design().selectedIndex(), 1);

    const QPoint secondRow(40, RegionTableView::rowHeight + RegionTableView::rowHeight / 2);
    // In Qt's item views a Control click can deselect a selected row. Here the row must stay
    // selected, or the table would disagree with the canvas.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::ControlModifier, secondRow);
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(c().canvas->selectedIndex(), 1);

    // A click on another row still picks it, on both.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(40, RegionTableView::rowHeight / 2));
    // The table and the canvas are both checked, since a selection that changed in one of them
    // alone is the mismatch this test looks for.
    EXPECT_EQ(table->selectedRow(), 0);
    EXPECT_EQ(c().canvas->selectedIndex(), 0);
}

TEST(WindowPolish, PreviewWindowTitleNamesTheProgram)
{
    PreviewWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vellacor 皮肤预览 · 加背景图即可看效果"));
}

TEST(WindowPolish, TopBarHasOpenImageBesideTheProjectButtons)
{
    const auto window = shownWindow();
    const MainWindowControls &c = window->controls();
    ASSERT_TRUE(c.openImageBtn);
    EXPECT_EQ(c.openImageBtn->text(), QStringLiteral("打开图片…"));
    EXPECT_EQ(c.openImageBtn->buttonStyle(), ThemeButton::Style::Secondary);
    EXPECT_FALSE(c.openImageBtn->toolTip().isEmpty());
    // x() is relative to the parent, so the two buttons' positions can be compared only if they
    // share one.
    EXPECT_EQ(c.openImageBtn->parentWidget(), c.openProjectBtn->parentWidget());
    // QRect::right() is x + width - 1, so the 1 leads to the first pixel after the button and the
    // 8 is the gap. A button at 100 with width 80 has right() 179, which puts the next one at 188.
    EXPECT_EQ(c.openImageBtn->x(), c.openProjectBtn->geometry().right() + 1 + 8);
    EXPECT_TRUE(c.openImageBtn->isVisible());
}

TEST_F(ControllerTest, FileMenuHasOpenImageWithShiftCommandO)
{
    AppDelegate delegate(dialogs, tools.environment());
    MainMenuActions actions;
    // The menu is built on its own from a delegate that has not been launched, and the call fills
    // in the actions checked below.
    const std::unique_ptr<QMenuBar> bar(buildMainMenu(delegate, &actions));
    ASSERT_TRUE(actions.openImage);
    EXPECT_EQ(actions.openImage->text(), QStringLiteral("打开图片…"));
    // On macOS Qt maps Qt::CTRL to the Command key, so this is Shift+Command+O there and
    // Ctrl+Shift+O elsewhere.
    EXPECT_EQ(actions.openImage->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    const QMenu *file = qobject_cast<QMenu *>(actions.openProject->parent());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->title(), QStringLiteral("文件"));
    const QList<QAction *> items = file->actions();
    // Checks the order within the menu: the image entry comes directly after the project entry,
    // with no separator between them.
    EXPECT_EQ(items.indexOf(actions.openImage), items.indexOf(actions.openProject) + 1);
}

TEST(WindowPolish, WholeWindowPhotoHasItsOwnTransformControlsBesideTheLibrarys)
{
    const auto window = shownWindow();
    const MainWindowControls &c = window->controls();
    ASSERT_EQ(c.windowPhotoSliders.size(), 3);
    ASSERT_EQ(c.windowPhotoFields.size(), 3);
    ASSERT_TRUE(c.resetWindowPhotoBtn);
    EXPECT_EQ(c.resetWindowPhotoBtn->text(), QStringLiteral("重置"));
    EXPECT_EQ(c.resetWindowPhotoBtn->buttonStyle(), ThemeButton::Style::Ghost);

    // Scale, offset X, offset Y: the same order as in the slider and field lists, so one index
    // picks matching entries from all of them.
    const QList<int> tags = {MainWindow::tagPhotoScale, MainWindow::tagPhotoOffsetX,
                             MainWindow::tagPhotoOffsetY};
    const QList<int> libraryTags = {StudioDesign::tagLibraryScale, StudioDesign::tagLibraryOffsetX,
                                    StudioDesign::tagLibraryOffsetY};
    for (int i = 0; i < 3; ++i) {
        // The tags tell the controls apart, so a tag shared with the library's sliders would mix
        // up the two photos.
        EXPECT_FALSE(libraryTags.contains(tags.at(i)));
        const DoubleSlider *slider = c.windowPhotoSliders.at(i);
        const DoubleSlider *library = c.photoSliders.at(i);
        EXPECT_EQ(slider->tag(), tags.at(i));
        // Range, starting value and text must match the library's control at the same index, so
        // both groups begin alike although their tags differ.
        EXPECT_EQ(slider->minimum(), library->minimum());
        EXPECT_EQ(slider->maximum(), library->maximum());
        EXPECT_EQ(slider->value(), library->value());
        EXPECT_EQ(c.windowPhotoFields.at(i)->property("tag").toInt(), tags.at(i));
        EXPECT_EQ(c.windowPhotoFields.at(i)->text(), c.photoFields.at(i)->text());
        EXPECT_EQ(c.windowPhotoFields.at(i)->size(), c.photoFields.at(i)->size());
        // Below the library's controls, in the same panel.
        EXPECT_GT(slider->mapTo(window.get(), QPoint(0, 0)).y(),
                  c.resetPhotoBtn->mapTo(window.get(), QPoint(0, 0)).y());
        // isAncestorOf() accepts any depth, so the controls may sit in nested containers inside
        // the panel.
        EXPECT_TRUE(c.regionPane->isAncestorOf(slider));
    }
    bool headed = false;
    // The heading has no member in the controls, so it is looked for by its text among the panel's
    // labels.
    for (const ElidedLabel *label : c.regionPane->findChildren<ElidedLabel *>()) {
        headed =
            headed || label->text() == QStringLiteral("照片缩放与偏移（整窗照片，与歌单照片分开）");
    }
    EXPECT_TRUE(headed);
    // The neutral transform with two decimals: scale 1, no offset.
    EXPECT_EQ(c.windowPhotoFields.at(0)->text(), QStringLiteral("1.00"));
    EXPECT_EQ(c.windowPhotoFields.at(1)->text(), QStringLiteral("0.00"));
}
