/*
 * Checks which data the decoder recognises as HEIF, which of it becomes a picture, and what
 * happens to the colours of tagged files. Fixtures are made on the spot by libheif: one flat
 * colour, optionally with a colour profile attached before encoding or with the brands patched
 * afterwards. The colour test also decodes each fixture through libheif directly and builds its
 * expected picture from those raw pixels. Where libheif lacks an encoder the fixtures need, the
 * tests skip instead of failing.
 */
#include "export/HeifDecoder.h"
#include "export/ImageLoader.h"

#include <QByteArray>
#include <QColor>
#include <QColorSpace>
#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

namespace {

constexpr int pictureWidth = 24;
constexpr int pictureHeight = 16;

// The write callback for heif_writer. userdata is the QByteArray passed to heif_context_write, and
// data is appended, so several calls would still give one continuous file.
heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
}

struct Rgb
{
    uint8_t red, green, blue;
};

// A small picture of one colour (grey-blue unless told), coded with compression as libheif writes
// it (brands and all) with what tag attaches to the picture first, or nothing when libheif has no
// encoder for it here.
std::optional<QByteArray> encoded(heif_compression_format compression,
                                  const std::function<void(heif_image *)> &tag = {},
                                  Rgb colour = {60, 120, 180})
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
    // Pixels are addressed through the stride libheif reports, which may be larger than the 24 × 4
    // = 96 bytes a row needs.
    uint8_t *pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < pictureHeight; ++y) {
        for (int x = 0; x < pictureWidth; ++x) {
            // Alpha is always 255, so premultiplying a decoded picture later leaves its colour
            // values unchanged and exact comparisons stay possible.
            const uint8_t rgba[4] = {colour.red, colour.green, colour.blue, 255};
            std::memcpy(pixels + y * stride + x * 4, rgba, 4);
        }
    }
    // An empty std::function tests false; calling it would throw.
    if (tag) {
        tag(image);
    }
    // The nclx setting below follows tag: a tagged picture may have its box written, while an
    // untagged one gets none, so that it really carries no profile.
    heif_encoding_options *options = heif_encoding_options_alloc();
    // Left to itself libheif writes no "nclx" box, not even the one the picture carries.
    options->macOS_compatibility_workaround_no_nclx_profile = tag ? 0 : 1;
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    QByteArray bytes;
    // The 1 is the version of libheif's writer interface, followed by the callback.
    heif_writer writer{1, appendTo};
    // The chain stops at the first step that fails. Its result is only looked at after everything
    // has been released, and any failure becomes nullopt.
    const bool written =
        heif_context_get_encoder_for_format(context, compression, &encoder).code == heif_error_Ok &&
        heif_encoder_set_lossy_quality(encoder, 90).code == heif_error_Ok &&
        heif_context_encode_image(context, image, encoder, options, nullptr).code ==
            heif_error_Ok &&
        heif_context_write(context, &writer, &bytes).code == heif_error_Ok;
    // Still null when no encoder could be obtained, the first step of the chain above.
    if (encoder) {
        heif_encoder_release(encoder);
    }
    heif_context_free(context);
    heif_encoding_options_free(options);
    heif_image_release(image);
    return written ? std::optional(bytes) : std::nullopt;
}

// The same file with other brands in its "ftyp" box: a main brand and as many compatible ones
// as it had. The box keeps its length, so every offset in the file still holds.
QByteArray rebranded(QByteArray bytes, const char *main, const QList<const char *> &compatible)
{
    // A box starts with its size as a big-endian 32-bit number, so the last of the four bytes is
    // enough for a size below 256. Three compatible brands give 16 + 4 × 3 = 28, or 0x1c.
    const qsizetype ftypSize = qsizetype(quint8(bytes[3])); // a small box
    // The fixed 16 bytes are the size, the type, the main brand and the minor version, four bytes
    // each. A list with another number of brands than the box holds fails the test here.
    EXPECT_EQ(ftypSize, 16 + 4 * compatible.size());
    bytes.replace(8, 4, main, 4);
    // The expectation above does not stop the function, so the second condition keeps a list that
    // is too long from overwriting what follows the box.
    for (qsizetype i = 0; i < compatible.size() && 16 + 4 * i + 4 <= ftypSize; ++i) {
        bytes.replace(16 + 4 * i, 4, compatible[i], 4); // after the minor version
    }
    return bytes;
}

// The primary picture's pixels exactly as libheif decodes them, with no colour handling, and the
// kind of colour profile the file names for it.
struct Raw
{
    // Null when reading or decoding failed at any step, so check this before relying on profile.
    QImage pixels;
    heif_color_profile_type profile = heif_color_profile_type_not_present;
};

// Opens the file from memory, takes its primary picture and decodes it to RGBA. A failure at any
// step leaves the result as it was constructed, and whatever was obtained by then is still
// released.
Raw rawPixels(const QByteArray &bytes)
{
    Raw result;
    heif_context *context = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    if (heif_context_read_from_memory(context, bytes.constData(), size_t(bytes.size()), nullptr)
                .code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok &&
        heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                          nullptr)
                .code == heif_error_Ok) {
        result.profile = heif_image_handle_get_color_profile_type(handle);
        int stride = 0;
        const uint8_t *pixels =
            heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
        // This QImage only wraps libheif's buffer. The copy has to be made before
        // heif_image_release below frees that buffer, or the result would point at freed memory.
        result.pixels = QImage(pixels, heif_image_get_width(image, heif_channel_interleaved),
                               heif_image_get_height(image, heif_channel_interleaved), stride,
                               QImage::Format_RGBA8888)
                            .copy();
    }
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
    return result;
}

// The largest difference of any channel of any pixel, or -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    // Comparing rows of different sizes would read past the smaller picture. Callers must allow
    // for -1, which a plain upper limit would accept.
    if (a.size() != b.size()) {
        return -1;
    }
    // Bringing both to RGBA8888 gives four bytes per pixel in the same order, so the rows can be
    // compared byte by byte, alpha included.
    const QImage first = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage second = b.convertToFormat(QImage::Format_RGBA8888);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        const uchar *p = first.constScanLine(y);
        const uchar *q = second.constScanLine(y);
        for (int i = 0; i < first.width() * 4; ++i) {
            largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
        }
    }
    return largest;
}

// The lambda captures the profile by value, since the tables of cases pass temporaries that are
// gone by the time the tag is applied.
std::function<void(heif_image *)> iccTag(const QByteArray &profile)
{
    return [profile](heif_image *image) {
        heif_image_set_raw_color_profile(image, "prof", profile.constData(),
                                         size_t(profile.size()));
    };
}

// Sets the primaries and the transfer curve only; the other fields keep what
// heif_nclx_color_profile_alloc gives them. The image keeps its own copy, so the profile can be
// freed straight away.
std::function<void(heif_image *)> nclxTag(heif_color_primaries primaries,
                                          heif_transfer_characteristics transfer)
{
    return [primaries, transfer](heif_image *image) {
        heif_color_profile_nclx *nclx = heif_nclx_color_profile_alloc();
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(primaries));
        heif_nclx_color_profile_set_transfer_characteristics(nclx, uint16_t(transfer));
        heif_image_set_nclx_color_profile(image, nclx);
        heif_nclx_color_profile_free(nclx);
    };
}

} // namespace

// Sends each case through both forms of isHeif, through decode with and without transforms, and
// through the loader. A picture is expected only when the brands name HEIF and the coding is HEVC:
// AV1 data claiming heic is recognised but not decoded, and HEVC data that also names avif is
// turned down by its brands.
TEST(HeifDecoder, DecodesHevcPicturesOnlyWhateverTheBrandsClaim)
{
    const std::optional<QByteArray> heic = encoded(heif_compression_HEVC);
    const std::optional<QByteArray> avif = encoded(heif_compression_AV1);
    if (!heic || !avif) {
        GTEST_SKIP() << "libheif cannot write both HEVC and AV1 here to make the fixtures";
    }
    // rebranded relies on this size: 0x1c is 28 bytes, which leaves room for (28 - 16) / 4 = 3
    // compatible brands, the number each list below has.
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
        // What the brands alone suggest. Both forms of isHeif must give this answer, whatever the
        // coding.
        bool namedHeif;
        // Whether decode and the loader give a picture.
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
        // Every case gets the same suffix, AVIF included, so the name cannot be what tells them
        // apart.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".heic"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        // Closing flushes the buffered bytes, so the readers below see the whole file.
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
        // A missing picture has already been reported above; looking at its pixels would only add
        // noise.
        if (c.decodes && !loaded.isNull()) {
            EXPECT_EQ(loaded.size(), QSize(pictureWidth, pictureHeight)) << c.name;
            // The fixture is 60, 120, 180 throughout. Lossy coding may shift the values a little,
            // hence the tolerance of 12.
            const QColor centre = loaded.pixelColor(pictureWidth / 2, pictureHeight / 2);
            EXPECT_NEAR(centre.blue(), 180, 12) << c.name;
            EXPECT_NEAR(centre.red(), 60, 12) << c.name;
        }
    }
}

// Each fixture is decoded twice, by libheif directly and by the decoder under test. Without a
// conversion the two must match exactly; with one, the result must come close to what Qt makes of
// the raw pixels when they are labelled with the expected colour space.
TEST(HeifDecoder, TurnsTaggedColoursIntoSrgbAndLeavesOthersAsDecoded)
{
    // A trial encoding, made only to learn whether the fixtures can be produced at all.
    if (!encoded(heif_compression_HEVC)) {
        GTEST_SKIP() << "libheif cannot write HEVC here to make the fixtures";
    }
    const QColorSpace displayP3(QColorSpace::DisplayP3);
    struct Case
    {
        const char *name;
        std::function<void(heif_image *)> tag;
        heif_color_profile_type profile; // as the fixture carries it
        QColorSpace convertedFrom;       // invalid: the pixels stay exactly as decoded
    };
    // Display P3 primaries are expected to be treated as Display P3 with the BT.709 curve as well
    // as with the sRGB one. BT.2020, PQ and an unreadable profile are expected to leave the pixels
    // alone, just as sRGB does.
    const Case cases[] = {
        {"untagged", {}, heif_color_profile_type_not_present, {}},
        {"Display P3 ICC profile", iccTag(displayP3.iccProfile()), heif_color_profile_type_prof,
         displayP3},
        {"Display P3 nclx",
         nclxTag(heif_color_primaries_SMPTE_EG_432_1, heif_transfer_characteristic_IEC_61966_2_1),
         heif_color_profile_type_nclx, displayP3},
        {"Display P3 nclx with the BT.709 curve",
         nclxTag(heif_color_primaries_SMPTE_EG_432_1, heif_transfer_characteristic_ITU_R_BT_709_5),
         heif_color_profile_type_nclx, displayP3},
        {"sRGB ICC profile",
         iccTag(QColorSpace(QColorSpace::SRgb).iccProfile()),
         heif_color_profile_type_prof,
         {}},
        {"sRGB nclx",
         nclxTag(heif_color_primaries_ITU_R_BT_709_5, heif_transfer_characteristic_IEC_61966_2_1),
         heif_color_profile_type_nclx,
         {}},
        {"unreadable ICC profile", iccTag(QByteArray(200, 'x')), heif_color_profile_type_prof, {}},
        {"BT.2020 nclx",
         nclxTag(heif_color_primaries_ITU_R_BT_2020_2_and_2100_0,
                 heif_transfer_characteristic_ITU_R_BT_709_5),
         heif_color_profile_type_nclx,
         {}},
        {"PQ nclx",
         nclxTag(heif_color_primaries_SMPTE_EG_432_1,
                 heif_transfer_characteristic_ITU_R_BT_2100_0_PQ),
         heif_color_profile_type_nclx,
         {}},
    };
    for (const Case &c : cases) {
        // A saturated red, inside the sRGB gamut once converted from Display P3.
        const std::optional<QByteArray> bytes =
            encoded(heif_compression_HEVC, c.tag, {200, 60, 50});
        ASSERT_TRUE(bytes) << c.name;
        const Raw file = rawPixels(*bytes);
        const QImage &raw = file.pixels;
        ASSERT_FALSE(raw.isNull()) << c.name;
        // Proves that the tag really reached the file. Without this, a profile lost in encoding
        // would make the unconverted cases pass while testing nothing.
        ASSERT_EQ(file.profile, c.profile) << c.name;
        const QImage decoded =
            HeifDecoder::decode(QByteArrayView(*bytes), true, Exporter::maxDecodedBytes);
        ASSERT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied) << c.name;
        // The loader's path for pictures in memory must give the same result, pixel for pixel, as
        // calling the decoder directly.
        EXPECT_EQ(Exporter::decodePicture(*bytes), decoded) << c.name;
        if (!c.convertedFrom.isValid()) {
            EXPECT_EQ(largestDifference(decoded, raw), 0) << c.name;
            continue;
        }
        QImage expected = raw;
        // setColorSpace only labels the pixels, and convertToColorSpace then changes their values.
        // The conversion needs the label first to know where it starts from.
        expected.setColorSpace(c.convertedFrom);
        expected.convertToColorSpace(QColorSpace::SRgb);
        EXPECT_GT(largestDifference(expected, raw), 8) << c.name; // the fixture tells them apart
        // Two steps per channel are allowed for rounding. The lower limit in the next check
        // catches the -1 of differing sizes.
        const int difference = largestDifference(decoded, expected);
        EXPECT_TRUE(difference >= 0 && difference <= 2) << c.name << ": " << difference;
    }
}
