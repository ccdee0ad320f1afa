// The main window's layout, texts and the small widgets it is made of.

#include "UiFixture.h"

#include "ui/DisplayText.h"
#include "ui/DoubleSlider.h"
#include "ui/RegionTableView.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

using Style = ThemeButton::Style;

// The table is built after start(), since it copies the button pointers out of c() at that point.
// A new button needs one more row.
TEST_F(ControllerTest, ButtonsCarryTheirTitlesLooksAndTooltips)
{
    start();
    struct Case
    {
        ThemeButton *button;
        QString title;
        Style style;
        // Compared for each row, so an empty string demands that the button has no tooltip.
        QString toolTip;
    };
    const QList<Case> cases = {
        {c().saveProjectBtn, "保存工程", Style::Secondary, "把当前设计保存成 .skinproj"},
        {c().openProjectBtn, "打开工程", Style::Secondary, "打开之前保存的 .skinproj"},
        {c().rescanBtn, "↻", Style::Ghost, "重新扫描 /Applications 里的 Serato"},
        {c().engineBtn, "引擎…", Style::Ghost, "手动指定注入引擎 bin/lumeshade.dylib"},
        {c().exportBtn, "保存皮肤", Style::Primary,
         "保存当前皮肤并生成独立皮肤目录，自动设为默认皮肤"},
        {c().launchBtn, "启动 Serato", Style::Primary, "用默认皮肤注入启动 Serato"},
        {c().restoreBtn, "恢复原版", Style::Secondary, "关闭 Serato 并以原版方式重新打开"},
        {c().addSkinBtn, "＋ 新建皮肤", Style::Secondary, "新增一个空的自定义皮肤"},
        {c().deleteSkinBtn, "－ 删除当前", Style::Ghost,
         "删除当前选中的自定义皮肤（工程与导出目录一并删除）"},
        {c().saveSkinBtn, "保存皮肤", Style::Primary,
         "保存当前图片和参数到皮肤库，并生成可直接使用的独立皮肤目录"},
        {c().applySkinBtn, "应用并重启 Serato", Style::Secondary,
         "保存并应用当前皮肤，然后重启 Serato；背景皮肤优先，视频按键可能受影响"},
        {c().cancelCustomBtn, "取消自定义（用默认皮肤）", Style::Secondary,
         "清除默认皮肤设置，用 open -a 以原版方式启动 Serato（不注入）"},
        {c().zoomOutBtn, "－", Style::Ghost, "缩小（也可用滚轮缩放）"},
        {c().zoomInBtn, "＋", Style::Ghost, "放大（也可用滚轮缩放）"},
        {c().fitBtn, "适应窗口", Style::Ghost, "100% = 画布适应窗口"},
        {c().resetPhotoBtn, "重置", Style::Ghost, ""},
        {c().addRegionBtn, "＋ 添加", Style::Ghost, ""},
        {c().deleteRegionBtn, "－ 删除", Style::Ghost, ""},
        {c().regionImagePickBtn, "选图…", Style::Ghost, ""},
        {c().regionImageClearBtn, "清除图片", Style::Ghost, ""},
        {c().chooseExportDirBtn, "选择…", Style::Ghost, ""},
        {c().panelExportBtn, "保存皮肤", Style::Primary, ""},
        {c().slotPickButtons.at(2), "载入…", Style::Ghost, ""},
        {c().slotClearButtons.at(2), "清除", Style::Ghost, ""},
    };
    for (const Case &test : cases) {
        // Fatal, because the next lines use the pointer. The title in the message tells which row
        // failed.
        ASSERT_NE(test.button, nullptr) << test.title.toStdString();
        EXPECT_EQ(test.button->text(), test.title);
        EXPECT_EQ(test.button->buttonStyle(), test.style) << test.title.toStdString();
        EXPECT_EQ(test.button->toolTip(), test.toolTip) << test.title.toStdString();
    }
}

TEST_F(ControllerTest, WindowHasItsFixedMeasuresAndStartingTexts)
{
    start();
    MainWindow *window = controller->window();
    EXPECT_EQ(window->windowTitle(), "Vellacor");
    EXPECT_EQ(window->minimumSize(), QSize(1240, 780));
    EXPECT_EQ(window->size(), QSize(1440, 900));
    // The fixed width belongs to the widget around the pane, so it is the parent that is measured.
    EXPECT_EQ(c().regionPane->parentWidget()->width(), MainWindow::panelWidth);
    EXPECT_EQ(c().tableView->parentWidget()->size(), QSize(344, 110));
    EXPECT_EQ(c().skinNameField->size(), QSize(178, 24));
    EXPECT_EQ(c().skinNameField->placeholderText(), "我的皮肤");
    EXPECT_EQ(c().skinNameField->text(), "自定义皮肤1");
    EXPECT_EQ(c().seratoPopup->width(), 148);

    // Only the library row of the three partition rows is shown; each list has all three.
    ASSERT_EQ(c().slotPickButtons.size(), 3);
    EXPECT_FALSE(c().slotPickButtons.at(0)->isVisible());
    EXPECT_TRUE(c().slotPickButtons.at(2)->isVisible());
    EXPECT_EQ(c().slotPickButtons.at(2)->property("tag").toInt(), 2);
    EXPECT_EQ(c().slotOpacitySliders.at(2)->minimum(), 0.05);

    // Minimum and maximum per slider, in the order of the lists: the first runs from 1 to 3, the
    // other two from -0.5 to 0.5.
    const QList<std::pair<double, double>> ranges = {{1, 3}, {-0.5, 0.5}, {-0.5, 0.5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c().photoSliders.at(i)->minimum(), ranges.at(i).first);
        EXPECT_EQ(c().photoSliders.at(i)->maximum(), ranges.at(i).second);
        // The tags are 10, 11 and 12, so they can't be mixed up with the row tag 2 above.
        EXPECT_EQ(c().photoFields.at(i)->property("tag").toInt(), 10 + i);
    }
    EXPECT_EQ(c().photoFields.at(0)->text(), "1.00");
    EXPECT_EQ(c().photoLabel->text(), "未打开照片  ·  预览 100%");
    EXPECT_EQ(c().statusDefaultBadge->text(), "默认");
    // isHidden() asks whether the badge itself was hidden. isVisible() would also be false because
    // of a hidden parent and so prove less.
    EXPECT_TRUE(c().statusDefaultBadge->isHidden());
    EXPECT_EQ(c().exportDirLabel->text(), m_home.home() + "/Lumeshade/skins");
    EXPECT_EQ(c().exportDirLabel->elideMode(), Qt::ElideMiddle);
    EXPECT_EQ(c().statusSkinLabel->elideMode(), Qt::ElideRight);
    // A widget has the focus only in an active window, and this test doesn't wait for activation.
    // The check therefore counts only when the window is active.
    EXPECT_TRUE(c().canvas->hasFocus() || !window->isActiveWindow());
}

TEST(RegionTableRows, RowTextMarksLockAndCircle)
{
    // A copy, so the changes below don't reach the defaults.
    SkinRegion region = SkinRegion::defaults().at(0);
    EXPECT_TRUE(RegionTableView::rowHtml(region).contains("顶栏"));
    EXPECT_TRUE(RegionTableView::rowHtml(region).contains("topbar"));
    EXPECT_FALSE(RegionTableView::rowHtml(region).contains("⬤圆"));
    // The tooltip names what a click will do, not the present state: an unlocked region offers to
    // lock, a locked one to unlock.
    EXPECT_EQ(RegionTableView::lockToolTip(region), "锁定 顶栏");
    region.isCircle = true;
    region.locked = true;
    const QString html = RegionTableView::rowHtml(region);
    EXPECT_TRUE(html.contains("⬤圆"));
    // The circle mark at alpha 0.45 when locked.
    EXPECT_TRUE(html.contains("rgba(115,217,166,0.450)"));
    EXPECT_EQ(RegionTableView::lockToolTip(region), "解锁 顶栏");
    EXPECT_FALSE(RegionTableView::lockIcon(true, Theme::accentBright).isNull());
}

TEST(DisplayText, FileSizesUseDecimalUnits)
{
    // KB is shown without decimals, MB with one at most and GB with two. 167499 is 167.499 KB and
    // gives 167. 999949999 is 999.949999 MB, just below the point where one decimal would round up
    // to 1000.
    const QList<std::pair<qint64, QString>> cases = {
        {0, "0 bytes"},      {999, "999 bytes"},      {1000, "1 KB"},          {167499, "167 KB"},
        {2400000, "2.4 MB"}, {999949999, "999.9 MB"}, {1250000000, "1.25 GB"},
    };
    for (const auto &[bytes, text] : cases) {
        EXPECT_EQ(DisplayText::fileSize(bytes), text) << bytes;
    }
}

TEST(DisplayText, ZoomPercentRoundsHalfAwayFromZero)
{
    // 0.125 is exact in binary, so 12.5 is a true tie and must give 13, where rounding half to
    // even would give 12. 1.254 gives 125.4 and so 125, and 0.004 gives 0.4 and so 0.
    const QList<std::pair<double, int>> cases = {
        {1.0, 100}, {1.254, 125}, {0.25, 25}, {0.125, 13}, {0.004, 0}};
    for (const auto &[zoom, percent] : cases) {
        EXPECT_EQ(DisplayText::zoomPercent(zoom), percent) << zoom;
    }
    EXPECT_EQ(DisplayText::zoomText(125), QStringLiteral("125%"));
    EXPECT_EQ(DisplayText::previewZoomText(DisplayText::zoomPercent(1.254)),
              QStringLiteral("预览 125%"));
}

TEST(DoubleSlider, MapsItsStepsOntoTheRangeAndShowsOutOfRangeValuesAtTheEnds)
{
    DoubleSlider slider(0.05, 1, 1);
    int reported = 0;
    QObject::connect(&slider, &DoubleSlider::valueChanged, [&reported] { ++reported; });
    slider.setValue(0.35);
    // The value must come back as 0.35 although the slider underneath holds a whole-number
    // position.
    EXPECT_DOUBLE_EQ(slider.value(), 0.35);
    EXPECT_EQ(reported, 0); // only the user's moves are reported
    slider.setValue(7);
    EXPECT_DOUBLE_EQ(slider.value(), 1);
    // 7 lies above the maximum of 1, so the inner slider stands on its last step.
    EXPECT_EQ(slider.slider()->value(), DoubleSlider::steps);
    // Acts on the inner slider as a user's move would. It is the first change to be reported, so
    // the count goes from 0 to 1.
    slider.slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ(slider.value(), 0.05);
    EXPECT_EQ(reported, 1);
}

TEST(DoubleSlider, AWheelOverAnUnfocusedSliderIsLeftToThePanel)
{
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *slider = new DoubleSlider(0, 1, 0.5);
    layout->addWidget(slider);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Ignored, a wheel event goes on to the scrolling panel around the slider.
    const auto turn = [&] {
        const QPointF at = QPointF(slider->slider()->rect().center());
        // An angle delta of -120 is one notch of a common wheel, turned down.
        QWheelEvent wheel(at, slider->slider()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider->slider(), &wheel);
        // The panel is a plain QWidget, which ignores wheel events, so it doesn't accept what the
        // slider passed on.
        return wheel.isAccepted();
    };
    // Showing a window can give the focus to a widget in it, so it is taken away first.
    slider->slider()->clearFocus();
    EXPECT_FALSE(turn());
    EXPECT_DOUBLE_EQ(slider->value(), 0.5);

    slider->slider()->setFocus();
    EXPECT_TRUE(turn());
    // Only the direction is checked, since the distance of one notch depends on the slider's step
    // settings.
    EXPECT_LT(slider->value(), 0.5);
}

TEST(StatusTextLabel, CutsLongTextsInTheMiddleToThreeLines)
{
    StatusTextLabel label(3);
    label.setFixedWidth(200);
    const QString head = "已导出：/very/long/path/";
    const QString tail = "已设为默认皮肤";
    // 400 characters without a space can't fit three lines of 200 pixels, so the label must cut.
    // The tail stands after the line break and has to survive, which a cut at the end would not
    // allow.
    label.setText(head + QString(400, QChar('x')) + "\n" + tail);
    const QString shown = label.displayedText(200);
    EXPECT_TRUE(shown.startsWith("已导出"));
    EXPECT_TRUE(shown.endsWith(tail));
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_LE(label.heightForWidth(200), 3 * label.fontMetrics().lineSpacing());
    // A text that fits comes back unchanged, with no ellipsis. It also replaces the long one, so
    // nothing of the earlier cut may remain.
    label.setText("short");
    EXPECT_EQ(label.displayedText(200), "short");
}
