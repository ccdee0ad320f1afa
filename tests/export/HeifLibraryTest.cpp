#include "export/HeifLibrary.h"
#include "ChildTestRun.h"
#include "export/HeifDecoder.h"
#include "export/ImageLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Set in the child process that runs without libheif: the path of a HEIC picture to try.
constexpr char childPictureVariable[] = "VELLACOR_TEST_HEIC_WITHOUT_LIBHEIF";

// A small HEIC picture of one colour written by the libheif the tests link, or false when it has
// no HEVC encoder here.
bool writeHeic(const QString &path)
{
    heif_init(nullptr);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_image *image = nullptr;
    heif_image_create(32, 16, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 32, 16, 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    std::memset(plane, 120, size_t(stride) * 16);
    const bool written =
        heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
            heif_error_Ok &&
        heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
            heif_error_Ok;
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return written;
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
    if (!writeHeic(picture)) {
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
