#include "export/HeifLibrary.h"
#include "ChildTestRun.h"
#include "HeicFixture.h"
#include "export/HeifDecoder.h"
#include "export/ImageLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Set in the child process that runs without libheif: the path of a HEIC picture to try.
constexpr char childPictureVariable[] = "VELLACOR_TEST_HEIC_WITHOUT_LIBHEIF";

// A small picture of one grey.
QImage flatPicture()
{
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(qRgb(120, 120, 120));
    return picture;
}

} // namespace

TEST(HeifLibraryTest, OpensFromTheFoldersItSearchesAndEndsWithTheSystemsSearch)
{
    const QStringList folders = HeifLibrary::folders();
    ASSERT_FALSE(folders.isEmpty());
    EXPECT_TRUE(folders.last().isEmpty());
    EXPECT_NE(HeifLibrary::openFrom(folders), nullptr);
    EXPECT_NE(HeifLibrary::load(), nullptr);
}

TEST(HeifLibraryTest, FoldersWithoutAUsableLibraryGiveNothing)
{
    QTemporaryDir empty;
    QTemporaryDir damaged;
    ASSERT_TRUE(empty.isValid() && damaged.isValid());
    // Files with the library's names that are no library at all.
    for (const char *name : {"libheif.so.1", "libheif.1.dylib"}) {
        QFile file(damaged.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    EXPECT_EQ(HeifLibrary::openFrom({}), nullptr);
    EXPECT_EQ(HeifLibrary::openFrom({empty.path()}), nullptr);
    EXPECT_EQ(HeifLibrary::openFrom({damaged.path(), empty.filePath(QStringLiteral("gone"))}),
              nullptr);
}

#if defined(Q_OS_LINUX) && defined(VELLACOR_NO_HEIF_SHIM)
// This test program again, with libheif refused: a HEIC picture then reads as nothing, without a
// crash, and other pictures as before.
TEST(HeifLibraryTest, WithoutTheLibraryHeicPicturesAreNotRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("photo.heic"));
    if (!writeHeic(flatPicture(), 1, picture)) {
        GTEST_SKIP() << "libheif has no HEVC encoder here to make a fixture";
    }
    ASSERT_FALSE(HeifDecoder::decode(picture, true, Exporter::maxDecodedBytes).isNull());
    expectChildTestPasses(QStringLiteral("HeifLibraryChild.*"),
                          QStringLiteral(VELLACOR_NO_HEIF_SHIM), childPictureVariable, picture);
}
#endif

// The child's half of the test above; skipped when run on its own.
TEST(HeifLibraryChild, ReadsNothingWithoutTheLibrary)
{
    const QString picture = qEnvironmentVariable(childPictureVariable);
    if (picture.isEmpty()) {
        GTEST_SKIP() << "run by WithoutTheLibraryHeicPicturesAreNotRead";
    }
    EXPECT_EQ(HeifLibrary::load(), nullptr);
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(HeifDecoder::isHeif(picture));
    EXPECT_FALSE(HeifDecoder::isHeif(QByteArrayView(bytes)));
    for (const bool applyTransforms : {true, false}) {
        EXPECT_TRUE(
            HeifDecoder::decode(picture, applyTransforms, Exporter::maxDecodedBytes).isNull());
        EXPECT_TRUE(
            HeifDecoder::decode(QByteArrayView(bytes), applyTransforms, Exporter::maxDecodedBytes)
                .isNull());
    }
    EXPECT_TRUE(Exporter::decodePicture(bytes).isNull());
    EXPECT_TRUE(Exporter::loadCGImage(picture).isNull());
    EXPECT_TRUE(Exporter::loadCGImageCovering(picture, [](const QSize &) {
                    return true;
                }).picture.isNull());

    // Qt's own readers are untouched.
    QImage plain(8, 4, QImage::Format_RGB32);
    plain.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && plain.save(&buffer, "PNG"));
    EXPECT_EQ(Exporter::decodePicture(png).size(), plain.size());
}
