// Editing the design through the main window's controls and the canvas.

#include "UiFixture.h"

#include "ui/DisplayText.h"
#include "ui/DoubleSlider.h"
#include "ui/RegionTableView.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/PreviewView.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Reads the palette's WindowText entry, the role a label paints plain text with, so colours can be
// compared without rendering anything.
QColor textColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// Presses, drags and releases the left button on the canvas.
void drag(CanvasView *canvas, const QPointF &from, const QPointF &to)
{
    // Press and release round to whole pixels, while the move below keeps the exact position.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from.toPoint());
    // A move is caused by no button, hence NoButton, but the left one is held, hence LeftButton in
    // the set of buttons. Without that set the event would describe a hover and not a drag.
    QMouseEvent move(QEvent::MouseMove, to, canvas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent delivers before it returns, so the canvas has handled the move when the release
    // arrives.
    QCoreApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to.toPoint());
}

} // namespace

// Follows one selection through the design, the table and the canvas while the list grows from two
// regions to three and then shrinks to none.
TEST_F(ControllerTest, AddingAndDeletingRegionsKeepsTableSelectionAndPictureLineInStep)
{
    start();
    click(c().addRegionBtn);
    // The design starts with topbar and library. The new region goes to the end as region3 and
    // becomes the selected one, index 2, in all three places.
    EXPECT_EQ(regionKeys(*controller), QStringList({"topbar", "library", "region3"}));
    EXPECT_EQ(c().tableView->rowCount(), 3);
    EXPECT_EQ(c().tableView->selectedRow(), 2);
    EXPECT_EQ(c().canvas->selectedIndex(), 2);
    EXPECT_EQ(c().canvas->regions().size(), 3);
    EXPECT_EQ(controller->statusText(), "已添加区域 region3（拖动画布上的色块或改右侧参数）");
    EXPECT_EQ(c().statusMetaLabel->text(), "未配置 · 3 区域");

    // Deleting the first of three keeps index 0 selected.
    c().tableView->selectRow(0);
    // The row selected in the table has to reach the design before the click, because the button
    // deletes the design's selected region.
    EXPECT_EQ(controller->design().regions().selectedIndex(), 0);
    click(c().deleteRegionBtn);
    EXPECT_EQ(regionKeys(*controller), QStringList({"library", "region3"}));
    // Row 0 now stands for library: the index stays and the next region slides into it.
    EXPECT_EQ(c().tableView->selectedRow(), 0);
    EXPECT_EQ(controller->statusText(), "已删除区域 topbar");

    // Each click takes the region at index 0, first library, then region3. The second one empties
    // the list, so its message has an extra part and the selection drops to -1.
    click(c().deleteRegionBtn);
    click(c().deleteRegionBtn);
    EXPECT_EQ(controller->statusText(),
              "已删除区域 region3，当前没有区域（点「＋ 添加」重新设计）");
    EXPECT_EQ(controller->design().regions().selectedIndex(), -1);
    EXPECT_EQ(c().tableView->rowCount(), 0);
    EXPECT_EQ(c().tableView->selectedRow(), -1);
    // With nothing selected there is no region to give a picture to, so both buttons are off and
    // the label falls back to its default text in the faint colour.
    EXPECT_FALSE(c().regionImagePickBtn->isEnabled());
    EXPECT_FALSE(c().regionImageClearBtn->isEnabled());
    EXPECT_EQ(c().regionImageStatus->text(), "跟随全局照片");
    EXPECT_EQ(textColor(c().regionImageStatus), Theme::textFaint);

    // Deleting from an empty list is answered with a message.
    click(c().deleteRegionBtn);
    EXPECT_EQ(controller->statusText(), "还没有可删除的区域");
}

TEST_F(ControllerTest, LockButtonLocksTheRowsRegionAgainstDeletingAndDragging)
{
    start();
    // Row 1 is library. The tooltip shows its display name 曲库, while the status line further down
    // uses its key.
    QPushButton *lock = c().tableView->lockButton(1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->toolTip(), "锁定 曲库");
    // The lock button acts on its own row, whatever is selected: the click locks region 1 and also
    // moves the selection there.
    click(lock);
    EXPECT_TRUE(controller->design().regions().list().at(1).locked);
    EXPECT_EQ(controller->design().regions().selectedIndex(), 1);
    EXPECT_EQ(controller->statusText(), "区域 library 已锁定");
    // Fetched again and not reused, so the checks do not depend on the row's widgets surviving the
    // refresh that follows the click.
    lock = c().tableView->lockButton(1);
    EXPECT_EQ(lock->toolTip(), "解锁 曲库");
    EXPECT_EQ(lock->accessibleDescription(), "已锁定");
    EXPECT_EQ(lock->property("tint").value<QColor>(), Theme::accentBright);
    // The colour sits in the label's rich text. The string stops before the alpha value, so any
    // alpha passes.
    EXPECT_TRUE(c().tableView->rowLabel(1)->text().contains("rgba(108,116,126"));

    // Region 1 is still selected from the lock click, so this delete is aimed at the locked
    // region. It must be refused and both regions kept.
    click(c().deleteRegionBtn);
    EXPECT_EQ(controller->statusText(), "区域已锁定，请先解锁再删除");
    EXPECT_EQ(controller->design().regions().list().size(), 2);

    // A drag on the locked region moves nothing, not even the canvas's copy reaches the design.
    CanvasView *canvas = c().canvas;
    // A copy and not a reference, so that it still holds the old position when the drags below
    // have run.
    const SkinRegion before = controller->design().regions().list().at(1);
    // canvas->rect() gives the region's place in widget coordinates, which is what the mouse
    // events need.
    const QPointF centre = canvas->rect(before).center();
    drag(canvas, centre, centre + QPointF(-40, -30));
    EXPECT_EQ(controller->design().regions().list().at(1), before);

    // Unlocked again, the same drag moves it, and the table keeps its row selected.
    click(c().tableView->lockButton(1));
    EXPECT_EQ(controller->statusText(), "区域 library 已解锁");
    // The refused drag left the region in place, so the same centre still hits it.
    drag(canvas, centre, centre + QPointF(-40, -30));
    // Thirty pixels up must lower y. Only the direction is checked, since the distance as a
    // fraction depends on the size at which the canvas is drawn.
    EXPECT_LT(controller->design().regions().list().at(1).y, before.y);
    EXPECT_EQ(c().tableView->selectedRow(), 1);
}

// Checks both directions: a table row reaches the design and the canvas, and a click on the canvas
// reaches the design and the table.
TEST_F(ControllerTest, CanvasAndTableSelectionsSelectTheRegion)
{
    start();
    CanvasView *canvas = c().canvas;
    const QPointF topbar = canvas->rect(controller->design().regions().list().at(0)).center();
    // Selecting row 1 first makes the later click on topbar a real change, from index 1 to 0.
    c().tableView->selectRow(1);
    EXPECT_EQ(controller->design().regions().selectedIndex(), 1);
    EXPECT_EQ(canvas->selectedIndex(), 1);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, topbar.toPoint());
    EXPECT_EQ(controller->design().regions().selectedIndex(), 0);
    EXPECT_EQ(c().tableView->selectedRow(), 0);
}

// Takes the picture of region 0, selected since the start, through choosing, a refused file,
// locking and clearing.
TEST_F(ControllerTest, RegionPictureIsChosenDecodedAndClearedOnlyWhenEditable)
{
    start();
    const QString png = picture("face.png");
    // The scripted dialogs answer the next open panel with these paths, so no real panel is shown.
    dialogs.paths = {png};
    click(c().regionImagePickBtn);
    ASSERT_EQ(dialogs.of(ScriptedDialogs::Kind::OpenFile).size(), 1);
    const OpenPanel panel = dialogs.calls.last().panel;
    EXPECT_EQ(panel.title, "选择区域图片");
    EXPECT_EQ(panel.prompt, "使用");
    EXPECT_FALSE(panel.allowFolders);
    for (const char *type : {"jpg", "png", "heic", "heif", "tiff"}) {
        EXPECT_TRUE(panel.types.contains(type)) << type;
    }
    // Whether webp can be read depends on the image plugins of the Qt installation, so the
    // expected answer is asked of Qt and not fixed.
    EXPECT_EQ(panel.types.contains("webp"), QImageReader::supportedImageFormats().contains("webp"));
    // Moving pictures are not offered for a region, unlike the library partition, whose panel does
    // list gif.
    EXPECT_FALSE(panel.types.contains("gif"));

    EXPECT_EQ(controller->design().regions().list().at(0).imagePath, png);
    EXPECT_EQ(controller->statusText(),
              "区域 topbar 使用独立图片：face.png（按区域矩形 aspect-fill，不套用照片变换；可用下方"
              "缩放/偏移微调构图）");
    EXPECT_EQ(c().regionImageStatus->text(), "face.png");
    EXPECT_EQ(c().regionImageStatus->toolTip(), png);
    // QColor keeps 16 bits a channel and compares them all. The 8-bit value 230 would be stored as
    // 230 × 257 = 59110, which is not 0.9 of 65535, so the expected colour is built from floats.
    EXPECT_EQ(textColor(c().regionImageStatus), QColor::fromRgbF(0.9f, 0.9f, 0.9f));
    EXPECT_TRUE(c().regionImageClearBtn->isEnabled());

    // An undecodable file is refused and nothing changes.
    const QString bogus = writeTestFile(m_home.path("pictures/bogus.png"), "not a picture");
    dialogs.paths = {bogus};
    click(c().regionImagePickBtn);
    EXPECT_EQ(dialogs.alerts().last(), "无法读取图片: 文件可能不是受支持的图片格式：bogus.png");
    EXPECT_EQ(controller->design().regions().list().at(0).imagePath, png);

    // Locked with a picture: the name in the faint colour, both buttons off, no panel opens.
    click(c().tableView->lockButton(0));
    EXPECT_EQ(textColor(c().regionImageStatus), Theme::textFaint);
    EXPECT_FALSE(c().regionImagePickBtn->isEnabled());
    EXPECT_FALSE(c().regionImageClearBtn->isEnabled());
    // Two panels have been opened by now. The count is remembered so that a third would show.
    const auto panels = dialogs.of(ScriptedDialogs::Kind::OpenFile).size();
    // Called directly, because a disabled button ignores clicks: this checks that the controller's
    // own methods refuse a locked region too.
    controller->chooseRegionImage();
    controller->clearRegionImage();
    EXPECT_EQ(dialogs.of(ScriptedDialogs::Kind::OpenFile).size(), panels);
    EXPECT_EQ(controller->design().regions().list().at(0).imagePath, png);

    click(c().tableView->lockButton(0));
    click(c().regionImageClearBtn);
    // The path is an optional, and clearing leaves it without a value.
    EXPECT_FALSE(controller->design().regions().list().at(0).imagePath.has_value());
    EXPECT_EQ(controller->statusText(), "区域 topbar 已恢复为跟随全局照片");
    EXPECT_EQ(c().regionImageStatus->text(), "跟随全局照片");
    // The same text has two colours: dim while the picture can be changed, faint when no region is
    // selected.
    EXPECT_EQ(textColor(c().regionImageStatus), Theme::textDim);
}

TEST_F(ControllerTest, OpacitySlidersApplyUserMovesButNotTheControllersOwnWrites)
{
    start();
    // The inner slider counts whole steps, 1000 over the range, so 800 on a range of 0 to 1 is
    // 0.8. Setting it emits the change signal just as a drag does.
    c().bgOpacitySlider->slider()->setValue(800); // a user drag to 0.8
    EXPECT_DOUBLE_EQ(controller->design().backdrop().backgroundOpacity(), 0.8);
    EXPECT_EQ(c().bgOpacityValue->text(), "0.80");

    DoubleSlider *library = c().slotOpacitySliders.at(2);
    // Step 0 is the low end of the range, and for a partition's opacity that is 0.05 and not 0.
    library->slider()->setValue(0);
    EXPECT_DOUBLE_EQ(controller->design().backdrop().slotOpacities().value("library"), 0.05);
    EXPECT_EQ(c().slotOpacityValues.at(2)->text(), "0.05");

    // A refresh writes every slider; none of those writes may come back as an edit.
    controller->design().bgOpacityChanged(0.2);
    // The design was changed behind the widgets' back, so the slider still stands at 0.8 until
    // this call moves it to 0.2.
    controller->syncUI();
    EXPECT_DOUBLE_EQ(c().bgOpacitySlider->value(), 0.2);
    EXPECT_DOUBLE_EQ(controller->design().backdrop().backgroundOpacity(), 0.2);
    EXPECT_DOUBLE_EQ(controller->design().backdrop().slotOpacities().value("library"), 0.05);
}

// A typed value may go further than its slider can: the field has its own wider clamp, and the
// slider merely stops at its end.
TEST_F(ControllerTest, LibraryTransformFieldsTakeTypedValuesBeyondTheSlidersAndClamp)
{
    start();
    QLineEdit *scale = c().photoFields.at(0);
    QLineEdit *offsetX = c().photoFields.at(1);
    struct Case
    {
        QLineEdit *field;
        QString typed;
        double expected;
        QString shown;
    };
    // The order matters, since the cases share the design: "abc" must bring back the 2.50 left by
    // the case before it.
    const QList<Case> cases = {
        {scale, "2.5", 2.5, "2.50"},    // above the slider's 1…3 start, inside the clamp
        {scale, "abc", 2.5, "2.50"},    // not a number: the field's own value
        {scale, " 0.1\t", 0.2, "0.20"}, // clamped to 0.2
        {offsetX, "-3", -1, "-1.00"},   // clamped to −1 although the slider stops at −0.5
    };
    for (const Case &test : cases) {
        type(test.field, test.typed);
        EXPECT_EQ(test.field->text(), test.shown) << test.typed.toStdString();
    }
    // The state after the last case of each field. The canvas must have received the same numbers
    // as the design.
    EXPECT_DOUBLE_EQ(controller->design().backdrop().libraryTransform().scale, 0.2);
    EXPECT_DOUBLE_EQ(controller->design().backdrop().libraryTransform().offsetX, -1);
    EXPECT_DOUBLE_EQ(c().canvas->libraryScale(), 0.2);
    EXPECT_DOUBLE_EQ(c().canvas->libraryOffsetX(), -1);
    // The slider can only stand at its end, -0.5, while the design keeps -1. That clamped position
    // must not be written back as an edit.
    EXPECT_DOUBLE_EQ(c().photoSliders.at(1)->value(), -0.5);

    // The range runs from -0.5 to 0.5 in 1000 steps: -0.5 + 750 / 1000 = 0.25.
    c().photoSliders.at(2)->slider()->setValue(750); // a user drag to 0.25
    EXPECT_DOUBLE_EQ(controller->design().backdrop().libraryTransform().offsetY, 0.25);
    EXPECT_EQ(c().photoFields.at(2)->text(), "0.25");
    EXPECT_DOUBLE_EQ(c().canvas->libraryOffsetY(), 0.25);

    // Scale, horizontal and vertical offset are 0.2, -1 and 0.25 here, so none of them holds its
    // default before the reset.
    click(c().resetPhotoBtn);
    EXPECT_EQ(controller->statusText(),
              "歌单照片已重置：缩放 1.00 / 水平 0 / 垂直 0（铺满曲库区）");
    EXPECT_EQ(c().photoFields.at(0)->text(), "1.00");
    EXPECT_EQ(c().photoFields.at(1)->text(), "0.00");
    EXPECT_DOUBLE_EQ(c().canvas->libraryScale(), 1);
}

TEST_F(ControllerTest, LibraryPartitionTakesStillsAndMovingPicturesAndShowsThemOnTheCanvas)
{
    start();
    // An unusual size, so that the canvas and the label can be seen to show this very picture.
    const QString still = picture("band.png", QSize(300, 120));
    dialogs.paths = {still};
    // Index 2 is the library partition in each of the slot lists.
    click(c().slotPickButtons.at(2));
    const OpenPanel panel = dialogs.calls.last().panel;
    EXPECT_EQ(panel.title, "选择歌单背景（静态图 / GIF 动图 / MP4 视频）");
    EXPECT_EQ(panel.prompt, "使用");
    for (const char *type : {"jpg", "png", "heic", "heif", "tiff", "gif", "mp4", "mov"}) {
        EXPECT_TRUE(panel.types.contains(type)) << type;
    }
    EXPECT_EQ(controller->statusText(), "library 底图已载入：band.png");
    EXPECT_EQ(c().slotStatusLabels.at(2)->text(), "band.png");
    EXPECT_EQ(c().slotStatusLabels.at(2)->toolTip(), still);
    EXPECT_TRUE(c().slotClearButtons.at(2)->isEnabled());
    EXPECT_EQ(c().canvas->libraryImage().size(), QSize(300, 120));
    EXPECT_EQ(c().photoLabel->text(), "歌单底图 300×120  ·  预览 100%");

    // A large video is kept all the same, with a warning; it is not decoded.
    const QString video = m_home.path("pictures/long.mp4");
    QFile file(video);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Resizing gives the file its 50,000,000 bytes without writing a video into it. Any attempt to
    // decode it would fail, so being accepted shows that only the file's size counted.
    ASSERT_TRUE(file.resize(50LL * 1000 * 1000));
    file.close();
    dialogs.paths = {video};
    click(c().slotPickButtons.at(2));
    // The alert only warns: the path is stored and the status line reports the video as loaded.
    EXPECT_EQ(dialogs.of(ScriptedDialogs::Kind::Alert).last().title, "动态背景偏大");
    EXPECT_EQ(controller->design().backdrop().slotImagePaths().value("library"), video);
    EXPECT_EQ(controller->statusText(),
              "歌单动态背景已载入：long.mp4（保存皮肤后重启 Serato 生效，循环无声播放）");

    click(c().slotClearButtons.at(2));
    EXPECT_EQ(controller->statusText(), "library 底图已清除，将使用整张底图");
    EXPECT_EQ(c().slotStatusLabels.at(2)->text(), "未设置（用整张底图）");
    EXPECT_EQ(textColor(c().slotStatusLabels.at(2)), Theme::textFaint);
    EXPECT_FALSE(c().slotClearButtons.at(2)->isEnabled());
    // Clearing has to reach the canvas too, or it would go on drawing a picture that the design no
    // longer has.
    EXPECT_TRUE(c().canvas->libraryImage().isNull());
}

TEST_F(ControllerTest, EmptyLibraryPathReadsAsUnsetButCanBeCleared)
{
    start();
    ProjectFile project = controller->design().snapshotProject();
    project.slotImages = QMap<QString, QString>{{"library", ""}};
    // Applied straight to the design, so syncUI() is needed to bring the labels and buttons up to
    // date.
    controller->design().applyProject(project, true);
    controller->syncUI();
    EXPECT_EQ(c().slotStatusLabels.at(2)->text(), "未设置（用整张底图）");
    // The label and the button follow different rules: an entry for the partition is enough to
    // enable clearing, even when the label reads as unset.
    EXPECT_TRUE(c().slotClearButtons.at(2)->isEnabled());
}

TEST_F(ControllerTest, ZoomButtonsAndCanvasZoomUpdateBothZoomLabels)
{
    start();
    click(c().zoomInBtn);
    // One click multiplies the zoom by 1.25. The two clicks out divide by it twice: 1.25 → 1 →
    // 0.8, shown as 80%.
    EXPECT_EQ(c().zoomLabel->text(), "125%");
    EXPECT_EQ(c().statusZoomLabel->text(), "预览 125%");
    click(c().zoomOutBtn);
    click(c().zoomOutBtn);
    EXPECT_EQ(c().zoomLabel->text(), "80%");

    // Set on the canvas itself and not by a button, so the labels must follow the canvas. 1.254 is
    // shown as a whole 125%.
    c().canvas->setZoom(1.254);
    EXPECT_EQ(c().zoomLabel->text(), "125%");
    EXPECT_TRUE(c().photoLabel->text().endsWith("预览 125%"));
    c().canvas->setZoom(0.25);
    EXPECT_EQ(c().statusZoomLabel->text(), "预览 25%");

    click(c().fitBtn);
    EXPECT_DOUBLE_EQ(c().canvas->zoom(), 1);
    // Fitting resets the pan as well as the zoom.
    EXPECT_EQ(c().canvas->panOffset(), QPointF());
    EXPECT_EQ(c().zoomLabel->text(), "100%");
    EXPECT_EQ(controller->statusText(), "预览已适应窗口（100%）");
}

TEST_F(ControllerTest, PhotoLoadsIntoCanvasAndLabelAndBadPhotoChangesNothing)
{
    start();
    const QString photo = picture("room.png", QSize(320, 200));
    controller->loadPhoto(photo);
    EXPECT_EQ(c().canvas->photo().size(), QSize(320, 200));
    EXPECT_EQ(c().photoLabel->text(), "room.png  ·  照片 320×200  ·  预览 100%  ·  " +
                                          DisplayText::fileSize(QFileInfo(photo).size()));
    // Remembered because a refused photo must not count as a change of the photo.
    const int revision = controller->design().backdrop().photoRevision();

    // The space after \xd8 ends the hex escape. Without it the b of "broken" would be read as
    // another hex digit.
    controller->loadPhoto(writeTestFile(m_home.path("pictures/broken.jpg"), "\xff\xd8 broken"));
    EXPECT_EQ(dialogs.alerts().last(), "无法读取图片: 文件可能不是受支持的图片格式：broken.jpg");
    EXPECT_EQ(controller->design().backdrop().photoRevision(), revision);
    EXPECT_EQ(c().canvas->photo().size(), QSize(320, 200));
}

TEST_F(ControllerTest, PreviewDemoOpensThePreviewThatFollowsEditsAndAsksForPhotos)
{
    start();
    // Fills the design up to five regions and opens the preview window.
    controller->preparePreviewDemo(5);
    PreviewWindow *preview = controller->preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(controller->design().regions().list().size(), 5);
    EXPECT_EQ(c().tableView->rowCount(), 5);
    EXPECT_EQ(preview->statusLabel()->text(),
              "皮肤：自定义皮肤1 · 区域 5 个 · 照片缩放 1.00 · 底图透明度 0.35");

    // No Enter is sent, so the preview has to follow the keystrokes themselves. The slash is
    // replaced by an underscore in the name.
    QTest::keyClicks(c().skinNameField, "/x");
    EXPECT_EQ(preview->statusLabel()->text(),
              "皮肤：自定义皮肤1_x · 区域 5 个 · 照片缩放 1.00 · 底图透明度 0.35");

    // The preview's own button opens the photo panel of the main window.
    const QString photo = picture("base.png");
    dialogs.paths = {photo};
    click(preview->addImageButton());
    EXPECT_EQ(dialogs.calls.last().title, "选择照片");
    // 64 × 40 is the size picture() uses when none is given. Finding it in the snapshot shows that
    // the open preview took over the new photo.
    EXPECT_EQ(preview->previewView()->snapshot().photo.size(), QSize(64, 40));
}
