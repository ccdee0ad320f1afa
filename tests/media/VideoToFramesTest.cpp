/*
 * Runs whole conversions on short generated clips and checks what VideoToFrames leaves on disk:
 * the number, names and pixels of the JPEG frames, and the rate in a text file beside their
 * folder. Clips come from an FfmpegClips shared by the suite, while the output goes to a temporary
 * folder that belongs to one test. Many tests use a clip whose bright bar moves with the frame
 * number, so a written picture tells by itself which moment it was taken from. Others cover size
 * limits, rotation, unusable inputs, clips whose sound and picture differ in time, and conversions
 * run on a pool with few threads.
 */
#include "media/VideoToFrames.h"

#include "FfmpegClips.h"
#include "FineDetail.h"
#include "PoolLimit.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cmath>

#include <map>
#include <memory>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                          : QStringLiteral("<none>");
}

// Hidden files are listed too, so that leftovers such as .stray count against an exact comparison.
// The zero-padded numbers make name order the same as frame order, and a folder that does not
// exist gives an empty list.
QStringList frameNames(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList numbered(std::initializer_list<int> numbers)
{
    QStringList names;
    for (int n : numbers) {
        names.append(QString::asprintf("f%04d.jpg", n));
    }
    return names;
}

// The column where the clip's bright bar stands (see barClip): twice the source frame number.
int barColumn(const QImage &image)
{
    // The bar runs the full height, so one row is enough; the middle one is used.
    const int y = image.height() / 2;
    int best = 0;
    int bestValue = -1;
    for (int x = 0; x < image.width(); ++x) {
        const int value = qGray(image.pixel(x, y));
        // The comparison is strict, so the leftmost of equally bright columns wins. The bar covers
        // columns 2N and 2N + 1, and callers halve the result with integer division, so either
        // column gives N.
        if (value > bestValue) {
            best = x;
            bestValue = value;
        }
    }
    return best;
}

} // namespace

// GoogleTest makes a new fixture object for each test, so m_out starts empty every time, while the
// static clip store lasts from the first test of the suite to the last.
class VideoToFramesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_clips = std::make_unique<FfmpegClips>(); }
    static void TearDownTestSuite() { s_clips.reset(); }

    // 2 s at 30 frames per second (or as given), 128 × 32: a bright bar two pixels wide stands
    // at column 2 × (frame number), so each extracted JPEG tells which source frame it came from.
    static QString barClip(int rate = 30, const QString &seconds = QStringLiteral("2"))
    {
        // Rate and length are part of the name, as in bar30x2.mp4, so clips with different
        // settings do not share one. In the expression N is the frame number: frame 21 lights
        // columns 42 and 43 at luma 235 and leaves the rest at 16, with chroma 128 for grey. The
        // width of 128 has room for frames 0 to 63, enough for the 60 of the default clip.
        return s_clips->get(
            QStringLiteral("bar%1x%2.mp4").arg(rate).arg(seconds),
            lavfi(QStringLiteral("nullsrc=s=128x32:r=%1,"
                                 "geq=lum='if(eq(trunc(X/2),N),235,16)':cb=128:cr=128")
                      .arg(rate),
                  {QStringLiteral("-t"), seconds}));
    }
    static QString testClip(const QString &name, const QString &size, int rate,
                            const QString &seconds)
    {
        // The name is the caller's choice and does not follow from the settings, so a name used in
        // several tests, such as short.mp4, has to go with the same size, rate and length in all
        // of them.
        return s_clips->get(name,
                            lavfi(QStringLiteral("testsrc=size=%1:rate=%2").arg(size).arg(rate),
                                  {QStringLiteral("-t"), seconds}));
    }
    // 0.5 s, 320 × 240, red left half and blue right half, tagged as rotated.
    static QString rotatedClip()
    {
        const QString plain =
            s_clips->get(QStringLiteral("halves.mp4"),
                         lavfi(QStringLiteral("color=c=red:s=160x240:r=10:d=0.5,"
                                              "pad=w=320:h=240:x=0:y=0:color=blue")));
        // An empty path means that the plain clip was not made; it is handed on so that the test's
        // own assertion reports it.
        return plain.isEmpty() ? plain : s_clips->rotated(QStringLiteral("rotated.mp4"), plain);
    }

    QString framesDir() const { return m_out.filePath(QStringLiteral("skin/bg_library_frames")); }
    // convert is given the frames folder alone, so it has to work out this path, next to that
    // folder, by itself.
    QString fpsFile() const { return m_out.filePath(QStringLiteral("skin/bg_library.fps")); }
    QImage frame(int number) const
    {
        return QImage(framesDir() + QString::asprintf("/f%04d.jpg", number));
    }

    static std::unique_ptr<FfmpegClips> s_clips;
    QTemporaryDir m_out;
};

std::unique_ptr<FfmpegClips> VideoToFramesTest::s_clips;

TEST_F(VideoToFramesTest, TwoSecondsGiveTwentyFramesAtTenthsOfASecond)
{
    const QString clip = barClip();
    ASSERT_FALSE(clip.isEmpty());
    // With the default settings the clip is sampled ten times a second, so 2 s give 20 frames.
    EXPECT_EQ(VideoToFrames::convert(clip, framesDir()), 20);

    QStringList expected;
    for (int i = 1; i <= 20; ++i) {
        expected.append(QString::asprintf("f%04d.jpg", i));
    }
    EXPECT_EQ(frameNames(framesDir()), expected);
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("10.000\n"));
    // Frame i + 1 is taken at i × 0.1 s, which is source frame 3 × i.
    for (int i = 0; i < 20; ++i) {
        const QImage image = frame(i + 1);
        ASSERT_EQ(image.size(), QSize(128, 32)) << i;
        // For i = 7 the time is 0.7 s, source frame 21, whose bar stands at columns 42 and 43;
        // halving either gives 21.
        EXPECT_EQ(barColumn(image) / 2, 3 * i) << "frame " << i + 1;
    }
}

TEST_F(VideoToFramesTest, FrameCountIsCappedAndTheRateFollowsThePlannedCount)
{
    const QString clip =
        testClip(QStringLiteral("six.mp4"), QStringLiteral("64x48"), 30, QStringLiteral("6"));
    ASSERT_FALSE(clip.isEmpty());
    // 6 s at 10 frames per second would be 60 frames, but the last argument caps them at 30. They
    // are spread over the whole clip instead of covering its first half, so the rate becomes 30 /
    // 6 = 5.
    EXPECT_EQ(VideoToFrames::convert(clip, framesDir(), 900, 10, 30), 30);
    EXPECT_EQ(frameNames(framesDir()).size(), 30);
    EXPECT_EQ(frameNames(framesDir()).last(), QStringLiteral("f0030.jpg"));
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("5.000\n"));
}

TEST_F(VideoToFramesTest, AVeryShortClipGivesOneFrame)
{
    const QString clip =
        testClip(QStringLiteral("short.mp4"), QStringLiteral("64x48"), 50, QStringLiteral("0.06"));
    ASSERT_FALSE(clip.isEmpty());
    EXPECT_EQ(VideoToFrames::convert(clip, framesDir()), 1);
    EXPECT_EQ(frameNames(framesDir()), numbered({1}));
    // One frame has to last the whole 0.06 s, and 1 / 0.06 = 16.667, so the rate can rise above
    // the 10 a second asked for.
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("16.667\n"));
}

TEST_F(VideoToFramesTest, LowFrameRateClipsGiveTheFrameOnScreenAtEveryTime)
{
    // Sampled every 0.1 s, most times lie far from any frame; each takes the frame shown then.
    struct Case
    {
        int rate;
        const char *seconds;
        int count;
    };
    for (const Case &c : {Case{5, "2", 20}, Case{1, "3", 30}}) {
        const QString clip = barClip(c.rate, QString::fromLatin1(c.seconds));
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_EQ(VideoToFrames::convert(clip, framesDir()), c.count) << c.rate;
        EXPECT_EQ(frameNames(framesDir()).size(), c.count) << c.rate;
        EXPECT_EQ(readText(fpsFile()), QStringLiteral("10.000\n")) << c.rate;
        for (int i = 0; i < c.count; ++i) {
            // Integer division finds the frame on screen: at 5 fps, i = 3 is 0.3 s and 15 / 10 =
            // 1, the frame shown from 0.2 s to 0.4 s. Rounding to the nearest frame would fail
            // here at 1 fps, where 0.9 s must still show frame 0.
            EXPECT_EQ(barColumn(frame(i + 1)) / 2, i * c.rate / 10)
                << c.rate << " fps, frame " << i + 1;
        }
    }
}

TEST_F(VideoToFramesTest, FramesFitWithinMaxSideWithoutEnlarging)
{
    struct Case
    {
        const char *size;
        QSize expected;
    };
    // The longer side is brought down to 900 and the other follows: 1080 × 900 / 1920 = 506.25, so
    // 506. The smaller clip already fits and keeps its size.
    for (const Case &c : {Case{"1920x1080", QSize(900, 506)}, Case{"640x360", QSize(640, 360)}}) {
        const QString size = QString::fromLatin1(c.size);
        const QString clip =
            testClip(size + QStringLiteral(".mp4"), size, 10, QStringLiteral("0.2"));
        ASSERT_FALSE(clip.isEmpty());
        EXPECT_EQ(VideoToFrames::convert(clip, framesDir()), 2) << c.size;
        EXPECT_EQ(frame(1).size(), c.expected) << c.size;
        EXPECT_EQ(frame(2).size(), c.expected) << c.size;
    }
}

TEST_F(VideoToFramesTest, RotatedClipGivesUprightFrames)
{
    const QString clip = rotatedClip();
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_EQ(VideoToFrames::convert(clip, framesDir()), 5);
    // The tag turns the picture a quarter counterclockwise (as the ffmpeg command shows it):
    // the red left half ends at the bottom.
    const QImage first = frame(1);
    // The quarter turn swaps the sides of the 320 × 240 picture, and the two colours now meet at
    // row 160. The points tested, rows 40 and 280, lie well inside their halves, and the limits
    // leave room for loss in the YUV and JPEG steps.
    ASSERT_EQ(first.size(), QSize(240, 320));
    EXPECT_GT(qBlue(first.pixel(120, 40)), 200);
    EXPECT_LT(qRed(first.pixel(120, 40)), 60);
    EXPECT_GT(qRed(first.pixel(120, 280)), 200);
    EXPECT_LT(qBlue(first.pixel(120, 280)), 60);

    // frameAt has to apply the same rotation as convert, so the preview is checked as well.
    const QImage preview = VideoToFrames::frameAt(clip, 0, 1200);
    ASSERT_EQ(preview.size(), QSize(240, 320));
    EXPECT_GT(qBlue(preview.pixel(120, 40)), 200);
    EXPECT_GT(qRed(preview.pixel(120, 280)), 200);
}

TEST_F(VideoToFramesTest, ASecondRunLeavesOnlyItsOwnFrames)
{
    const QString longer = barClip();
    const QString shorter =
        testClip(QStringLiteral("short.mp4"), QStringLiteral("64x48"), 50, QStringLiteral("0.06"));
    ASSERT_FALSE(longer.isEmpty());
    ASSERT_FALSE(shorter.isEmpty());
    EXPECT_EQ(VideoToFrames::convert(longer, framesDir()), 20);
    // A hidden file that no conversion wrote. The second run must clear it away along with the
    // first run's frames 2 to 20.
    QFile stray(framesDir() + QStringLiteral("/.stray"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    EXPECT_EQ(VideoToFrames::convert(shorter, framesDir()), 1);
    EXPECT_EQ(frameNames(framesDir()), numbered({1}));
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("16.667\n"));
}

TEST_F(VideoToFramesTest, UnreadableInputsThrowTheirCode)
{
    // Two pictures at 50 fps, which must be refused, whereas the 0.06 s clip of
    // AVeryShortClipGivesOneFrame is accepted. The shortest length allowed therefore lies between
    // the two.
    const QString tooShort = testClip(QStringLiteral("tooshort.mp4"), QStringLiteral("64x48"), 50,
                                      QStringLiteral("0.04"));
    const QString audioOnly =
        s_clips->get(QStringLiteral("tone.m4a"),
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("sine=frequency=440:duration=1")});
    // The name ends in .mp4 but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    const QString text = s_clips->dir() + QStringLiteral("/notes.mp4");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a video\n");
    file.close();
    ASSERT_FALSE(tooShort.isEmpty());
    ASSERT_FALSE(audioOnly.isEmpty());
    // The start of a real clip, cut before its index ("moov atom not found").
    const QString cut = s_clips->dir() + QStringLiteral("/cut.mp4");
    QFile whole(barClip());
    QFile part(cut);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(whole.read(whole.size() / 2));
    // Closing writes out what is still buffered, so the conversion sees the whole half.
    part.close();

    struct Case
    {
        const char *label;
        QString path;
        int code;
    };
    const Case cases[] = {
        {"0.04 s", tooShort, 1},
        {"not a video", text, 1},
        {"missing", s_clips->dir() + QStringLiteral("/missing.mp4"), 1},
        {"cut short", cut, 1},
        {"no video stream", audioOnly, 2},
    };
    for (const Case &c : cases) {
        // FFmpeg's own complaints stay off standard error.
        testing::internal::CaptureStderr();
        try {
            VideoToFrames::convert(c.path, framesDir());
            // ADD_FAILURE lets the test go on, so the capture of standard error is still ended
            // below and the remaining cases run; FAIL would return from the test at this point.
            ADD_FAILURE() << c.label << ": no error";
        } catch (const VideoToFramesError &error) {
            EXPECT_EQ(error.code(), c.code) << c.label;
            EXPECT_EQ(error.message(),
                      c.code == 1 ? QStringLiteral("读不到视频时长，文件可能损坏或格式不受支持")
                                  : QStringLiteral("视频抽帧失败"))
                << c.label;
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string()) << c.label;
        // A failed conversion must leave no frames behind either.
        EXPECT_TRUE(frameNames(framesDir()).isEmpty()) << c.label;
    }
}

TEST_F(VideoToFramesTest, AnOutputFolderThatCannotBeMadeIsReported)
{
    const QString clip =
        testClip(QStringLiteral("short.mp4"), QStringLiteral("64x48"), 50, QStringLiteral("0.06"));
    // A plain file takes the place where the parent folder would have to be, so the path
    // file/frames cannot be created.
    QFile blocker(m_out.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        VideoToFrames::convert(clip, m_out.filePath(QStringLiteral("file/frames")));
        FAIL() << "no error";
    } catch (const VideoToFramesError &) {
        // Handlers are tried in order, so if a VideoToFramesError is also an OperationError, this
        // one must stand first to tell the two apart.
        FAIL() << "a folder failure is not a conversion code";
    } catch (const OperationError &error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST_F(VideoToFramesTest, FrameAtTakesTheNearestFrameFitted)
{
    const QString bar = barClip();
    const QString hd = testClip(QStringLiteral("1920x1080.mp4"), QStringLiteral("1920x1080"), 10,
                                QStringLiteral("0.2"));
    ASSERT_FALSE(bar.isEmpty());
    ASSERT_FALSE(hd.isEmpty());

    const QImage start = VideoToFrames::frameAt(bar, 0, 1200);
    // The limit of 1200 does not enlarge the small clip. The large one below is reduced to it:
    // 1080 × 1200 / 1920 = 675.
    ASSERT_EQ(start.size(), QSize(128, 32));
    EXPECT_EQ(barColumn(start) / 2, 0);
    EXPECT_EQ(barColumn(VideoToFrames::frameAt(bar, 1.0, 1200)) / 2, 30);
    EXPECT_EQ(barColumn(VideoToFrames::frameAt(bar, 1.48, 1200)) / 2,
              44); // 1.467 s is nearer than 1.5 s

    EXPECT_EQ(VideoToFrames::frameAt(hd, 0, 1200).size(), QSize(1200, 675));
    // Where convert throws for a missing file, frameAt returns a null image.
    EXPECT_TRUE(
        VideoToFrames::frameAt(s_clips->dir() + QStringLiteral("/missing.mp4"), 0, 1200).isNull());
}

TEST_F(VideoToFramesTest, TimesCountFromTheStartOfTheVideo)
{
    // The 2 s bar clip put 0.5 s late in its file; the sampling and the loop's length follow the
    // video, so frame i + 1 still shows source frame 3 × i and nothing is left over at the end.
    const QString bar = barClip();
    ASSERT_FALSE(bar.isEmpty());
    const QString late = QStringLiteral("0.5");
    struct Case
    {
        const char *name;
        QStringList args;
    };
    const Case cases[] = {
        {"offset.mp4",
         {QStringLiteral("-itsoffset"), late, QStringLiteral("-i"), bar, QStringLiteral("-c"),
          QStringLiteral("copy")}},
        // The sound starts at 0, so the file does too.
        {"offset-sound.mp4",
         {QStringLiteral("-itsoffset"), late, QStringLiteral("-i"), bar, QStringLiteral("-f"),
          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2.5"),
          QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
          QStringLiteral("1:a"), QStringLiteral("-c:v"), QStringLiteral("copy"),
          QStringLiteral("-c:a"), QStringLiteral("aac")}},
        // The same in an MPEG-TS stream, whose clock never starts at 0.
        {"offset-sound.ts",
         {QStringLiteral("-itsoffset"), late, QStringLiteral("-i"), bar, QStringLiteral("-f"),
          QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2.5"),
          QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
          QStringLiteral("1:a"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
          QStringLiteral("-crf"), QStringLiteral("10"), QStringLiteral("-c:a"),
          QStringLiteral("aac")}},
        {"output-offset.mov",
         {QStringLiteral("-i"), bar, QStringLiteral("-c"), QStringLiteral("copy"),
          QStringLiteral("-output_ts_offset"), late}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString clip = s_clips->get(QString::fromLatin1(c.name), c.args);
        ASSERT_FALSE(clip.isEmpty()) << c.name;
        // An exception is recorded as a failure of this case and does not end the loop, so the
        // other containers are still tried. Counting from the start of a file whose sound begins
        // at 0 would cover 2.5 s and give 25 frames instead of 20.
        EXPECT_NO_THROW(EXPECT_EQ(VideoToFrames::convert(clip, framesDir()), 20) << c.name);
        EXPECT_EQ(frameNames(framesDir()).size(), 20) << c.name;
        EXPECT_EQ(readText(fpsFile()), QStringLiteral("10.000\n")) << c.name;
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(barColumn(frame(i + 1)) / 2, 3 * i) << c.name << ", frame " << i + 1;
        }
    }
}

TEST_F(VideoToFramesTest, TimesAfterTheLastFrameAreSkippedNotFrozen)
{
    const QString bar = barClip();
    ASSERT_FALSE(bar.isEmpty());

    // Sound that lasts a second longer than the picture: the loop is the picture's 2 s.
    const QString longSound = s_clips->get(
        QStringLiteral("long-sound.mp4"),
        {QStringLiteral("-i"), bar, QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=duration=3"), QStringLiteral("-c:v"),
         QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    ASSERT_FALSE(longSound.isEmpty());
    // Going by the sound's 3 s would plan 30 frames, the last ten of them with no new picture to
    // show.
    EXPECT_EQ(VideoToFrames::convert(longSound, framesDir()), 20);
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("10.000\n"));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(barColumn(frame(i + 1)) / 2, 3 * i) << "frame " << i + 1;
    }

    // A file cut off in the middle of its pictures, its index (written first) still telling 2 s:
    // the times after the last picture that decodes are skipped.
    // Every picture a keyframe, so that they are about the same size and the cut falls near 1 s.
    const QString indexFirst = s_clips->get(
        QStringLiteral("index-first.mp4"),
        {QStringLiteral("-i"), bar, QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("1"),
         QStringLiteral("-movflags"), QStringLiteral("+faststart")});
    ASSERT_FALSE(indexFirst.isEmpty());
    const QString cut = s_clips->dir() + QStringLiteral("/cut-pictures.mp4");
    QFile whole(indexFirst);
    QFile part(cut);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    // Half of the bytes keep the index at the front whole, so the file still announces 2 s while
    // its picture data ends early.
    part.write(whole.read(whole.size() / 2));
    part.close();

    const int written = VideoToFrames::convert(cut, framesDir());
    // The pictures are only about equal in size, so the cut has no exact place and the count may
    // vary around 10. The lower bound shows that the intact part was decoded, the upper one that
    // the missing part was left out.
    EXPECT_GE(written, 5);
    EXPECT_LT(written, 19);
    QStringList expected;
    for (int i = 1; i <= written; ++i) {
        expected.append(QString::asprintf("f%04d.jpg", i));
    }
    EXPECT_EQ(frameNames(framesDir()), expected);
    // The rate stays that of the plan, 20 frames in 2 s. Working it out from the frames written
    // would give about 5 and play the loop at half speed.
    EXPECT_EQ(readText(fpsFile()), QStringLiteral("10.000\n"));
    for (int i = 0; i < written; ++i) {
        EXPECT_EQ(barColumn(frame(i + 1)) / 2, 3 * i) << "frame " << i + 1;
    }
}

namespace {

// Every file of a folder by name, with its bytes.
std::map<QString, QByteArray> filesIn(const QString &dir)
{
    std::map<QString, QByteArray> files;
    for (const QString &name : frameNames(dir)) {
        QFile file(dir + QLatin1Char('/') + name);
        // The marker for an unreadable file differs from the bytes of a JPEG, so such a file makes
        // the comparison of two folders fail.
        files[name] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

} // namespace

TEST_F(VideoToFramesTest, FramesAreTheSameHoweverFewThreadsThePoolHasAndWhoeverAsks)
{
    const QString clip =
        testClip(QStringLiteral("pool.mp4"), QStringLiteral("320x240"), 25, QStringLiteral("3"));
    ASSERT_FALSE(clip.isEmpty());
    ASSERT_EQ(VideoToFrames::convert(clip, framesDir()), 30);
    // The frames written under the pool's ordinary limit are the standard for the runs below.
    const std::map<QString, QByteArray> expected = filesIn(framesDir());
    ASSERT_EQ(expected.size(), 30u);

    struct Case
    {
        int threads;
        bool fromAPoolTask; // the conversion itself runs on the pool's only thread
    };
    for (const Case c : {Case{1, false}, Case{1, true}, Case{2, true}}) {
        // The limit lives for one pass of the loop, and that pass waits for its conversion before
        // leaving the scope.
        const PoolLimit limit(c.threads);
        // The flag prints as 0 or 1, so the cases write to run10, run11 and run21, and none can
        // pass on files left by another.
        const QString dir =
            m_out.filePath(QStringLiteral("run%1%2/frames").arg(c.threads).arg(c.fromAPoolTask));
        int written = -1;
        if (c.fromAPoolTask) {
            QSemaphore done;
            // Here the conversion occupies a thread of the pool itself. With a limit of one,
            // waiting for helper tasks that need a free thread would never end, so it has to make
            // progress without them.
            WorkerPool::shared().start([&] {
                try {
                    written = VideoToFrames::convert(clip, dir);
                } catch (...) {
                    // Catching everything keeps the exception inside the pool's thread and makes
                    // sure that done is released; otherwise the test would wait for ever. A result
                    // of -2 means that the conversion threw, -1 that it set no result.
                    written = -2;
                }
                done.release();
            });
            // The task uses written, clip, dir and done by reference, so this scope must not end
            // before it has finished with them. The wait also makes its result visible to this
            // thread.
            done.acquire();
        } else {
            written = VideoToFrames::convert(clip, dir);
        }
        EXPECT_EQ(written, 30) << c.threads << " " << c.fromAPoolTask;
        EXPECT_EQ(filesIn(dir), expected) << c.threads << " " << c.fromAPoolTask;
    }
}

// Regular detail finer than the frames' pixels is reduced to its average, not to coarse stripes:
// FFmpeg's scaler widens its kernel with the reduction.
TEST_F(VideoToFramesTest, FineStripesAreReducedWithoutMoire)
{
    // Columns alternate between luma 16 and 235, black and white, and -qp 0 encodes them without
    // loss, so the full contrast reaches the scaler. An even mix of 0 and 255 is the 127.5
    // expected below.
    const QString stripes = s_clips->get(
        QStringLiteral("stripes.mp4"),
        lavfi(
            QStringLiteral("nullsrc=s=1920x1080:r=10,geq=lum='if(mod(X,2),235,16)':cb=128:cr=128"),
            {QStringLiteral("-t"), QStringLiteral("0.2")},
            {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-qp"),
             QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")}));
    ASSERT_FALSE(stripes.isEmpty());
    for (const int maxSide : {1200, 900, 480}) {
        const QImage frame = VideoToFrames::frameAt(stripes, 0, maxSide);
        ASSERT_EQ(frame.width(), maxSide);
        const FineDetail::Spread spread = FineDetail::middleRows(frame);
        EXPECT_NEAR(spread.mean, 127.5, 3) << maxSide;
        // The mean alone is not enough: coarse stripes would average out to the same grey, but
        // they would raise the deviation.
        EXPECT_LT(spread.deviation, 2) << maxSide;
    }
}
