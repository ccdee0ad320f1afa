/*
 * Checks how an export's progress is counted, worded and delivered, from a bare snapshot up to the
 * titles a running export emits. The two table tests work on values alone, while the fixture tests
 * make a real clip with the ffmpeg command, which must therefore be installed, and use it as the
 * library background. The same frame counts are then looked at in three places: the converter's
 * callback, the ExportProgress handed to the exporter, and the title signals of ExportRunner.
 * Titles are turned back into number pairs, so that their order can be compared.
 */
#include "StudioFixture.h"

#include "studio/ExportFlow.h"
#include "studio/ExportRunner.h"
#include "studio/WorkflowTexts.h"

#include "export/ExportProgress.h"
#include "export/Exporter.h"
#include "export/SkinDirFormat.h"
#include "media/VideoToFrames.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <utility>
#include <vector>

namespace {

using Stage = ExportProgress::Stage;

// A clip of `seconds` at 30 frames per second made with the ffmpeg command.
QString makeClip(const QString &path, int seconds)
{
    // Blocks until ffmpeg has ended, so the clip is complete on return. A command that cannot be
    // started gives a negative status and fails the check below as well.
    const int status = QProcess::execute(
        QStringLiteral("ffmpeg"),
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=30", "-t",
         QString::number(seconds), "-pix_fmt", "yuv420p", "-c:v", "mpeg4", path});
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(status, 0) << "ffmpeg";
    return path;
}

// A small design with the clip as its library background, exported into root.
ExportTask videoTask(const QString &root, const QString &clip)
{
    StudioDesign design;
    design.setSkinName(QStringLiteral("动态"));
    ExportTask task{design.prepareExport(), ExportCompletion::None};
    task.job.request.image = QImage(64, 40, QImage::Format_RGB32);
    task.job.request.image.fill(Qt::darkCyan);
    task.job.request.exportRoot = root;
    // This entry is what gives the export a video stage; clearing the map turns the same task into
    // one without video.
    task.job.request.slotMediaPaths.insert(QStringLiteral("library"), clip);
    return task;
}

QStringList framesIn(const QString &skinDir)
{
    // A directory that does not exist lists as empty, so a missing export shows up as a count of
    // 0.
    return QDir(skinDir + "/" + SkinDirFormat::libraryFramesDir)
        .entryList({QStringLiteral("*.jpg")}, QDir::Files);
}

// The place of a progress title in an export's course: the stage, and within the video stage
// the frames done. Also checks that a frame count names `total` frames.
std::pair<int, int> placeOf(const QString &title, int total)
{
    // The text test below gives the pictures stage and a video stage without a total the same
    // wording, so a title without counts takes the lowest place for both.
    if (title == ExportFlow::busyButtonTitle) {
        return {0, 0};
    }
    // Pairs compare by their first number first, so {2, 0} lies after the last frame {1, 100}.
    if (title == QStringLiteral("写入中…")) {
        return {2, 0};
    }
    static const QRegularExpression frames(QStringLiteral("^导出中… 视频帧 (\\d+)/(\\d+)$"));
    const QRegularExpressionMatch match = frames.match(title);
    // A failed check does not stop the function: an unknown title is reported here and then read
    // as {1, 0}, since an empty capture converts to 0.
    EXPECT_TRUE(match.hasMatch()) << title.toStdString();
    EXPECT_EQ(match.captured(2).toInt(), total) << title.toStdString();
    return {1, match.captured(1).toInt()};
}

} // namespace

TEST(ExportProgressTextTest, NamesTheStageAndTheVideoFrames)
{
    struct Case
    {
        ExportProgress::Snapshot progress;
        QString title;
    };
    // Counts are shown only in the video stage and only once the total is above 0. The writing
    // stage leaves them out even when the snapshot still holds 120 of 120.
    const Case cases[] = {
        {{Stage::Pictures, 0, 0}, QStringLiteral("导出中…")},
        {{Stage::VideoFrames, 0, 0}, QStringLiteral("导出中…")},
        {{Stage::VideoFrames, 0, 120}, QStringLiteral("导出中… 视频帧 0/120")},
        {{Stage::VideoFrames, 37, 120}, QStringLiteral("导出中… 视频帧 37/120")},
        {{Stage::VideoFrames, 120, 120}, QStringLiteral("导出中… 视频帧 120/120")},
        {{Stage::Writing, 120, 120}, QStringLiteral("写入中…")},
        {{Stage::Writing, 0, 0}, QStringLiteral("写入中…")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WorkflowTexts::exportProgress(c.progress), c.title) << c.title.toStdString();
    }
    EXPECT_EQ(WorkflowTexts::exportProgress({}), ExportFlow::busyButtonTitle)
        << "a fresh export reads as the busy title";
}

TEST(ExportProgressTest, KeepsTheFrameCountsTogetherAndWithinTheirTotal)
{
    struct Case
    {
        int done;
        int total;
        int expectedDone;
        int expectedTotal;
    };
    // The done count is held between 0 and the total, and a negative total becomes 0. So 25 of 20
    // is kept as 20 of 20, -1 of 20 as 0 of 20, and 5 of -3 as 0 of 0.
    const Case cases[] = {
        {0, 0, 0, 0},     {3, 20, 3, 20},  {20, 20, 20, 20},
        {25, 20, 20, 20}, {-1, 20, 0, 20}, {5, -3, 0, 0},
    };
    for (const Case &c : cases) {
        ExportProgress progress;
        progress.setStage(Stage::VideoFrames);
        progress.setFrames(c.done, c.total);
        // One snapshot supplies the stage and both counts, so the three checks speak of the same
        // moment.
        const ExportProgress::Snapshot snapshot = progress.snapshot();
        EXPECT_EQ(snapshot.stage, Stage::VideoFrames);
        EXPECT_EQ(snapshot.framesDone, c.expectedDone) << c.done << "/" << c.total;
        EXPECT_EQ(snapshot.framesTotal, c.expectedTotal) << c.done << "/" << c.total;
    }
}

using ExportProgressExportTest = StudioTest;

TEST_F(ExportProgressExportTest, VideoConversionCountsEveryPlannedFrameInOrder)
{
    const QString clip = makeClip(m_home.path("clip.mp4"), 2);
    std::vector<std::pair<int, int>> calls;
    // The clip has 60 source frames, 30 for each of its two seconds; 20 come out, which is 10 a
    // second.
    const int written =
        VideoToFrames::convert(clip, m_home.path("out/frames"), 900, 10, 300, 0.6,
                               [&calls](int done, int total) { calls.emplace_back(done, total); });
    EXPECT_EQ(written, 20);
    // Has to be fatal, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(0, 20)) << "the total comes before the first frame";
    EXPECT_EQ(calls.back(), std::make_pair(20, 20));
    // Neighbours are compared, so the loop starts at 1. A repeated count is accepted here, a
    // falling one is not.
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, 20);
        EXPECT_GE(calls[i].first, calls[i - 1].first) << "call " << i;
    }
}

TEST_F(ExportProgressExportTest, AnExportEndsWritingWithEveryVideoFrameCounted)
{
    const QString clip = makeClip(m_home.path("clip.mp4"), 2);
    ExportProgress progress;
    const ExportResult result =
        Exporter::exportSkin(videoTask(m_home.path("skins"), clip).job.request, &progress);
    // The writing stage is the last one set, and the counts of the video stage survive the change
    // to it.
    const ExportProgress::Snapshot snapshot = progress.snapshot();
    EXPECT_EQ(snapshot.stage, Stage::Writing);
    EXPECT_EQ(snapshot.framesTotal, 20);
    EXPECT_EQ(snapshot.framesDone, 20);
    EXPECT_EQ(framesIn(result.dir).size(), 20);

    // Without a video the export goes from the pictures straight to the writing.
    ExportTask still = videoTask(m_home.path("skins"), clip);
    still.job.request.slotMediaPaths.clear();
    // A fresh object, as the first one still holds 20 of 20 and would hide whether this export
    // counted any frames.
    ExportProgress stillProgress;
    Exporter::exportSkin(still.job.request, &stillProgress);
    EXPECT_EQ(stillProgress.snapshot(), (ExportProgress::Snapshot{Stage::Writing, 0, 0}));
}

TEST_F(ExportProgressExportTest, TheRunnerReportsRisingProgressEndingInTheWritingBeforeItsReport)
{
    // Ten seconds at the export's 10 frames per second: 100 frames planned.
    const QString clip = makeClip(m_home.path("clip.mp4"), 10);
    ExportRunner runner;
    QStringList titles;
    bool reported = false;
    ExportOutcome outcome;
    bool titleAfterReport = false;
    QObject::connect(&runner, &ExportRunner::progressChanged, [&](const QString &title) {
        // Once true it stays true, so one late title is enough to fail the check at the end,
        // however many titles follow.
        titleAfterReport = titleAfterReport || reported;
        titles.append(title);
    });
    QObject::connect(&runner, &ExportRunner::finished,
                     [&](const ExportTask &, const ExportOutcome &o) {
                         reported = true;
                         outcome = o;
                     });
    // Connected after the handlers above; slots run in the order of their connection, so the
    // outcome is already stored when the spy records the signal.
    QSignalSpy finished(&runner, &ExportRunner::finished);
    ASSERT_TRUE(runner.start(videoTask(m_home.path("skins"), clip)));
    // No event loop has run since the start, so this is the text the runner begins with, before
    // any title signal.
    EXPECT_EQ(runner.progressText(), ExportFlow::busyButtonTitle);
    ASSERT_TRUE(finished.wait(60000));
    // Fatal, because the next check reads the result, which is there only after a success.
    ASSERT_TRUE(outcome.succeeded()) << outcome.error.toStdString();
    EXPECT_EQ(framesIn(outcome.result->dir).size(), 100);

    ASSERT_FALSE(titles.isEmpty());
    EXPECT_EQ(titles.last(), QStringLiteral("写入中…")) << titles.join(" | ").toStdString();
    EXPECT_EQ(runner.progressText(), QStringLiteral("写入中…"));
    EXPECT_FALSE(titleAfterReport);
    // The comparison is strict and starts at {0, 0}, so the busy title must not be emitted again
    // and no title may repeat. The first count, 0 of 100, gives {1, 0} and passes; frames may be
    // skipped between two titles.
    std::pair<int, int> before = {0, 0};
    for (const QString &title : std::as_const(titles)) {
        const std::pair<int, int> place = placeOf(title, 100);
        EXPECT_GT(place, before) << "each title is news: " << titles.join(" | ").toStdString();
        before = place;
    }
}
