#include "ChildTestRun.h"
#include "FfmpegClips.h"

#include "media/FfmpegLibrary.h"
#include "media/VideoDecoder.h"
#include "media/VideoToFrames.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Set in the child process that runs without the libraries: the path of a clip to try.
constexpr char childClipVariable[] = "VELLACOR_TEST_CLIP_WITHOUT_FFMPEG";

} // namespace

TEST(FfmpegLibraryTest, OpensFromTheFoldersItSearchesAndEndsWithTheSystemsSearch)
{
    const QStringList folders = FfmpegLibrary::folders();
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_TRUE(folders.last().isEmpty());
    EXPECT_NE(FfmpegLibrary::openFrom(folders), nullptr);
    EXPECT_NE(FfmpegLibrary::load(), nullptr);
}

TEST(FfmpegLibraryTest, FoldersWithoutUsableLibrariesGiveNothing)
{
    QTemporaryDir empty;
    QTemporaryDir damaged;
    ASSERT_TRUE(empty.isValid() && damaged.isValid());
    // Files with the libraries' names that are no libraries at all.
    for (const char *name : {"libavutil.so.57", "libswscale.so.6", "libavcodec.so.59",
                             "libavformat.so.59", "libavfilter.so.8", "libavutil.57.dylib"}) {
        QFile file(damaged.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    EXPECT_EQ(FfmpegLibrary::openFrom({}), nullptr);
    EXPECT_EQ(FfmpegLibrary::openFrom({empty.path()}), nullptr);
    EXPECT_EQ(FfmpegLibrary::openFrom({damaged.path(), empty.filePath(QStringLiteral("gone"))}),
              nullptr);
}

#if defined(Q_OS_LINUX) && defined(VELLACOR_NO_FFMPEG_SHIM)
// This test program again, with every FFmpeg library refused: reading a video then gives
// nothing and the conversion reports the unreadable video, without a crash.
TEST(FfmpegLibraryTest, WithoutTheLibrariesVideosGiveNothing)
{
    FfmpegClips clips;
    const QString clip =
        clips.get(QStringLiteral("plain.mp4"), lavfi(QStringLiteral("testsrc=size=64x48:rate=10"),
                                                     {QStringLiteral("-t"), QStringLiteral("1")}));
    ASSERT_FALSE(clip.isEmpty());
    expectChildTestPasses(QStringLiteral("FfmpegLibraryChild.*"),
                          QStringLiteral(VELLACOR_NO_FFMPEG_SHIM), childClipVariable, clip);
}
#endif

// The child's half of the test above; skipped when run on its own.
TEST(FfmpegLibraryChild, ReadsNothingWithoutTheLibraries)
{
    const QString clip = qEnvironmentVariable(childClipVariable);
    if (clip.isEmpty()) {
        GTEST_SKIP() << "run by WithoutTheLibrariesVideosGiveNothing";
    }
    EXPECT_EQ(FfmpegLibrary::load(), nullptr);
    EXPECT_EQ(VideoDecoder::open(clip), nullptr);
    DecodedFrame frame;
    EXPECT_FALSE(frame.isValid());
    frame.clear();
    EXPECT_TRUE(VideoToFrames::frameAt(clip, 0, 100).isNull());
    QTemporaryDir out;
    try {
        VideoToFrames::convert(clip, out.filePath(QStringLiteral("frames")));
        ADD_FAILURE() << "the conversion went through";
    } catch (const VideoToFramesError &error) {
        EXPECT_EQ(error.code(), VideoToFramesError::noDuration);
    }
}
