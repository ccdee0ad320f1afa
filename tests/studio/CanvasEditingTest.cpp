/*
 * Drives the edits a user makes to regions on the canvas: nudging, duplicating, cutting, copying,
 * pasting and dropping a picture. Each test places regions in a StudioDesign, calls one edit on
 * the selected or given region, and reads the StudioResult for the refresh, the status line or an
 * alert. Copy and cut hand out bytes that paste takes back, so RegionClipboard is tested both
 * through the design and on its own with damaged input. Comparing whole DesignState values before
 * and after shows that a refused edit changes nothing, and the last test shows that each edit is a
 * single undo step.
 */
#include "StudioFixture.h"

#include "studio/RegionClipboard.h"
#include "studio/RegionEditTexts.h"
#include "studio/StudioTexts.h"

#include "model/PhotoTransform.h"
#include "model/RegionPalette.h"

#include <gmock/gmock.h>

#include <functional>

namespace {

constexpr double W = PhotoTransform::canvasWidth;
constexpr double H = PhotoTransform::canvasHeight;

// Returns a reference to the region that the design holds, so take a copy before an edit that
// changes the list. ASSERT can't be used in a function that returns a value, so a missing
// selection is recorded as a failure and an empty region is returned.
const SkinRegion &selectedOf(const StudioDesign &design)
{
    const SkinRegion *region = design.regions().selectedRegion();
    EXPECT_NE(region, nullptr);
    // Static, so that the returned reference stays valid after the call.
    static const SkinRegion none;
    return region ? *region : none;
}

} // namespace

using CanvasEditingTest = StudioTest;

TEST_F(CanvasEditingTest, NudgeMovesByCanvasPointsAndStopsAtTheEdges)
{
    // dx and dy are in canvas points, while x and y are the expected place as fractions of the
    // canvas. One point is therefore 1 / W across and 1 / H down.
    struct Case
    {
        const char *name;
        PlacedRegion start;
        int dx;
        int dy;
        double x;
        double y;
    };
    // Regions given without a size are 0.2 wide and high, so the far limit is 1 - 0.2 = 0.8. In
    // the right edge case 10 points from 0.8 - 4 / W would reach 0.8 + 6 / W, and the move stops
    // at 0.8.
    const Case cases[] = {
        {"one point right", {"a", 0.5, 0.5}, 1, 0, 0.5 + 1 / W, 0.5},
        {"one point up", {"a", 0.5, 0.5}, 0, -1, 0.5, 0.5 - 1 / H},
        {"ten points left and down", {"a", 0.5, 0.5}, -10, 10, 0.5 - 10 / W, 0.5 + 10 / H},
        {"left edge", {"a", 5 / W, 0.5}, -10, 0, 0, 0.5},
        {"top edge", {"a", 0.5, 3 / H}, 0, -10, 0.5, 0},
        {"right edge", {"a", 0.8 - 4 / W, 0.5}, 10, 0, 0.8, 0.5},
        {"bottom edge", {"a", 0.5, 0.8 - 2 / H}, 0, 10, 0.5, 0.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudioDesign design;
        setRegions(design, {c.start, {"b"}});
        const StudioResult result = design.nudgeSelected(c.dx, c.dy);
        EXPECT_EQ(result.refresh, Refresh::Full);
        EXPECT_EQ(design.selectedIndex(), 0);
        // The places come out of divisions by the canvas size, so they are compared with a
        // tolerance. The size must not change at all.
        EXPECT_NEAR(selectedOf(design).x, c.x, 1e-12);
        EXPECT_NEAR(selectedOf(design).y, c.y, 1e-12);
        EXPECT_DOUBLE_EQ(selectedOf(design).w, 0.2);
        EXPECT_DOUBLE_EQ(selectedOf(design).h, 0.2);
        EXPECT_EQ(design.regions().list().at(1).x, 0.1) << "only the selected region moves";
    }
}

TEST_F(CanvasEditingTest, NudgeRefusesLockedRegionsAndDoesNothingWithoutAMove)
{
    StudioDesign design;
    setRegions(design, {{"a", 0.5, 0.5, 0.2, 0.2, true}});
    const DesignState before = design.state();
    // A locked region refuses with a message, while a move that has no room, further down, is
    // silent. Neither asks for a refresh.
    const StudioResult locked = design.nudgeSelected(10, 0);
    EXPECT_EQ(locked.refresh, Refresh::None);
    EXPECT_EQ(locked.status, RegionEditTexts::moveLocked());
    EXPECT_EQ(design.state(), before);

    // Flush with the edge, the move has nowhere to go.
    setRegions(design, {{"a", 0, 0}});
    const DesignState atEdge = design.state();
    // Both coordinates are already 0 and are held there, so the result equals the start and there
    // is nothing to report.
    const StudioResult stopped = design.nudgeSelected(-1, -10);
    EXPECT_EQ(stopped.refresh, Refresh::None);
    EXPECT_FALSE(stopped.status.has_value());
    EXPECT_EQ(design.state(), atEdge);

    // No selection.
    setRegions(design, {});
    EXPECT_EQ(design.nudgeSelected(1, 0).refresh, Refresh::None);
}

TEST_F(CanvasEditingTest, DuplicateKeepsEverythingButKeyPlaceAndLock)
{
    StudioDesign design;
    setRegions(design, {{"topbar", 0.1, 0.2, 0.3, 0.25, true}, {"other"}});
    // The picture and the transform make the original differ from a plain region, so the
    // comparison at the end can notice a field that the copy lost.
    const QString picture = writePng(QStringLiteral("pic.png"));
    ASSERT_EQ(design.setRegionPicture(0, picture).refresh, Refresh::Full);
    design.applyRegionTransforms({{QStringLiteral("topbar"), 1.5, 0.25, -0.5}});
    const SkinRegion original = design.regions().list().at(0);

    const StudioResult result = design.duplicateSelected();
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(result.status, RegionEditTexts::regionDuplicated("topbar", "topbar_2"));
    ASSERT_EQ(keysOf(design), QStringList({"topbar", "topbar_2", "other"}))
        << "the copy lies right above its original";
    EXPECT_EQ(design.selectedIndex(), 1);
    // Taken by value, because the fields that are meant to differ are overwritten below.
    SkinRegion copy = design.regions().list().at(1);
    EXPECT_FALSE(copy.locked);
    // The copy is set off by 10 canvas points to the right and down, so that it doesn't hide its
    // original.
    EXPECT_NEAR(copy.x, 0.1 + 10 / W, 1e-12);
    EXPECT_NEAR(copy.y, 0.2 + 10 / H, 1e-12);
    EXPECT_NEAR(copy.w, 0.3, 1e-12);
    EXPECT_NEAR(copy.h, 0.25, 1e-12);
    EXPECT_EQ(copy.title, QStringLiteral("topbar_2")) << "a title that follows the key follows it";
    // Everything else is the original's.
    copy.key = original.key;
    // With the fields that may differ set back, one comparison covers whatever else equality looks
    // at, without a list of those fields here.
    copy.title = original.title;
    copy.locked = original.locked;
    copy.x = original.x;
    copy.y = original.y;
    copy.w = original.w;
    copy.h = original.h;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(copy.imagePath, picture);

    // Duplicating the copy, then the original again, takes the next free numbers.
    design.duplicateSelected();
    // Duplicating topbar_2 gives topbar_3, not topbar_2_2, because the number is counted on from
    // the base key. The original then gets topbar_4, which lands directly after it and so before
    // the older copies.
    design.canvasDidSelect(0);
    design.duplicateSelected();
    EXPECT_EQ(keysOf(design), QStringList({"topbar", "topbar_4", "topbar_2", "topbar_3", "other"}));
}

TEST_F(CanvasEditingTest, DuplicateStaysInsideTheCanvasCorner)
{
    StudioDesign design;
    // The region ends exactly at 1.0 both ways (0.8 + 0.2 and 0.9 + 0.1), so the usual shift has
    // no room and the copy lies exactly over the original.
    setRegions(design, {{"corner", 0.8, 0.9, 0.2, 0.1}});
    design.duplicateSelected();
    const SkinRegion &copy = selectedOf(design);
    EXPECT_EQ(copy.key, QStringLiteral("corner_2"));
    EXPECT_NEAR(copy.x, 0.8, 1e-12);
    EXPECT_NEAR(copy.y, 0.9, 1e-12);
    EXPECT_NEAR(copy.x + copy.w, 1.0, 1e-12);
    EXPECT_NEAR(copy.y + copy.h, 1.0, 1e-12);
}

TEST_F(CanvasEditingTest, DuplicateAndPasteRefuseAFullList)
{
    StudioDesign design;
    QList<PlacedRegion> many;
    for (int i = 0; i < ProjectFile::maxRegions; ++i) {
        many.append({QStringLiteral("r%1").arg(i)});
    }
    setRegions(design, many);
    ASSERT_EQ(design.regions().list().size(), ProjectFile::maxRegions);
    // Copying still works with a full list, since it adds nothing. It supplies valid bytes, so the
    // paste below can only be refused for the limit.
    const ClipboardOutcome copied = design.copySelected();
    ASSERT_TRUE(copied.bytes.has_value());
    const DesignState before = design.state();
    // Both calls run before the first pass of the loop, so the comparison after it covers the two
    // refusals together.
    for (const StudioResult &result :
         {design.duplicateSelected(), design.pasteRegion(*copied.bytes)}) {
        EXPECT_EQ(result.refresh, Refresh::None);
        EXPECT_EQ(result.status, StudioTexts::regionLimitReached(ProjectFile::maxRegions));
    }
    EXPECT_EQ(design.state(), before);
}

TEST_F(CanvasEditingTest, CutAndPasteBringTheRegionBackAndCopyPastesUnderAFreeKey)
{
    StudioDesign design;
    setRegions(design, {{"a", 0.1, 0.1}, {"b", 0.4, 0.5, 0.3, 0.2}, {"c"}});
    design.canvasDidSelect(1);
    // A copy, since the cut takes the region out of the list and a reference to it would not
    // survive.
    const SkinRegion b = selectedOf(design);

    const ClipboardOutcome cut = design.cutSelected();
    ASSERT_TRUE(cut.bytes.has_value());
    EXPECT_EQ(cut.result.refresh, Refresh::Full);
    EXPECT_EQ(cut.result.status, RegionEditTexts::regionCut("b"));
    EXPECT_EQ(keysOf(design), QStringList({"a", "c"}));

    // Its key is free again: the region comes back under it, above the selection.
    design.canvasDidSelect(0);
    // The paste goes directly above the selected a, at index 1, and is shifted by 10 points like a
    // duplicate.
    const StudioResult pasted = design.pasteRegion(*cut.bytes);
    EXPECT_EQ(pasted.refresh, Refresh::Full);
    EXPECT_EQ(pasted.status, RegionEditTexts::regionPasted("b"));
    EXPECT_EQ(keysOf(design), QStringList({"a", "b", "c"}));
    EXPECT_EQ(design.selectedIndex(), 1);
    SkinRegion back = selectedOf(design);
    EXPECT_NEAR(back.x, b.x + 10 / W, 1e-12);
    EXPECT_NEAR(back.y, b.y + 10 / H, 1e-12);
    // Only the place may differ after cut and paste, so it is set back before the whole region is
    // compared.
    back.x = b.x;
    back.y = b.y;
    EXPECT_EQ(back, b);

    // Copying changes nothing; pasting the copy takes the next free key.
    const DesignState before = design.state();
    const ClipboardOutcome copied = design.copySelected();
    ASSERT_TRUE(copied.bytes.has_value());
    EXPECT_EQ(copied.result.refresh, Refresh::None);
    EXPECT_EQ(copied.result.status, RegionEditTexts::regionCopied("b"));
    EXPECT_EQ(design.state(), before);
    // This time b is still in the list, so the pasted region becomes b_2 and lands above the
    // selected b.
    design.pasteRegion(*copied.bytes);
    EXPECT_EQ(keysOf(design), QStringList({"a", "b", "b_2", "c"}));
    EXPECT_EQ(design.selectedIndex(), 2);

    // Without a selection a paste goes on top.
    setRegions(design, {});
    design.pasteRegion(*copied.bytes);
    EXPECT_EQ(keysOf(design), QStringList({"b"}));
    EXPECT_EQ(design.selectedIndex(), 0);
}

TEST_F(CanvasEditingTest, CutRefusesLockedRegionsAndCopyOfALockedRegionPastesUnlocked)
{
    StudioDesign design;
    setRegions(design, {{"a", 0.1, 0.1, 0.2, 0.2, true}});
    const DesignState before = design.state();
    // Cutting would delete the region, so the lock refuses it with the same message as a delete.
    // No bytes come back, and the caller has nothing to put on the clipboard.
    const ClipboardOutcome cut = design.cutSelected();
    EXPECT_FALSE(cut.bytes.has_value()) << "the clipboard stays as it is";
    EXPECT_EQ(cut.result.status, StudioTexts::deleteLocked());
    EXPECT_EQ(design.state(), before);

    // Copying leaves the original alone and is allowed despite the lock. The pasted region is
    // unlocked, so it can be moved right away.
    const ClipboardOutcome copied = design.copySelected();
    ASSERT_TRUE(copied.bytes.has_value());
    design.pasteRegion(*copied.bytes);
    EXPECT_EQ(keysOf(design), QStringList({"a", "a_2"}));
    EXPECT_FALSE(selectedOf(design).locked);

    setRegions(design, {});
    EXPECT_FALSE(design.copySelected().bytes.has_value());
    EXPECT_FALSE(design.cutSelected().bytes.has_value());
}

TEST_F(CanvasEditingTest, ClipboardBytesRoundTripAndDamagedBytesGiveNothing)
{
    // The values all lie inside their ranges, so the correction on reading has nothing to change
    // and the round trip must be exact.
    SkinRegion region;
    region.key = QStringLiteral("zone");
    region.title = QStringLiteral("区域");
    region.x = 0.25;
    region.y = 0.5;
    region.w = 0.125;
    region.h = 0.375;
    region.opacity = 0.75;
    region.color = paletteColor(3);
    region.isCircle = true;
    region.locked = true;
    region.imagePath = QStringLiteral("/pictures/图.png");
    region.imageScale = 2.5;
    region.imageOffsetX = -0.5;
    region.imageOffsetY = 0.25;
    EXPECT_EQ(RegionClipboard::fromBytes(RegionClipboard::toBytes(region)), region);

    // In order: empty, no JSON, an array, h missing, a key that is a number, x given as text,
    // bytes cut off at the end, one byte over the limit, and raw bytes. The last needs its length
    // spelled out, because the zero byte would otherwise end the string.
    const QByteArray damaged[] = {
        "",
        "not json",
        "[1,2,3]",
        "{\"key\":\"a\",\"x\":0,\"y\":0,\"w\":0.5}",
        "{\"key\":7,\"x\":0,\"y\":0,\"w\":0.5,\"h\":0.5}",
        "{\"key\":\"a\",\"x\":\"0\",\"y\":0,\"w\":0.5,\"h\":0.5}",
        RegionClipboard::toBytes(region).chopped(3),
        QByteArray(RegionClipboard::maxBytes + 1, ' '),
        QByteArray("\xff\xfe\x00{", 4),
    };
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.left(60).toStdString());
        EXPECT_FALSE(RegionClipboard::fromBytes(bytes).has_value());
    }

    // Values from elsewhere are brought back into their ranges.
    const std::optional<SkinRegion> wild = RegionClipboard::fromBytes(
        "{\"key\":\" a/b \",\"x\":-3,\"y\":2,\"w\":5,\"h\":0,\"opacity\":9,"
        "\"imageScale\":100,\"imageOffsetX\":-7,\"color\":\"nonsense\",\"title\":\"\"}");
    ASSERT_TRUE(wild.has_value());
    // The key is trimmed and its slash replaced, so " a/b " becomes a_b, and the empty title then
    // takes the cleaned key.
    EXPECT_EQ(wild->key, QStringLiteral("a_b"));
    EXPECT_EQ(wild->title, QStringLiteral("a_b"));
    // The sides are limited first and the place is then fitted to them: w 5 becomes 1, which
    // leaves only 0 for x, and h 0 becomes minSide, which puts y at 1 - minSide.
    EXPECT_DOUBLE_EQ(wild->w, 1.0);
    EXPECT_DOUBLE_EQ(wild->h, RegionClipboard::minSide);
    EXPECT_DOUBLE_EQ(wild->x, 0.0);
    EXPECT_DOUBLE_EQ(wild->y, 1.0 - RegionClipboard::minSide);
    EXPECT_DOUBLE_EQ(wild->opacity, 1.0);
    EXPECT_DOUBLE_EQ(wild->imageScale, SkinRegion::imageScaleMax);
    EXPECT_DOUBLE_EQ(wild->imageOffsetX, -1.0);
    EXPECT_EQ(wild->color, paletteColor(0));

    StudioDesign design;
    const DesignState before = design.state();
    const StudioResult result = design.pasteRegion("{\"key\":");
    EXPECT_EQ(result.refresh, Refresh::None);
    EXPECT_EQ(result.status, RegionEditTexts::nothingToPaste());
    EXPECT_EQ(design.state(), before);
}

TEST_F(CanvasEditingTest, ADroppedPictureGoesOnTheRegionEvenWhenLocked)
{
    StudioDesign design;
    setRegions(design, {{"a"}, {"b", 0.5, 0.5, 0.2, 0.2, true}});
    const QString picture = writePng(QStringLiteral("drop.png"));
    // The picture goes to the region at the given index, not to the selected one, and that region
    // becomes the selection. The lock protects the place, not the picture.
    const StudioResult result = design.setRegionPicture(1, picture);
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(result.status, StudioTexts::regionImageSet("b", "drop.png"));
    EXPECT_EQ(design.selectedIndex(), 1);
    EXPECT_EQ(design.regions().list().at(1).imagePath, picture);
    EXPECT_TRUE(design.regions().list().at(1).locked);
    EXPECT_DOUBLE_EQ(design.regions().list().at(1).x, 0.5) << "it still does not move";

    // The name ends in png but the content is no picture, so the refusal has to come from reading
    // the file.
    const QString junk = writeTestFile(m_home.path(QStringLiteral("junk.png")), "not a picture");
    const DesignState before = design.state();
    const StudioResult refused = design.setRegionPicture(0, junk);
    ASSERT_TRUE(refused.alert.has_value());
    EXPECT_EQ(*refused.alert, StudioTexts::unreadablePicture("junk.png"));
    EXPECT_EQ(design.state(), before);
    // With two regions, index 2 is one past the end and must be ignored.
    EXPECT_EQ(design.setRegionPicture(2, picture).refresh, Refresh::None);
    EXPECT_EQ(design.state(), before);
}

TEST_F(CanvasEditingTest, EachEditIsOneStepThatUndoTakesBack)
{
    const QString picture = writePng(QStringLiteral("step.png"));
    const QByteArray clipboard = RegionClipboard::toBytes(SkinRegion::defaults().first());
    struct Case
    {
        const char *name;
        std::function<void(StudioDesign &)> edit;
        QString step;
    };
    // Some edits capture locals by reference, which works because they are only called inside this
    // test.
    const QList<Case> cases = {
        {"nudge", [](StudioDesign &d) { d.nudgeSelected(1, 0); }, "移动「a」"},
        {"duplicate", [](StudioDesign &d) { d.duplicateSelected(); }, "复制「a」"},
        {"cut", [](StudioDesign &d) { d.cutSelected(); }, "剪切「a」"},
        {"paste", [&](StudioDesign &d) { d.pasteRegion(clipboard); }, "粘贴区域"},
        {"dropped picture", [&](StudioDesign &d) { d.setRegionPicture(1, picture); },
         "更换「b」的图片"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudioDesign design;
        setRegions(design, {{"a"}, {"b"}});
        const DesignState before = design.state();
        c.edit(design);
        // Without a real change, the undo check below would pass for an edit that did nothing.
        ASSERT_NE(design.state(), before);
        EXPECT_EQ(design.undoText(), c.step);
        const StudioResult undone = design.undo();
        EXPECT_EQ(undone.status, QStringLiteral("已撤销：") + c.step);
        EXPECT_EQ(design.state(), before);
        // The state that redo must reach comes from the same edit on a second fresh design, so
        // redo isn't compared with a value from the design under test.
        const DesignState after = [&] {
            StudioDesign again;
            setRegions(again, {{"a"}, {"b"}});
            c.edit(again);
            return again.state();
        }();
        design.redo();
        EXPECT_EQ(design.state(), after);
    }
}
