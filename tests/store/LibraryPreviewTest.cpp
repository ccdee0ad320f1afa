/*
 * Checks which frame LibraryPreview::libraryPreviewImage picks for a folder of frames, a still
 * picture, a GIF and a video, and that input it cannot use gives a null image. The inputs are flat
 * colours, one per file or per stretch of frames, so the dominant channel at the centre of the
 * result tells which source was chosen. The GIF and video cases build their input with the ffmpeg
 * command, which must be on the path or they stop at the ASSERT around it.
 */
#include "store/LibraryPreview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LibraryPreviewTest : public ::testing::Test
{
protected:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Creates the parent folders first, because QImage::save does not. A failed ASSERT here
    // returns only from this helper, and the calling test runs on.
    void writePicture(const QString &name, QColor color, const char *format) const
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(color);
        QDir().mkpath(QFileInfo(file(name)).absolutePath());
        ASSERT_TRUE(picture.save(file(name), format));
    }

    // Runs the ffmpeg command quietly; true when it succeeded.
    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("ffmpeg"),
                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        // waitForFinished is also false when the program could not start or is still running after
        // 60 seconds.
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
};

// The colour channel that dominates the picture's centre.
char dominant(const QImage &picture)
{
    // The factor of two leaves room for lossy JPEG and video colour: 250, 10, 5 is 'r', as 250
    // exceeds both 20 and 10. Grey or black gives '?'.
    const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    if (c.red() > 2 * c.green() && c.red() > 2 * c.blue()) {
        return 'r';
    }
    if (c.green() > 2 * c.red() && c.green() > 2 * c.blue()) {
        return 'g';
    }
    if (c.blue() > 2 * c.red() && c.blue() > 2 * c.green()) {
        return 'b';
    }
    return '?';
}

} // namespace

TEST_F(LibraryPreviewTest, FolderShowsTheFirstFrameInCodePointOrder)
{
    // Red f0002.jpg must win. The blue files are decoys: F0001.jpg and cover.jpg come first in
    // code point order but do not count as frames, f0000.png has the wrong extension, and
    // f0001.jpg.d is a folder.
    writePicture("frames/f0010.jpg", Qt::green, "JPG");
    writePicture("frames/f0002.jpg", Qt::red, "JPG");
    writePicture("frames/cover.jpg", Qt::blue, "JPG");
    writePicture("frames/F0001.jpg", Qt::blue, "JPG");
    writePicture("frames/f0000.png", Qt::blue, "PNG");
    QDir().mkpath(file("frames/f0001.jpg.d"));
    EXPECT_EQ(dominant(LibraryPreview::libraryPreviewImage(file("frames"))), 'r');

    // The extension is compared without case.
    writePicture("frames/f0001.JPG", Qt::green, "JPG");
    EXPECT_EQ(dominant(LibraryPreview::libraryPreviewImage(file("frames"))), 'g');
}

TEST_F(LibraryPreviewTest, FolderWithoutJpegFramesGivesNothing)
{
    writePicture("pngs/f0001.png", Qt::red, "PNG");
    writePicture("pngs/f0002.png", Qt::red, "PNG");
    EXPECT_TRUE(LibraryPreview::libraryPreviewImage(file("pngs")).isNull());
    QDir().mkpath(file("empty"));
    EXPECT_TRUE(LibraryPreview::libraryPreviewImage(file("empty")).isNull());
}

TEST_F(LibraryPreviewTest, PicturesAreDecodedAndGifsGiveTheirFirstFrame)
{
    writePicture("still.png", Qt::blue, "PNG");
    EXPECT_EQ(dominant(LibraryPreview::libraryPreviewImage(file("still.png"))), 'b');

    // At 10 frames a second, 0.2 seconds give two red frames, followed by two blue ones.
    ASSERT_TRUE(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x24:r=10:d=0.2", "-f", "lavfi", "-i",
                        "color=c=blue:s=32x24:r=10:d=0.2", "-filter_complex",
                        "[0][1]concat=n=2:v=1", file("anim.gif")}));
    EXPECT_EQ(dominant(LibraryPreview::libraryPreviewImage(file("anim.gif"))), 'r');

    EXPECT_TRUE(LibraryPreview::libraryPreviewImage(file("missing.png")).isNull());
}

TEST_F(LibraryPreviewTest, VideosGiveTheirFirstFrameWithinTheBound)
{
    ASSERT_TRUE(
        ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=1600x400:r=10:d=0.5", "-f", "lavfi", "-i",
                "color=c=blue:s=1600x400:r=10:d=0.5", "-filter_complex", "[0][1]concat=n=2:v=1",
                "-c:v", "mpeg4", "-pix_fmt", "yuv420p", file("clip.mp4")}));
    const QImage frame = LibraryPreview::libraryPreviewImage(file("clip.mp4"));
    ASSERT_FALSE(frame.isNull());
    // Scaled by 0.75 on both sides, 1600x400 becomes 1200x300, so the aspect ratio holds.
    EXPECT_EQ(frame.size(), QSize(1200, 300));
    EXPECT_EQ(dominant(frame), 'r');

    // The extension decides, whatever its case; a damaged video gives nothing.
    ASSERT_TRUE(QFile::copy(file("clip.mp4"), file("clip.MOV")));
    EXPECT_FALSE(LibraryPreview::libraryPreviewImage(file("clip.MOV")).isNull());
    QFile broken(file("broken.m4v"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a video");
    broken.close();
    EXPECT_TRUE(LibraryPreview::libraryPreviewImage(file("broken.m4v")).isNull());
}
