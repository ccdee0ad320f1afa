#include "export/HeifDecoder.h"
#include "export/ImageLoader.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace {

constexpr int pictureWidth = 24;
constexpr int pictureHeight = 16;

heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

// A small grey-blue picture coded with compression as libheif writes it (brands and all), or
// nothing when libheif has no encoder for it here.
std::optional<QByteArray> encoded(heif_compression_format compression)
{
    heif_init(nullptr);
    if (!heif_have_encoder_for_format(compression)) {
        return std::nullopt;
    }
    heif_image *image = nullptr;
    heif_image_create(pictureWidth, pictureHeight, heif_colorspace_RGB,
                      heif_chroma_interleaved_RGBA, &image);
    heif_image_add_plane(image, heif_channel_interleaved, pictureWidth, pictureHeight, 8);
    int stride = 0;
    uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            const uint8_t rgba[4] = {60, 120, 180, 255};
            std::memcpy(pixels + y * stride + x * 4, rgba, 4);
        }
    }
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    QByteArray bytes;
    heif_writer writer{1, appendTo};
    const bool written =
        heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 90).code == heif_error_Ok &&
        heif_context_encode_image(context, image, encoder, nullptr, nullptr).code ==
            heif_error_Ok &&
        heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
    if (encoder) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    heif_image_release(image);
    return written ? std::optional(bytes) : std::nullopt;
}

// The same file with other brands in its "ftyp" box: a main brand and as many compatible ones
// as it had. The box keeps its length, so every offset in the file still holds.
QByteArray rebranded(QByteArray bytes, const char *main, const QList<const char *> &compatible)
{
    const qsizetype ftypSize = qsizetype(quint8(bytes[3])); // a small box
    EXPECT_EQ(ftypSize, 16 + 4 * compatible.size());
    bytes.replace(8, 4, main, 4);
    for (qsizetype i = 0; i < compatible.size() && 16 + 4 * i + 4 <= ftypSize; ++i) {
        bytes.replace(16 + 4 * i, 4, compatible[i], 4); // after the minor version
    }
    return bytes;
}

} // namespace

TEST(HeifDecoder, DecodesHevcPicturesOnlyWhateverTheBrandsClaim)
{
    const std::optional<QByteArray> heic = encoded(heif_compression_HEVC);
    const std::optional<QByteArray> avif = encoded(heif_compression_AV1);
    if (!heic || !avif) {
        GTEST_SKIP() << "libheif cannot write both HEVC and AV1 here to make the fixtures";
    }
    ASSERT_TRUE(heic->startsWith(QByteArray("\0\0\0\x1c"
                                            "ftypheic",
                                            12)));
    ASSERT_TRUE(avif->startsWith(QByteArray("\0\0\0\x1c"
                                            "ftypavif",
                                            12)));
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool namedHeif;
        bool decodes;
    };
    const Case cases[] = {
        {"HEIC", *heic, true, true},
        // HEVC pictures under the generic main brand are HEIF all the same.
        {"HEIC under mif1", rebranded(*heic, "mif1", {"mif1", "heic", "miaf"}), true, true},
        {"HEIC naming heix", rebranded(*heic, "heix", {"mif1", "heix", "miaf"}), true, true},
        {"AVIF", *avif, false, false},
        {"AVIF under mif1", rebranded(*avif, "mif1", {"avif", "mif1", "miaf"}), false, false},
        // The brands lie: the picture is still coded with AV1.
        {"AVIF claiming heic", rebranded(*avif, "heic", {"mif1", "heic", "miaf"}), true, false},
        {"HEIC also naming avif", rebranded(*heic, "heic", {"mif1", "heic", "avif"}), false, false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".heic"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        EXPECT_EQ(HeifDecoder::isHeif(QByteArrayView(c.bytes)), c.namedHeif) << c.name;
        EXPECT_EQ(HeifDecoder::isHeif(path), c.namedHeif) << c.name;
        for (const bool applyTransforms : {true, false}) {
            const QImage decoded = HeifDecoder::decode(QByteArrayView(c.bytes), applyTransforms,
                                                       Exporter::maxDecodedBytes);
            EXPECT_EQ(!decoded.isNull(), c.decodes) << c.name;
        }
        const QImage loaded = Exporter::loadCGImage(path);
        EXPECT_EQ(!loaded.isNull(), c.decodes) << c.name;
        if (c.decodes && !loaded.isNull()) {
            EXPECT_EQ(loaded.size(), QSize(pictureWidth, pictureHeight)) << c.name;
            const QColor centre = loaded.pixelColor(pictureWidth / 2, pictureHeight / 2);
            EXPECT_NEAR(centre.blue(), 180, 12) << c.name;
            EXPECT_NEAR(centre.red(), 60, 12) << c.name;
        }
    }
}
