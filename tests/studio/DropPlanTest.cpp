// What files dropped on the editor do, decided without a window.

#include "TempHome.h"

#include "studio/DropPlan.h"
#include "studio/Pickers.h"
#include "studio/StudioTexts.h"

#include <QDir>
#include <QImage>

namespace {

using Action = DropDecision::Action;
using Target = DropDecision::Target;

// Gives each test one temporary home holding an example of every kind of drop: pictures in two
// formats, a video, a GIF, a project, a text file, folders with and without frames, and paths at
// which nothing is written. The tests differ in where an item lands, so the members are plain
// paths and the static helpers build the decision expected for them.
class DropPlanTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::green);
        // The capitals here, like the mixed case of design.SkinProj below, matter: both files must
        // be accepted, so comparing endings with lower-case ones without folding case would fail
        // the tables.
        still = m_home.path(QStringLiteral("drop/photo.PNG"));
        ASSERT_TRUE(image.save(still, "PNG"));
        bitmap = m_home.path(QStringLiteral("drop/old.bmp"));
        ASSERT_TRUE(image.save(bitmap, "BMP"));
        // The bytes are no video, yet the tables expect this path to be taken. A decision that
        // tried to decode the clip would refuse it and fail.
        video = writeTestFile(m_home.path(QStringLiteral("drop/clip.mp4")), "not decoded");
        gif = writeTestFile(m_home.path(QStringLiteral("drop/loop.gif")), "GIF89a");
        project = writeTestFile(m_home.path(QStringLiteral("drop/design.SkinProj")), "{}");
        text = writeTestFile(m_home.path(QStringLiteral("drop/notes.txt")), "hello");
        // One file called f0001.jpg is enough to make this a frames folder, even though its
        // content is just an x. The folder below holds only notes.txt and is refused, so being a
        // folder is not sufficient.
        frames = m_home.path(QStringLiteral("drop/frames"));
        ASSERT_TRUE(QDir().mkpath(frames));
        writeTestFile(frames + QStringLiteral("/f0001.jpg"), "x");
        noFrames = m_home.path(QStringLiteral("drop/loose"));
        writeTestFile(noFrames + QStringLiteral("/notes.txt"), "x");
        // These three are never created. Their endings belong to accepted types, so a refusal can
        // only come from the file being absent, not from its type.
        missingStill = m_home.path(QStringLiteral("drop/gone.jpg"));
        missingVideo = m_home.path(QStringLiteral("drop/gone.mov"));
        missingProject = m_home.path(QStringLiteral("drop/gone.skinproj"));
    }

    // The default of -1 stands for no region and suits every action except SetRegionPicture, whose
    // rows pass the index the spot was built with.
    static DropDecision take(Action action, const QString &path, int region = -1)
    {
        return DropDecision::take(action, path, region);
    }
    // Takes the bare name, not the path: a refused drop/old.bmp is expected to be reported as
    // old.bmp, and a refused folder by its own name, loose.
    static DropDecision unreadable(const QString &name)
    {
        return DropDecision::refuse(StudioTexts::unreadablePicture(name));
    }

    QString still, bitmap, video, gif, project, text, frames, noFrames;
    QString missingStill, missingVideo, missingProject;
};

// Text for failure messages, so a mismatch shows both the action number and the path. A decision
// without an alert prints two empty strings, which avoids reading an empty optional.
std::string describe(const DropDecision &d)
{
    return QStringLiteral("action %1 path %2 region %3 alert %4/%5")
        .arg(int(d.action))
        .arg(d.path)
        .arg(d.region)
        .arg(d.alert ? d.alert->title : QString(), d.alert ? d.alert->message : QString())
        .toStdString();
}

} // namespace

TEST_F(DropPlanTest, EachFileTypeAndPlaceGivesTheOperationItsChooserWouldStart)
{
    // The spots cover each combination that matters: off the canvas, canvas alone, region 2, the
    // band without a region (-1), and region 1 lying inside the band. The last one is needed
    // because region and band then compete for the same still.
    const DropSpot window = DropSpot::window();
    const DropSpot canvas = DropSpot::canvas();
    const DropSpot region = DropSpot::canvas(2);
    const DropSpot band = DropSpot::canvas(-1, true);
    const DropSpot regionInBand = DropSpot::canvas(1, true);
    const DropDecision library = take(Action::SetLibraryBackground, still);
    const DropDecision framesFolder = take(Action::SetLibraryBackground, frames);
    const struct
    {
        const char *what;
        QString path;
        DropSpot spot;
        // Shift changes the outcome only for a still over the band. With regionInBand, photo.PNG
        // becomes the picture of region 1 without shift and the library background with it; on
        // region 2 outside the band, shift changes nothing.
        bool shift;
        DropDecision expected;
    } cases[] = {
        // Moving pictures and frames go to the library wherever they land on the canvas.
        {"video on empty canvas", video, canvas, false, take(Action::SetLibraryBackground, video)},
        {"video on a region", video, region, false, take(Action::SetLibraryBackground, video)},
        {"video on the band with shift", video, band, true,
         take(Action::SetLibraryBackground, video)},
        {"gif on a region", gif, region, false, take(Action::SetLibraryBackground, gif)},
        {"gif on empty canvas", gif, canvas, false, take(Action::SetLibraryBackground, gif)},
        {"frames folder on the canvas", frames, canvas, false, framesFolder},
        {"frames folder on a region", frames, region, false, framesFolder},
        {"folder without frames", noFrames, canvas, false, unreadable(QStringLiteral("loose"))},
        // Stills: the region under the pointer, else the photo; shift over the band: library.
        {"still on a region", still, region, false, take(Action::SetRegionPicture, still, 2)},
        {"still on a region with shift off the band", still, region, true,
         take(Action::SetRegionPicture, still, 2)},
        {"still on a region in the band", still, regionInBand, false,
         take(Action::SetRegionPicture, still, 1)},
        {"still on a region in the band with shift", still, regionInBand, true, library},
        {"still on the band", still, band, false, take(Action::LoadPhoto, still)},
        {"still on the band with shift", still, band, true, library},
        {"still on empty canvas", still, canvas, false, take(Action::LoadPhoto, still)},
        {"still on empty canvas with shift", still, canvas, true, take(Action::LoadPhoto, still)},
        {"still off the canvas", still, window, false, DropDecision::ignore()},
        // The photo chooser takes any picture format; the region and library ones do not.
        {"bmp on empty canvas", bitmap, canvas, false, take(Action::LoadPhoto, bitmap)},
        {"bmp on a region", bitmap, region, false, unreadable(QStringLiteral("old.bmp"))},
        {"bmp on the band with shift", bitmap, band, true, unreadable(QStringLiteral("old.bmp"))},
        // Projects open from anywhere in the window.
        {"project off the canvas", project, window, false, take(Action::OpenProject, project)},
        {"project on the canvas", project, canvas, false, take(Action::OpenProject, project)},
        {"project on a region", project, region, true, take(Action::OpenProject, project)},
        {"project on the band", project, band, true, take(Action::OpenProject, project)},
        // Unknown types and missing files.
        {"text on the canvas", text, canvas, false, unreadable(QStringLiteral("notes.txt"))},
        {"text on a region", text, region, false, unreadable(QStringLiteral("notes.txt"))},
        {"text off the canvas", text, window, false, DropDecision::ignore()},
        {"missing still on a region", missingStill, region, false,
         unreadable(QStringLiteral("gone.jpg"))},
        {"missing still on the canvas", missingStill, canvas, false,
         unreadable(QStringLiteral("gone.jpg"))},
        {"missing video on the canvas", missingVideo, canvas, false,
         unreadable(QStringLiteral("gone.mov"))},
        {"missing video off the canvas", missingVideo, window, false, DropDecision::ignore()},
        {"no path", QString(), canvas, false, DropDecision::ignore()},
    };
    // The check inside is non-fatal, so one wrong row does not hide the rows after it, and the
    // trace adds the row's label to the failure.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DropDecision decision = DropPlan::decide(c.path, c.spot, c.shift);
        EXPECT_EQ(decision, c.expected) << describe(decision);
    }
}

// A missing project differs from other missing files: a missing video off the canvas is ignored,
// while a missing project is refused there too, because projects are accepted over the whole
// window.
TEST_F(DropPlanTest, AMissingProjectIsRefusedWithTheOpenProjectAlert)
{
    for (const DropSpot &spot : {DropSpot::window(), DropSpot::canvas(0, true)}) {
        const DropDecision decision = DropPlan::decide(missingProject, spot, false);
        EXPECT_EQ(decision.action, Action::Refuse);
        // Must be fatal, since the lines after it read through the optional. Only the title is
        // compared exactly; the message merely has to be non-empty.
        ASSERT_TRUE(decision.alert.has_value());
        EXPECT_EQ(decision.alert->title, QStringLiteral("打开工程失败"));
        EXPECT_FALSE(decision.alert->message.isEmpty());
    }
    // A folder named like a project is a folder: nothing off the canvas.
    const QString folder = m_home.path(QStringLiteral("drop/folder.skinproj"));
    // The ending alone would make this a project. As a directory without frames it follows the
    // folder rule instead, so dropping it off the canvas is ignored and raises no alert.
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(DropPlan::decide(folder, DropSpot::window(), false), DropDecision::ignore());
}

TEST_F(DropPlanTest, SeveralFilesAreDecidedByTheFirstUsableOne)
{
    // Index 0 is the lowest real region, so code that treated 0 as no region would load the still
    // as the photo and fail the second row.
    const DropSpot region = DropSpot::canvas(0);
    const struct
    {
        const char *what;
        QStringList paths;
        DropSpot spot;
        DropDecision expected;
    } cases[] = {
        {"none", {}, region, DropDecision::ignore()},
        {"unusable ones are passed over",
         {text, missingStill, still, video},
         region,
         take(Action::SetRegionPicture, still, 0)},
        {"order decides", {video, still}, region, take(Action::SetLibraryBackground, video)},
        {"all refused: the first refusal",
         {missingStill, text},
         region,
         unreadable(QStringLiteral("gone.jpg"))},
        {"ignored ones do not hide a project",
         {still, text, project},
         DropSpot::window(),
         take(Action::OpenProject, project)},
        {"all ignored", {still, video}, DropSpot::window(), DropDecision::ignore()},
        {"a refusal wins over ignored files",
         {still, missingProject},
         DropSpot::window(),
         DropPlan::decide(missingProject, DropSpot::window(), false)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Shift is off for every row, because the choice between several files is under test here,
        // not the band rule.
        const DropDecision decision = DropPlan::decide(c.paths, c.spot, false);
        EXPECT_EQ(decision, c.expected) << describe(decision);
    }
}

// No fixture is needed: the names refer to no real files, and building a decision with take or
// refuse works without them.
TEST(DropDecisionTest, TheHighlightIsWhatTheActionChanges)
{
    const struct
    {
        DropDecision decision;
        Target target;
        // Separate from the target because a refusal accepts the drop, so that its alert can be
        // shown, but highlights nothing. Only an ignored drop is declined altogether.
        bool takes;
    } cases[] = {
        {DropDecision::ignore(), Target::None, false},
        {DropDecision::refuse({QStringLiteral("t"), QStringLiteral("m")}), Target::None, true},
        {DropDecision::take(Action::SetLibraryBackground, QStringLiteral("a.mp4")),
         Target::LibraryBand, true},
        {DropDecision::take(Action::SetRegionPicture, QStringLiteral("a.png"), 3), Target::Region,
         true},
        {DropDecision::take(Action::LoadPhoto, QStringLiteral("a.png")), Target::Canvas, true},
        {DropDecision::take(Action::OpenProject, QStringLiteral("a.skinproj")), Target::Window,
         true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.decision.target(), c.target) << describe(c.decision);
        EXPECT_EQ(c.decision.takesDrop(), c.takes) << describe(c.decision);
    }
}
