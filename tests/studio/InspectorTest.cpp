/*
 * Checks the edits of the region inspector, first on bare lists of regions and then through
 * StudioDesign. The bare tests call RegionInspector on an EditedRegions with one region selected,
 * and read back the changed region and the StudioResult, whose refresh and status say whether and
 * why something happened. The design tests add what the list alone lacks: named undo steps, the
 * font colour, the window photo's transform and the project snapshot. Typed values run through
 * both parts under the same rule: numbers are clamped into range, and text that is no number
 * leaves the old value.
 */
#include "StudioFixture.h"

#include "studio/InspectorTexts.h"
#include "studio/RegionInspector.h"

#include "model/PhotoTransform.h"
#include "model/SkinFontColor.h"

#include <gtest/gtest.h>

namespace {

using Geometry = RegionInspector::Geometry;
// Regions store fractions of the canvas, while the inspector shows points; these two factors lead
// from one to the other.
constexpr double W = PhotoTransform::canvasWidth;
constexpr double H = PhotoTransform::canvasHeight;

SkinRegion region(const QString &key, double x = 0.1, double y = 0.1, double w = 0.2,
                  double h = 0.2)
{
    SkinRegion r;
    r.key = key;
    // A key without a known title is its own title, which the rename test relies on.
    r.title = SkinRegion::knownTitle(key).value_or(key);
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    // Lies away from both 0 and 1, so a clamp to either end shows as a change.
    r.opacity = 0.5;
    return r;
}

// An index of -1 stands for no selection.
EditedRegions regionsOf(const QList<SkinRegion> &list, int selected = 0)
{
    EditedRegions regions;
    regions.replace(list, selected);
    return regions;
}

// The keys come in list order, which is the drawing order: the last one is on top.
QStringList keysOf(const EditedRegions &regions)
{
    QStringList keys;
    for (const SkinRegion &r : regions.list()) {
        keys.append(r.key);
    }
    return keys;
}

} // namespace

// ---- Geometry ----

struct GeometryCase
{
    const char *name;
    Geometry field;
    QString text;
    // The field's value afterwards, in whole points.
    int points;
};

// A position is held so that the region stays on the canvas, and a size between the minimum and
// the room left by the position. With a width of 1512 points, x = 5000 stops at 1512 - 302.4 =
// 1209.6, shown as 1210, and w = 2000 stops at 1512 - 151.2 = 1360.8, shown as 1361. Rejected
// texts keep the old 151.2, 93.2 or 302.4, shown as 151, 93 and 302.
TEST(InspectorGeometryTest, TypedPointsAreClampedAsTheCanvasDragsClamp)
{
    // The region: x 151.2, y 93.2, w 302.4, h 186.4 points.
    const QList<GeometryCase> cases = {
        {"x in points", Geometry::X, QStringLiteral("300"), 300},
        {"x rounded to whole points", Geometry::X, QStringLiteral("300.6"), 301},
        {"x beyond the canvas stops flush with the right edge", Geometry::X, QStringLiteral("5000"),
         int(std::round(W - 0.2 * W))},
        {"negative x stops at the left edge", Geometry::X, QStringLiteral("-40"), 0},
        {"y beyond the canvas", Geometry::Y, QStringLiteral("932"), int(std::round(H - 0.2 * H))},
        {"w below the minimum size", Geometry::W, QStringLiteral("3"),
         int(std::round(SkinRegion::minSize * W))},
        {"negative w", Geometry::W, QStringLiteral("-100"),
         int(std::round(SkinRegion::minSize * W))},
        {"w ends at the right edge", Geometry::W, QStringLiteral("2000"),
         int(std::round(W - 0.1 * W))},
        {"h below the minimum size", Geometry::H, QStringLiteral("0"),
         int(std::round(SkinRegion::minSize * H))},
        {"blanks and tabs around the number", Geometry::H, QStringLiteral(" \t400\t "), 400},
        {"junk keeps the old value", Geometry::X, QStringLiteral("abc"), 151},
        {"a comma decimal is junk", Geometry::X, QStringLiteral("12,5"), 151},
        {"an empty text keeps the old value", Geometry::W, QString(), 302},
        {"infinity keeps the old value", Geometry::W, QStringLiteral("inf"), 302},
        {"nan keeps the old value", Geometry::Y, QStringLiteral("nan"), 93},
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, as the expected points assume the untouched starting region.
        EditedRegions regions = regionsOf({region(QStringLiteral("a"))});
        RegionInspector::setGeometry(regions, c.field, c.text);
        EXPECT_EQ(RegionInspector::points(regions.list().at(0), c.field), c.points);
        const SkinRegion &r = regions.list().at(0);
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        // Position and size are added as floating point fractions, so a region flush with the edge
        // may come out a hair above 1.
        EXPECT_LE(r.x + r.w, 1 + 1e-12);
        EXPECT_LE(r.y + r.h, 1 + 1e-12);
    }
}

TEST(InspectorGeometryTest, AlreadyShownValueAndLockedRegionChangeNothing)
{
    // 0.3 of the width is 453.6 points, shown as 454: ending the edit of an untouched field
    // must not pull the region onto the whole point.
    EditedRegions regions = regionsOf({region(QStringLiteral("a"), 0.3)});
    const EditedRegions before = regions;
    EXPECT_EQ(RegionInspector::setGeometry(regions, Geometry::X, QStringLiteral("454")).refresh,
              Refresh::None);
    // Compares everything, so a shift from 453.6 to 454 points, too small to see in the field,
    // would fail here.
    EXPECT_EQ(regions, before);

    SkinRegion locked = region(QStringLiteral("a"));
    locked.locked = true;
    regions = regionsOf({locked});
    const StudioResult result =
        RegionInspector::setGeometry(regions, Geometry::W, QStringLiteral("500"));
    // A locked region is left as it was, but the status tells the user why nothing happened.
    EXPECT_EQ(result.status, InspectorTexts::geometryLocked());
    EXPECT_EQ(regions.list().at(0), locked);
}

TEST(InspectorGeometryTest, NoSelectionDoesNothing)
{
    // With nothing selected each edit must return quietly instead of reaching into the list at -1.
    EditedRegions regions = regionsOf({region(QStringLiteral("a"))}, -1);
    const EditedRegions before = regions;
    EXPECT_EQ(RegionInspector::setGeometry(regions, Geometry::X, QStringLiteral("10")).refresh,
              Refresh::None);
    EXPECT_EQ(RegionInspector::rename(regions, QStringLiteral("b")).refresh, Refresh::None);
    EXPECT_EQ(RegionInspector::moveForward(regions).refresh, Refresh::None);
    EXPECT_EQ(regions, before);
}

// ---- Name ----

TEST(InspectorRenameTest, CleansTheKeyAndRefusesOneTaken)
{
    EditedRegions regions =
        regionsOf({region(QStringLiteral("topbar")), region(QStringLiteral("Logo"))}, 0);

    // Cleaned as sanitizeKey cleans; the known title follows the key.
    StudioResult result = RegionInspector::rename(regions, QStringLiteral("  my zone/1 "));
    EXPECT_EQ(result.refresh, Refresh::Full);
    // The outer blanks are cut off, while the inner blank and the slash each become an underscore.
    EXPECT_EQ(regions.list().at(0).key, QStringLiteral("my_zone_1"));
    // The region began with the known title of topbar. As the title was not one of its own, it
    // changes with the key, and an unknown key serves as title itself.
    EXPECT_EQ(regions.list().at(0).title, QStringLiteral("my_zone_1"));
    EXPECT_EQ(result.status,
              InspectorTexts::renamed(QStringLiteral("topbar"), QStringLiteral("my_zone_1")));

    // Another region's key, in another case, is refused; the old key stays.
    result = RegionInspector::rename(regions, QStringLiteral("logo"));
    // Keys are compared without regard to case, so "logo" collides with the second region's
    // "Logo".
    EXPECT_EQ(result.refresh, Refresh::None);
    EXPECT_EQ(result.status,
              InspectorTexts::keyTaken(QStringLiteral("logo"), QStringLiteral("my_zone_1")));
    EXPECT_EQ(keysOf(regions), QStringList({"my_zone_1", "Logo"}));

    // Its own key in another case is a rename of its own.
    regions.canvasDidSelect(1);
    // The second region is selected now, so the search for a taken key has to leave out the region
    // being renamed.
    EXPECT_EQ(RegionInspector::rename(regions, QStringLiteral("logo")).refresh, Refresh::Full);
    EXPECT_EQ(keysOf(regions), QStringList({"my_zone_1", "logo"}));

    // Blanks only keep the key; a title of its own stays.
    SkinRegion titled = region(QStringLiteral("zone"));
    titled.title = QStringLiteral("标志");
    regions = regionsOf({titled});
    EXPECT_EQ(RegionInspector::rename(regions, QStringLiteral(" \t ")).refresh, Refresh::None);
    // The new key has a known title, yet it is not used, because this region carries a title that
    // did not come from its key.
    RegionInspector::rename(regions, QStringLiteral("library"));
    EXPECT_EQ(regions.list().at(0).key, QStringLiteral("library"));
    EXPECT_EQ(regions.list().at(0).title, QStringLiteral("标志"));
}

// ---- Opacity, circle ----

TEST(InspectorOpacityTest, ClampedAndJunkKept)
{
    EditedRegions regions = regionsOf({region(QStringLiteral("a"))});
    RegionInspector::setOpacity(regions, 1.7);
    EXPECT_EQ(regions.list().at(0).opacity, 1.0);
    // The field's text goes through the same clamp as the slider's number, after the blanks around
    // it are dropped: -0.5 becomes 0.
    RegionInspector::opacityFieldChanged(regions, QStringLiteral(" -0.5 "));
    EXPECT_EQ(regions.list().at(0).opacity, 0.0);
    RegionInspector::opacityFieldChanged(regions, QStringLiteral("0.25"));
    EXPECT_EQ(regions.list().at(0).opacity, 0.25);
    RegionInspector::opacityFieldChanged(regions, QStringLiteral("x"));
    EXPECT_EQ(regions.list().at(0).opacity, 0.25);
    // NaN compares false with every number, so a mere range comparison would not catch it; it is
    // treated like junk text.
    RegionInspector::setOpacity(regions, std::nan(""));
    EXPECT_EQ(regions.list().at(0).opacity, 0.25);

    RegionInspector::setCircle(regions, true);
    EXPECT_TRUE(regions.list().at(0).isCircle);
    RegionInspector::setCircle(regions, false);
    EXPECT_FALSE(regions.list().at(0).isCircle);
}

// ---- Drawing order ----

TEST(InspectorOrderTest, MovesOnePlaceAndStopsAtTheEnds)
{
    // The middle region is selected, so there is one place to go in either direction.
    EditedRegions regions = regionsOf(
        {region(QStringLiteral("a")), region(QStringLiteral("b")), region(QStringLiteral("c"))}, 1);
    EXPECT_EQ(RegionInspector::moveForward(regions).status,
              InspectorTexts::movedForward(QStringLiteral("b")));
    EXPECT_EQ(keysOf(regions), QStringList({"a", "c", "b"}));
    // The selection follows the region to its new index, not the place it left.
    EXPECT_EQ(regions.selectedIndex(), 2);

    // Already on top.
    StudioResult result = RegionInspector::moveForward(regions);
    EXPECT_EQ(result.refresh, Refresh::None);
    EXPECT_EQ(result.status, InspectorTexts::alreadyFront(QStringLiteral("b")));
    EXPECT_EQ(keysOf(regions), QStringList({"a", "c", "b"}));

    // Two moves take b from index 2 to 0: a, c, b becomes a, b, c and then b, a, c.
    RegionInspector::moveBackward(regions);
    RegionInspector::moveBackward(regions);
    EXPECT_EQ(keysOf(regions), QStringList({"b", "a", "c"}));
    EXPECT_EQ(regions.selectedIndex(), 0);
    result = RegionInspector::moveBackward(regions);
    EXPECT_EQ(result.status, InspectorTexts::alreadyBack(QStringLiteral("b")));
    // At the bottom the index stays 0 and does not run below the list.
    EXPECT_EQ(regions.selectedIndex(), 0);
}

// ---- The region's own picture ----

TEST(InspectorPictureTest, ClampedOnlyWithAPictureAndReset)
{
    EditedRegions regions = regionsOf({region(QStringLiteral("a"))});
    // The region has no picture yet, so the scale of 2, though within range, is not stored.
    EXPECT_EQ(
        RegionInspector::applyPictureParam(regions, RegionInspector::tagPictureScale, 2).refresh,
        Refresh::None);
    EXPECT_EQ(regions.list().at(0).imageScale, 1.0);

    SkinRegion pictured = region(QStringLiteral("a"));
    // The test does not create this file; the path being set is what lets the picture's values be
    // edited.
    pictured.imagePath = QStringLiteral("/tmp/a.png");
    regions = regionsOf({pictured});
    struct Case
    {
        int tag;
        QString text;
        double scale, offsetX, offsetY;
    };
    // The cases run on one region in turn, so each row also carries the results of those before
    // it. The scale is held between 0.2 and 3 and the offsets between -1 and 1: 9 gives 3, 0.1
    // gives 0.2, and -3 gives -1. An unknown tag such as 99 changes none of the three.
    const QList<Case> cases = {
        {RegionInspector::tagPictureScale, QStringLiteral("9"), 3, 0, 0},
        {RegionInspector::tagPictureScale, QStringLiteral("0.1"), 0.2, 0, 0},
        {RegionInspector::tagPictureScale, QStringLiteral("junk"), 0.2, 0, 0},
        {RegionInspector::tagPictureOffsetX, QStringLiteral("-3"), 0.2, -1, 0},
        {RegionInspector::tagPictureOffsetY, QStringLiteral(" 0.25\t"), 0.2, -1, 0.25},
        {RegionInspector::tagPictureOffsetY, QStringLiteral("2"), 0.2, -1, 1},
        {99, QStringLiteral("0.5"), 0.2, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RegionInspector::pictureFieldChanged(regions, c.tag, c.text);
        const SkinRegion &r = regions.list().at(0);
        EXPECT_DOUBLE_EQ(r.imageScale, c.scale);
        EXPECT_DOUBLE_EQ(r.imageOffsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(r.imageOffsetY, c.offsetY);
    }
    RegionInspector::applyPictureParam(regions, RegionInspector::tagPictureScale, 1.5);
    EXPECT_EQ(regions.list().at(0).imageScale, 1.5);
    // One reset puts back all three values, of which the scale is 1.5 and the offsets -1 and 1 at
    // this point.
    EXPECT_EQ(RegionInspector::resetPictureTransform(regions).status,
              InspectorTexts::pictureTransformReset(QStringLiteral("a")));
    EXPECT_EQ(regions.list().at(0).imageScale, 1.0);
    EXPECT_EQ(regions.list().at(0).imageOffsetX, 0.0);
    EXPECT_EQ(regions.list().at(0).imageOffsetY, 0.0);
}

// ---- Through the design: steps, font colour, photo transform ----

class InspectorDesignTest : public StudioTest
{
};

TEST_F(InspectorDesignTest, EditsAreNamedStepsThatUndo)
{
    StudioDesign design;
    // Everything below, the undo texts included, assumes that a new design starts with the top bar
    // first and selected.
    ASSERT_EQ(design.regions().list().at(0).key, QStringLiteral("topbar"));
    // The top bar spans the whole width: x cannot move it, and a change that changes nothing
    // is no step.
    design.setRegionGeometry(Geometry::X, QStringLiteral("100"));
    EXPECT_NEAR(design.regions().list().at(0).x, 0, 1e-12);
    EXPECT_FALSE(design.canUndo());
    // 756 points are half of the canvas width of 1512, which leaves room for the x of 100 that was
    // refused before.
    design.setRegionGeometry(Geometry::W, QStringLiteral("756"));
    EXPECT_EQ(design.undoText(), QStringLiteral("修改「顶栏」的位置"));
    design.setRegionGeometry(Geometry::X, QStringLiteral("100"));
    EXPECT_EQ(RegionInspector::points(design.regions().list().at(0), Geometry::X), 100);
    design.moveRegionForward();
    EXPECT_EQ(design.undoText(), QStringLiteral("前移「顶栏」"));
    EXPECT_EQ(design.selectedIndex(), 1);
    // Takes back the move alone, and the selection returns with it from index 1 to 0.
    design.undo();
    EXPECT_EQ(design.regions().list().at(0).key, QStringLiteral("topbar"));
    EXPECT_EQ(design.selectedIndex(), 0);

    // Both changes belong to one drag, which finishContinuousEdit closes. They form a single step,
    // so one undo leads back to the starting 0.55 and not to 0.2.
    design.regionOpacityChanged(0.2);
    design.regionOpacityChanged(0.3);
    design.finishContinuousEdit();
    EXPECT_EQ(design.undoText(), QStringLiteral("修改「顶栏」的不透明度"));
    design.undo();
    EXPECT_DOUBLE_EQ(design.regions().list().at(0).opacity, 0.55);
}

TEST_F(InspectorDesignTest, FontColourIsKeptAndReachesTheProject)
{
    StudioDesign design;
    const StudioResult result = design.setFontColor(QColor(255, 128, 0));
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(result.status, InspectorTexts::fontColorSet(QColor(255, 128, 0)));
    // 255, 128 and 0 are FF, 80 and 00 in hexadecimal.
    EXPECT_EQ(SkinFontColor::hex(design.backdrop().fontColor()), QStringLiteral("#FF8000"));
    EXPECT_EQ(design.snapshotProject().fontColor, QStringLiteral("#FF8000"));
    EXPECT_EQ(design.undoText(), QStringLiteral("修改字体颜色"));
    // An invalid colour (a cancelled chooser never gets here) and the same colour change
    // nothing.
    EXPECT_EQ(design.setFontColor(QColor()).refresh, Refresh::None);
    // Setting the colour already in use asks for no refresh, just as a geometry edit that changes
    // nothing is no step.
    EXPECT_EQ(design.setFontColor(QColor(255, 128, 0)).refresh, Refresh::None);
    EXPECT_EQ(SkinFontColor::hex(design.backdrop().fontColor()), QStringLiteral("#FF8000"));
}

TEST_F(InspectorDesignTest, PhotoTransformFollowsTheLibraryRules)
{
    StudioDesign design;
    struct Case
    {
        int tag;
        QString text;
        double scale, offsetX, offsetY;
    };
    // The rows build on each other, as the design is shared. The last one sends a library tag
    // through the window photo's entry point, and the photo's values must stay as they were.
    const QList<Case> cases = {
        {StudioDesign::tagPhotoScale, QStringLiteral("2.5"), 2.5, 0, 0},
        {StudioDesign::tagPhotoScale, QStringLiteral("0.1"), 0.2, 0, 0},
        {StudioDesign::tagPhotoScale, QStringLiteral("abc"), 0.2, 0, 0},
        {StudioDesign::tagPhotoOffsetX, QStringLiteral(" -3 "), 0.2, -1, 0},
        {StudioDesign::tagPhotoOffsetY, QStringLiteral("0.4"), 0.2, -1, 0.4},
        {StudioDesign::tagLibraryScale, QStringLiteral("2"), 0.2, -1, 0.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        design.windowPhotoFieldChanged(c.tag, c.text);
        const PhotoTransform &t = design.backdrop().photoTransform();
        EXPECT_DOUBLE_EQ(t.scale, c.scale);
        EXPECT_DOUBLE_EQ(t.offsetX, c.offsetX);
        EXPECT_DOUBLE_EQ(t.offsetY, c.offsetY);
    }
    // The misdirected 2 has not reached the library's own transform either.
    EXPECT_EQ(design.backdrop().libraryTransform().scale, 1.0);
    // The slider's number meets the same upper limit as typed text, so 9 is stored as 3.
    design.windowPhotoSliderChanged(StudioDesign::tagPhotoScale, 9);
    EXPECT_EQ(design.backdrop().photoTransform().scale, 3.0);
    EXPECT_EQ(design.snapshotProject().photoScale, 3.0);
    // The slider edit has not been closed with finishContinuousEdit, yet its step can already be
    // named.
    EXPECT_EQ(design.undoText(), QStringLiteral("修改照片缩放"));
    EXPECT_EQ(design.resetWindowPhotoTransform().status, InspectorTexts::photoTransformReset());
    // Compares the whole transform, so the offsets of -1 and 0.4 left by the table must be gone as
    // well.
    EXPECT_EQ(design.backdrop().photoTransform(), PhotoTransform());
}
