/*
 * Exercises the editing operations of a design without a window: regions, selection, locks,
 * pictures, opacities and transforms. An operation returns a StudioResult whose refresh value
 * tells the window how much to redraw, with a status or an alert where there is something to say,
 * while the new state is read back from the design's regions() and backdrop(). The tests look at
 * both sides, since a refused operation must leave the state alone as well as ask for no redraw.
 * Many of the operations on regions act on the selected one, so the selection is set first.
 */
#include "StudioFixture.h"

#include "model/RegionPalette.h"

#include <gmock/gmock.h>

namespace {

// A design whose regions carry these keys, in order, the first selected.
void setRegionKeys(StudioDesign &design, const QStringList &keys)
{
    // The regions get a key and nothing else, so the other fields keep the defaults of
    // PlacedRegion.
    QList<PlacedRegion> regions;
    for (const QString &key : keys) {
        regions.append({key});
    }
    setRegions(design, regions);
}

} // namespace

using EditingTest = StudioTest;

TEST_F(EditingTest, NewDesignHasTheDocumentedDefaults)
{
    StudioDesign design;
    EXPECT_EQ(design.regions().list(), SkinRegion::defaults());
    EXPECT_EQ(design.regions().selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.35);
    EXPECT_EQ(design.backdrop().fontColor(), QColor(242, 245, 247));
    EXPECT_TRUE(design.backdrop().slotImagePaths().isEmpty());
    // The opacities are there from the start although no picture is set, so a slot's slider has a
    // value before its picture is picked.
    EXPECT_EQ(design.backdrop().slotOpacities(), DesignBackdrop::defaultSlotOpacities());
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
    EXPECT_FALSE(design.backdrop().photoPath().has_value());
    EXPECT_EQ(design.exportRoot(), m_home.home() + QStringLiteral("/Lumeshade/skins"));
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot1"));
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤1"));
}

TEST_F(EditingTest, AddRegionSkipsTakenKeysAndTakesThePaletteColourOfItsIndex)
{
    StudioDesign design;
    // The search for a free key starts at the number of regions plus one: 3 + 1 gives region4,
    // which is taken, so region5 is used. The gap at region3 is not filled.
    setRegionKeys(design, {"region1", "region2", "region4"});

    const StudioResult result = design.addRegion();

    EXPECT_EQ(keysOf(design), QStringList({"region1", "region2", "region4", "region5"}));
    const SkinRegion &added = design.regions().list().last();
    EXPECT_EQ(added.title, QStringLiteral("region5"));
    // The colour follows the index of the new region, 3, and not the 5 in its key.
    EXPECT_EQ(added.color, paletteColor(3));
    // The new region is centred horizontally: 0.3 + 0.4 / 2 = 0.5, in fractions of the canvas.
    EXPECT_EQ(QRectF(added.x, added.y, added.w, added.h), QRectF(0.3, 0.37, 0.4, 0.12));
    EXPECT_DOUBLE_EQ(added.opacity, 0.5);
    EXPECT_FALSE(added.isCircle || added.locked || added.imagePath.has_value());
    EXPECT_EQ(design.regions().selectedIndex(), 3);
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(result.status, QStringLiteral("已添加区域 region5（拖动画布上的色块或改右侧参数）"));
}

TEST_F(EditingTest, AddRegionColoursWrapAroundThePalette)
{
    StudioDesign design;
    // Eleven regions put the new one at index 11, and its key is 11 + 1 = region12. It gets the
    // colour of index 1, so the palette has come round after ten steps.
    setRegionKeys(design, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"});
    design.addRegion();
    EXPECT_EQ(design.regions().list().last().key, QStringLiteral("region12"));
    EXPECT_EQ(design.regions().list().last().color, paletteColor(1));
}

TEST_F(EditingTest, AddRegionStopsAtWhatAProjectKeeps)
{
    // A region past the bound would be dropped by the next load of the slot's project.
    StudioDesign design;
    // Starts one below the bound, so the first addition must still work and the second must be
    // refused.
    design.preparePreviewDemo(int(ProjectFile::maxRegions) - 1, {});
    design.addRegion();
    ASSERT_EQ(design.regions().list().size(), ProjectFile::maxRegions);

    const StudioResult refused = design.addRegion();
    EXPECT_EQ(design.regions().list().size(), ProjectFile::maxRegions);
    EXPECT_EQ(refused.status, QStringLiteral("区域已达上限 500 个，无法再添加"));
    const ProjectFile saved = design.snapshotProject();
    // Encodes and decodes the full design, to show that a project at the bound keeps its last
    // region on the next load.
    EXPECT_EQ(ProjectFile::decode(saved.encode()).regions.size(), ProjectFile::maxRegions);

    // A demo of any size stays within the bound too, instead of exhausting memory.
    design.preparePreviewDemo(2000000000, {});
    EXPECT_EQ(design.regions().list().size(), ProjectFile::maxRegions);
}

TEST_F(EditingTest, DeleteRegionMovesTheSelectionAndSaysWhatIsLeft)
{
    StudioDesign design;
    setRegionKeys(design, {"a", "b", "c"});

    StudioResult result = design.deleteRegion();
    EXPECT_EQ(keysOf(design), QStringList({"b", "c"}));
    // Index 0 stays selected after the first region is gone, so the selection now lies on b, which
    // moved up.
    EXPECT_EQ(design.regions().selectedIndex(), 0);
    EXPECT_EQ(result.status, QStringLiteral("已删除区域 a"));
    EXPECT_EQ(result.refresh, Refresh::Full);

    // Selects c at index 1, the last of the two. Its index does not exist after the deletion.
    design.canvasDidSelect(1);
    design.deleteRegion();
    EXPECT_EQ(design.regions().selectedIndex(), 0) << "the last index moves to the new last";

    result = design.deleteRegion();
    EXPECT_TRUE(design.regions().list().isEmpty());
    // With no region left the index is −1. Another deletion then gives a hint in the status and
    // asks for no redraw.
    EXPECT_EQ(design.regions().selectedIndex(), -1);
    EXPECT_EQ(result.status, QStringLiteral("已删除区域 b，当前没有区域（点「＋ 添加」重新设计）"));

    result = design.deleteRegion();
    EXPECT_EQ(result.status, QStringLiteral("还没有可删除的区域"));
    EXPECT_EQ(result.refresh, Refresh::None);
}

TEST_F(EditingTest, LockedRegionRefusesDeletionAndPictureChanges)
{
    StudioDesign design;
    const QString picture = writePng("pic.png");
    // The region gets a picture before it is locked, so clearing it would really change something
    // if the lock did not hold.
    design.chooseRegionImage(picture);

    StudioResult result = design.regionLockButtonClicked(0);
    EXPECT_TRUE(design.regions().list().at(0).locked);
    EXPECT_EQ(result.status, QStringLiteral("区域 topbar 已锁定"));
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_FALSE(design.regions().canEditSelectedRegion());

    const QList<SkinRegion> before = design.regions().list();
    result = design.deleteRegion();
    EXPECT_EQ(result.status, QStringLiteral("区域已锁定，请先解锁再删除"));
    // The two picture operations are refused by doing nothing, and the comparison of the whole
    // list proves that the earlier picture is still there.
    EXPECT_EQ(design.clearRegionImage().refresh, Refresh::None);
    EXPECT_EQ(design.chooseRegionImage(writePng("other.png")).refresh, Refresh::None);
    EXPECT_EQ(design.regions().list(), before);

    result = design.regionLockButtonClicked(0);
    EXPECT_FALSE(design.regions().list().at(0).locked);
    EXPECT_EQ(result.status, QStringLiteral("区域 topbar 已解锁"));
}

TEST_F(EditingTest, LockingSelectsTheRowAndIgnoresRowsOutsideTheList)
{
    StudioDesign design;
    // Row 0 was selected, and locking row 1 moves the selection there.
    design.setRegionLocked(true, 1);
    EXPECT_EQ(design.regions().selectedIndex(), 1);
    EXPECT_TRUE(design.regions().list().at(1).locked);

    const QList<SkinRegion> before = design.regions().list();
    // The default design has two regions, so 2 is the first index past the end.
    EXPECT_EQ(design.regionLockButtonClicked(2).refresh, Refresh::None);
    EXPECT_EQ(design.regionLockButtonClicked(-1).refresh, Refresh::None);
    EXPECT_EQ(design.regions().list(), before);
}

TEST_F(EditingTest, SelectionTakesOnlyIndicesInsideTheListAndIsPulledBack)
{
    StudioDesign design;
    EXPECT_EQ(design.canvasDidSelect(1).refresh, Refresh::Full);
    EXPECT_EQ(design.regions().selectedIndex(), 1);
    // An index outside the list is ignored and not clamped: the selection stays on 1 and does not
    // go to the nearest valid row or to none.
    EXPECT_EQ(design.canvasDidSelect(2).refresh, Refresh::None);
    EXPECT_EQ(design.tableViewSelectionDidChange(-1).refresh, Refresh::None);
    EXPECT_EQ(design.regions().selectedIndex(), 1);
    EXPECT_EQ(design.clampSelection(), 1);
}

TEST_F(EditingTest, SelectNextWalksTheDrawingOrderAndWrapsAtBothEnds)
{
    struct Case
    {
        int from; // −1: nothing selected
        int step;
        int expected;
    };
    // With three regions, a step of 1 from 2 comes to 0 and a step of −1 from 0 comes to 2. With
    // nothing selected a step forward starts at the first region and a step back at the last, 2.
    const Case cases[] = {
        {0, 1, 1}, {1, 1, 2}, {2, 1, 0}, {0, -1, 2}, {2, -1, 1}, {-1, 1, 0}, {-1, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " step " << c.step);
        StudioDesign design;
        setRegionKeys(design, {"a", "b", "c"});
        if (c.from < 0) {
            design.clearSelection();
        } else {
            design.canvasDidSelect(c.from);
        }
        // Compared with the text from before the step, so the check does not depend on what the
        // setup put on the undo stack.
        const QString undoBefore = design.undoText();
        EXPECT_EQ(design.selectNextRegion(c.step).refresh, Refresh::Full);
        EXPECT_EQ(design.regions().selectedIndex(), c.expected);
        EXPECT_EQ(design.undoText(), undoBefore) << "a change of the selection alone is no step";
    }

    StudioDesign empty;
    setRegionKeys(empty, {});
    // With no regions there is nothing to wrap to, so the index has to stay −1.
    EXPECT_EQ(empty.selectNextRegion(1).refresh, Refresh::None);
    EXPECT_EQ(empty.regions().selectedIndex(), -1);
}

TEST_F(EditingTest, ClearSelectionLeavesNoRegionSelectedOnce)
{
    StudioDesign design;
    const StudioResult cleared = design.clearSelection();
    EXPECT_EQ(cleared.refresh, Refresh::Full);
    EXPECT_FALSE(cleared.status.has_value());
    EXPECT_EQ(design.regions().selectedIndex(), -1);
    EXPECT_EQ(design.regions().selectedRegion(), nullptr);
    // Clamping must accept −1 as a valid state and not bring the selection back to the first
    // region.
    EXPECT_EQ(design.clampSelection(), -1);
    EXPECT_FALSE(design.canUndo());
    EXPECT_EQ(design.clearSelection().refresh, Refresh::None) << "nothing was selected";
}

TEST_F(EditingTest, FitStatusIsSaidOnlyWhenTheFitChangedSomething)
{
    EXPECT_EQ(StudioDesign::fitCanvasStatus(true), QStringLiteral("预览已适应窗口（100%）"));
    EXPECT_FALSE(StudioDesign::fitCanvasStatus(false).has_value());
}

TEST_F(EditingTest, CanvasDragCopiesTheUnlockedRegionOnly)
{
    StudioDesign design;
    // A copy that plays the canvas's own list. The design takes over just the region whose index
    // it is given, not the whole list.
    QList<SkinRegion> canvas = design.regions().list();
    canvas[1].x = 0.25;
    canvas[1].w = 0.5;

    StudioResult result = design.canvasDidChangeRegion(1, canvas);
    EXPECT_EQ(result.refresh, Refresh::RegionDrag);
    EXPECT_EQ(design.regions().list().at(1), canvas.at(1));
    EXPECT_EQ(design.regions().selectedIndex(), 1);

    design.setRegionLocked(true, 0);
    canvas[0].y = 0.7;
    const QList<SkinRegion> before = design.regions().list();
    // Region 0 is locked, so its change in the canvas's list is refused although both indices are
    // valid.
    EXPECT_EQ(design.canvasDidChangeRegion(0, canvas).refresh, Refresh::None);
    // The list is cut to one entry, so index 1 exists in the design but not in what the canvas
    // sent.
    EXPECT_EQ(design.canvasDidChangeRegion(1, canvas.mid(0, 1)).refresh, Refresh::None)
        << "the index must be inside the canvas's list too";
    EXPECT_EQ(design.regions().list(), before);
}

TEST_F(EditingTest, RegionPictureMustDecodeAndKeepsItsTransform)
{
    StudioDesign design;
    // Set before any picture is chosen, so the later check for a scale of 2 shows that choosing a
    // picture does not reset it.
    design.applyRegionTransforms({{"topbar", 2, 0.1, -0.1}});
    // The suffix says PNG but the content is text: a region's picture is judged by decoding it,
    // not by its name.
    const QString bogus = writeTestFile(m_home.path("notes.png"), "not a picture");

    StudioResult result = design.chooseRegionImage(bogus);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(*result.alert, Alert({"无法读取图片", "文件可能不是受支持的图片格式：notes.png"}));
    EXPECT_FALSE(design.regions().list().at(0).imagePath.has_value());

    const QString picture = writePng("photos/sky.png");
    result = design.chooseRegionImage(picture);
    EXPECT_FALSE(result.alert);
    EXPECT_EQ(design.regions().list().at(0).imagePath, picture);
    EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageScale, 2);
    EXPECT_EQ(result.status,
              QStringLiteral("区域 topbar 使用独立图片：sky.png（按区域矩形 aspect-fill，"
                             "不套用照片变换；可用下方缩放/偏移微调构图）"));

    result = design.clearRegionImage();
    EXPECT_FALSE(design.regions().list().at(0).imagePath.has_value());
    EXPECT_EQ(result.status, QStringLiteral("区域 topbar 已恢复为跟随全局照片"));

    // Without a region nothing is selected, and a valid picture has nowhere to go.
    setRegionKeys(design, {});
    EXPECT_EQ(design.chooseRegionImage(picture).refresh, Refresh::None) << "no selection";
}

TEST_F(EditingTest, LibraryPictureDecodesStillsAndWarnsOnlyAboutLargeMovingPictures)
{
    StudioDesign design;
    const QString library = QStringLiteral("library");

    const QString bigClip = writeTestFile(m_home.path("clip.MP4"), "not decoded");
    // 50,000,000 bytes is above the limit of 40 MiB, which is 41,943,040. The content is no real
    // video, so the clip is accepted by its suffix, here in capitals. The alert is a warning and
    // not a refusal: the path is set all the same.
    growTo(bigClip, 50'000'000);
    StudioResult result = design.pickSlotImage(library, bigClip);
    EXPECT_EQ(design.backdrop().slotImagePaths().value(library), bigClip);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("动态背景偏大"));
    EXPECT_EQ(result.alert->message,
              QStringLiteral("这个文件超过 40MB，GIF 是一帧帧位图，太大可能让 Serato "
                             "界面掉帧。\n建议换更短、分辨率更小的循环素材。"));
    EXPECT_EQ(
        result.status,
        QStringLiteral("歌单动态背景已载入：clip.MP4（保存皮肤后重启 Serato 生效，循环无声播放）"));

    const QString smallGif = writeTestFile(m_home.path("loop.gif"), "not decoded either");
    // Sits exactly on the limit, to pin that the warning needs more bytes than that and not as
    // many.
    growTo(smallGif, DesignBackdrop::movingPictureWarnBytes);
    result = design.pickSlotImage(library, smallGif);
    EXPECT_FALSE(result.alert) << "exactly 40 MiB is not above the limit";

    const QString bigStill = writePng("big.png");
    // As large as the clip, but a still picture, so no size warning is given. The bytes added
    // behind the PNG do not keep it from decoding.
    growTo(bigStill, 50'000'000);
    result = design.pickSlotImage(library, bigStill);
    EXPECT_FALSE(result.alert);
    EXPECT_EQ(design.backdrop().slotImagePaths().value(library), bigStill);
    EXPECT_EQ(result.status, QStringLiteral("library 底图已载入：big.png"));
    EXPECT_EQ(result.refresh, Refresh::Full);

    const QString bogus = writeTestFile(m_home.path("bogus.jpg"), "no jpeg");
    // A suffix of a still picture means that the file has to decode. When it does not, the picture
    // picked before stays in place.
    result = design.pickSlotImage(library, bogus);
    EXPECT_EQ(result.alert, Alert({"无法读取图片", "文件可能不是受支持的图片格式：bogus.jpg"}));
    EXPECT_EQ(design.backdrop().slotImagePaths().value(library), bigStill);

    // A folder of frames (as an export writes them) plays in the library band only.
    const QString frames = m_home.path("loop_frames");
    writeTestFile(frames + "/f0001.jpg", "not decoded");
    result = design.pickSlotImage(library, frames);
    EXPECT_FALSE(result.alert);
    EXPECT_EQ(design.backdrop().slotImagePaths().value(library), frames);
    EXPECT_EQ(result.status, QStringLiteral("歌单动态背景已载入：loop_frames（保存皮肤后重启 "
                                            "Serato 生效，循环无声播放）"));
    // The same folder that the library accepted is refused for the upper partition, and no entry
    // for it is left behind.
    result = design.pickSlotImage(QStringLiteral("upper"), frames);
    EXPECT_EQ(result.alert, Alert({"无法读取图片", "文件可能不是受支持的图片格式：loop_frames"}));
    EXPECT_FALSE(design.backdrop().slotImagePaths().contains(QStringLiteral("upper")));

    result = design.clearSlotImage(library);
    EXPECT_FALSE(design.backdrop().slotImagePaths().contains(library));
    EXPECT_EQ(result.status, QStringLiteral("library 底图已清除，将使用整张底图"));
}

TEST_F(EditingTest, SlidersSetOpacitiesAsGiven)
{
    StudioDesign design;
    EXPECT_EQ(design.bgOpacityChanged(0.8).refresh, Refresh::Full);
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.8);
    EXPECT_EQ(design.slotOpacityChanged("library", 0.05).refresh, Refresh::Full);
    EXPECT_DOUBLE_EQ(design.backdrop().slotOpacities().value("library"), 0.05);
    EXPECT_EQ(DesignBackdrop::slotKeyForTag(2), QStringLiteral("library"));
    // A tag without a slot gives an empty optional, not the key of a neighbouring slot.
    EXPECT_FALSE(DesignBackdrop::slotKeyForTag(3));
}

TEST_F(EditingTest, LibraryTransformValuesAreClampedWhateverTheControl)
{
    struct Case
    {
        // Tag 10 is the scale, 11 the horizontal and 12 the vertical offset. Any other tag belongs
        // to no field.
        int tag;
        QString typed;
        double scale, offsetX, offsetY;
    };
    // Each case starts from scale 1.5, offsets 0.25 / -0.25.
    const QList<Case> cases = {
        {10, "2.5", 2.5, 0.25, -0.25},
        {10, "0.5", 0.5, 0.25, -0.25},    // below the slider's minimum 1, inside the clamp
        {10, " 0.1\t", 0.2, 0.25, -0.25}, // below the clamp
        {10, "9", 3, 0.25, -0.25},
        {11, "-3", 1.5, -1, -0.25},
        {12, "0.75", 1.5, 0.25, 0.75}, // beyond the slider's ±0.5
        {10, "abc", 1.5, 0.25, -0.25}, // no number: the value the field showed
        {12, "0.3x", 1.5, 0.25, -0.25},
        {10, "nan", 1.5, 0.25, -0.25}, // reads as a number, but no value a transform can take
        {11, "inf", 1.5, 1, -0.25},
        {13, "2", 1.5, 0.25, -0.25}, // no such field
    };
    for (const Case &c : cases) {
        StudioDesign design;
        // The starting values go in through the slider as well as the direct call, as both lead to
        // the same transform. They differ from the defaults, so a field that falls back to a
        // default is noticed.
        design.applyPhotoParam(10, 1.5);
        design.photoSliderChanged(11, 0.25);
        design.applyPhotoParam(12, -0.25);
        const StudioResult result = design.photoFieldChanged(c.tag, c.typed);
        const PhotoTransform &t = design.backdrop().libraryTransform();
        EXPECT_EQ(t, (PhotoTransform{c.scale, c.offsetX, c.offsetY})) << c.typed.toStdString();
        // Text that is no number still asks for a redraw, because the field has to show the kept
        // value again. Only the unknown tag changes nothing and asks for nothing.
        EXPECT_EQ(result.refresh, c.tag == 13 ? Refresh::None : Refresh::LibraryTransform);
        EXPECT_FALSE(result.status);
    }

    StudioDesign design;
    // Moves the scale away from its default first, so the reset has something to undo.
    design.applyPhotoParam(10, 2.2);
    const StudioResult reset = design.resetPhotoTransform();
    EXPECT_EQ(design.backdrop().libraryTransform(), PhotoTransform());
    EXPECT_EQ(reset.refresh, Refresh::LibraryTransform);
    EXPECT_EQ(reset.status,
              QStringLiteral("歌单照片已重置：缩放 1.00 / 水平 0 / 垂直 0（铺满曲库区）"));
}

TEST_F(EditingTest, LoadPhotoKeepsTheStateWhenThePictureDoesNotDecode)
{
    StudioDesign design;
    // The photo's transform has the same bounds: a scale of 9 becomes 3 and an offset of 2 becomes
    // 1, while −0.5 is inside and stays.
    design.setPhotoTransform({9, 2, -0.5});
    EXPECT_EQ(design.backdrop().photoTransform(), (PhotoTransform{3, 1, -0.5}));

    const QString photo = writePng("photo.png", Qt::blue, QSize(30, 20));
    StudioResult result = design.loadPhoto(photo);
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(design.backdrop().photoImage().size(), QSize(30, 20));
    EXPECT_EQ(design.backdrop().photoPath(), photo);
    // The revision goes up when the photo changes: 1 after the load, still 1 after the failed one,
    // 2 after clearing. A cache that goes by it would be renewed exactly then.
    EXPECT_EQ(design.backdrop().photoRevision(), 1);
    EXPECT_EQ(design.backdrop().photoTransform(), (PhotoTransform{3, 1, -0.5}))
        << "loading keeps the transform";

    // A failed load must keep the earlier photo, path and revision, not clear them first and then
    // find out that the new file can't be read.
    result = design.loadPhoto(writeTestFile(m_home.path("broken.heic"), "nope"));
    EXPECT_EQ(result.alert, Alert({"无法读取图片", "文件可能不是受支持的图片格式：broken.heic"}));
    EXPECT_EQ(result.refresh, Refresh::None);
    EXPECT_EQ(design.backdrop().photoPath(), photo);
    EXPECT_EQ(design.backdrop().photoRevision(), 1);

    design.clearPhoto();
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
    EXPECT_FALSE(design.backdrop().photoPath());
    EXPECT_EQ(design.backdrop().photoRevision(), 2);
}

TEST_F(EditingTest, RegionTransformsClampAndTouchTheFirstRegionOfTheKey)
{
    StudioDesign design;
    EXPECT_EQ(design.applyRegionTransforms({}).refresh, Refresh::None);

    // Two regions share a key, so it shows which of them a change by key reaches: the first one
    // only.
    setRegionKeys(design, {"topbar", "topbar", "library"});
    const QList<SkinRegion> before = design.regions().list();
    // An unknown key changes no region but still asks for a full redraw. Only an empty list of
    // changes is answered with none.
    EXPECT_EQ(design.applyRegionTransforms({{"nobody", 2, 0, 0}}).refresh, Refresh::Full);
    EXPECT_EQ(design.regions().list(), before);

    // The values 9, 2 and −2 are clamped to 3, 1 and −1. A scale of 0.5 is allowed, as the lower
    // bound lies below 1.
    design.applyRegionTransforms({{"topbar", 9, 2, -2}, {"library", 0.5, 0.1, 0.2}});
    EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageScale, 3);
    EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageOffsetX, 1);
    EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageOffsetY, -1);
    EXPECT_EQ(design.regions().list().at(1), before.at(1));
    EXPECT_DOUBLE_EQ(design.regions().list().at(2).imageScale, 0.5);
}

TEST_F(EditingTest, RegionImagesGoToTheFirstRegionOfTheirKey)
{
    QList<SkinRegion> regions = SkinRegion::gridLayout(3);
    // The grid's keys are now zone1, zone2 and zone1 again, so the third region must stay without
    // a picture.
    regions[2].key = QStringLiteral("zone1");
    EditedRegions::applyRegionImages({{"zone1", "/p/a.png"}, {"zone9", "/p/b.png"}, {"zone2", ""}},
                                     regions);
    EXPECT_EQ(regions.at(0).imagePath, QStringLiteral("/p/a.png"));
    // An empty path is still stored as a value, unlike the third region, which was not touched and
    // has none. The entry for zone9 finds no region and is dropped.
    EXPECT_EQ(regions.at(1).imagePath, QString());
    EXPECT_FALSE(regions.at(2).imagePath);
}

TEST_F(EditingTest, PreviewDemoLaysOutDefaultsForFourAndAGridOtherwise)
{
    struct Case
    {
        int count;
        QStringList keys;
    };
    // A count of 4 gives the two default regions, not four. Other counts give a grid with at least
    // one zone, so 0 and −3 both end as one.
    const QList<Case> cases = {
        {4, {"topbar", "library"}},
        {0, {"zone1"}},
        {1, {"zone1"}},
        {-3, {"zone1"}},
        {5, {"zone1", "zone2", "zone3", "zone4", "zone5"}},
    };
    for (const Case &c : cases) {
        StudioDesign design;
        // Selects the second region first, so the check for index 0 shows that the demo resets the
        // selection. With one zone, index 1 would not even exist.
        design.canvasDidSelect(1);
        const StudioResult result = design.preparePreviewDemo(c.count, {{"zone1", "/p/z.png"}});
        EXPECT_EQ(keysOf(design), c.keys) << c.count;
        EXPECT_EQ(design.regions().selectedIndex(), 0);
        EXPECT_EQ(result.refresh, Refresh::Full);
        // The picture is meant for zone1, which the default layout does not have, so with a count
        // of 4 the first region stays without one.
        EXPECT_EQ(design.regions().list().at(0).imagePath,
                  c.count == 4 ? std::nullopt : std::optional<QString>("/p/z.png"));
    }
}
