#include "HeifDecoder.h"

#include "HeifLibrary.h"
#include "ImageLoader.h"
#include "platform/FileOps.h"

#include <QColorSpace>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

namespace HeifDecoder {
namespace Internal {

// Each releases what libheif gave through the library that gave it.
struct ContextDeleter
{
    const HeifLibrary *library;
    void operator()(heif_context *context) const { library->heif_context_free(context); }
};
struct HandleDeleter
{
    const HeifLibrary *library;
    void operator()(heif_image_handle *handle) const { library->heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    const HeifLibrary *library;
    void operator()(heif_image *image) const { library->heif_image_release(image); }
};
struct NclxDeleter
{
    const HeifLibrary *library;
    void operator()(heif_color_profile_nclx *nclx) const
    {
        library->heif_nclx_color_profile_free(nclx);
    }
};
struct OptionsDeleter
{
    const HeifLibrary *library;
    void operator()(heif_decoding_options *options) const
    {
        library->heif_decoding_options_free(options);
    }
};

// The longest side libheif may assemble. Its bound is on each side alone, so this is the side
// of a square picture of maxDecodedBytes; wider pictures are refused even when they are lower.
constexpr int maxSide = 16384;
static_assert(qint64(maxSide) * maxSide * 4 <= Exporter::maxDecodedBytes);

// width × height × 4 ≤ maxBytes, without overflow for any sizes.

bool withinBound(qint64 width, qint64 height, qint64 maxBytes)
{
    return width > 0 && height > 0 && maxBytes >= 4 && width <= maxBytes / 4 / height;
}

// The "ftyp" box comes first; a file whose box is longer than this is not taken for HEIF.
constexpr qsizetype brandsHeadBytes = 4096;

bool isOneOf(QByteArrayView fourcc, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [fourcc](const char *name) { return fourcc == QByteArrayView(name, 4); });
}

// Brands of files whose pictures are coded with HEVC, and of AV1 files (AVIF), which share the
// container and often its generic brand "mif1" too.
constexpr std::initializer_list<const char *> hevcBrands = {"heic", "heix", "hevc",
                                                            "hevx", "heim", "heis"};
constexpr std::initializer_list<const char *> av1Brands = {"avif", "avis"};

// The main brand and the compatible ones, or nothing when the "ftyp" box cannot be read.
std::optional<QList<QByteArray>> brands(const HeifLibrary &heif, QByteArrayView head)
{
    const auto *data = reinterpret_cast<const uint8_t *>(head.data());
    const int size = int(head.size());
    heif_brand2 *list = nullptr;
    int count = 0;
    if (heif.heif_list_compatible_brands(data, size, &list, &count).code != heif_error_Ok) {
        return std::nullopt;
    }
    QList<QByteArray> result;
    QByteArray fourcc(4, '\0');
    heif.heif_brand_to_fourcc(heif.heif_read_main_brand(data, size), fourcc.data());
    result.append(fourcc);
    for (int i = 0; i < count; ++i) {
        heif.heif_brand_to_fourcc(list[i], fourcc.data());
        result.append(fourcc);
    }
    heif.heif_free_list_of_compatible_brands(list);
    return result;
}

// One box of an ISO base media file: its four-character type and its contents.
struct Box
{
    QByteArrayView type;
    QByteArrayView body;
};

// The box at the start of data, which then starts after it; nothing when it does not fit.
std::optional<Box> takeBox(QByteArrayView &data)
{
    if (data.size() < 8) {
        return std::nullopt;
    }
    quint64 size = qFromBigEndian<quint32>(data.data());
    qsizetype headerSize = 8;
    if (size == 1) {
        if (data.size() < 16) {
            return std::nullopt;
        }
        size = qFromBigEndian<quint64>(data.data() + 8);
        headerSize = 16;
    } else if (size == 0) {
        size = quint64(data.size()); // up to the end of the file
    }
    if (size < quint64(headerSize) || size > quint64(data.size())) {
        return std::nullopt;
    }
    const Box box{data.sliced(4, 4), data.sliced(headerSize, qsizetype(size) - headerSize)};
    data = data.sliced(qsizetype(size));
    return box;
}

// The body of the first box of the given type among the boxes laid out in data.
std::optional<QByteArrayView> findBox(QByteArrayView data, const char *type)
{
    while (const std::optional<Box> box = takeBox(data)) {
        if (box->type == QByteArrayView(type, 4)) {
            return box->body;
        }
    }
    return std::nullopt;
}

// A number of 2 or 4 bytes (big-endian) at offset, or nothing beyond the end.
std::optional<quint32> readNumber(QByteArrayView data, qsizetype offset, bool wide)
{
    if (offset < 0 || offset + (wide ? 4 : 2) > data.size()) {
        return std::nullopt;
    }
    return wide ? qFromBigEndian<quint32>(data.data() + offset)
                : quint32(qFromBigEndian<quint16>(data.data() + offset));
}

// True when the primary item of the file's "meta" box is an HEVC picture, or a picture derived
// from others (a grid, an overlay, a rotated copy) in a file that holds no pictures coded with
// anything but HEVC. The brands alone do not tell: any file can claim "heic".
bool primaryIsHevc(QByteArrayView file)
{
    const std::optional<QByteArrayView> meta = findBox(file, "meta");
    if (!meta || meta->size() < 4) {
        return false;
    }
    const QByteArrayView children = meta->sliced(4); // after version and flags
    const std::optional<QByteArrayView> pitm = findBox(children, "pitm");
    const std::optional<QByteArrayView> iinf = findBox(children, "iinf");
    if (!pitm || pitm->isEmpty() || !iinf || iinf->isEmpty()) {
        return false;
    }
    const std::optional<quint32> primary = readNumber(*pitm, 4, pitm->at(0) != 0);
    const bool wideCount = iinf->at(0) != 0;
    if (!primary || !readNumber(*iinf, 4, wideCount)) {
        return false;
    }
    QByteArrayView entries = iinf->sliced(wideCount ? 8 : 6);
    QByteArrayView primaryType;
    bool otherCodec = false;
    while (const std::optional<Box> entry = takeBox(entries)) {
        const QByteArrayView infe = entry->body;
        // Versions before 2 name no item type.
        if (entry->type != QByteArrayView("infe", 4) || infe.isEmpty() || infe.at(0) < 2) {
            continue;
        }
        const bool wideId = infe.at(0) != 2;
        const qsizetype typeOffset = wideId ? 10 : 8;
        const std::optional<quint32> id = readNumber(infe, 4, wideId);
        if (!id || typeOffset + 4 > infe.size()) {
            continue;
        }
        const QByteArrayView type = infe.sliced(typeOffset, 4);
        if (*id == *primary) {
            primaryType = type;
        }
        otherCodec =
            otherCodec || isOneOf(type, {"av01", "avc1", "jpeg", "j2k1", "vvc1", "evc1", "unci"});
    }
    return primaryType == QByteArrayView("hvc1", 4) ||
           (isOneOf(primaryType, {"grid", "iovl", "iden"}) && !otherCodec);
}

// The colour space an "nclx" description names, where Qt has its primaries and its curve. The
// BT.709 curve (shared by BT.601 and BT.2020), which Qt lacks, is taken for the sRGB curve it
// stands close to, as picture viewers take it. Any other primaries (BT.2020 among them) and the
// curves of HDR pictures give an invalid colour space: the pixels are used as they are.
QColorSpace nclxSpace(const heif_color_profile_nclx &nclx)
{
    QColorSpace::Primaries primaries = QColorSpace::Primaries::Custom;
    switch (nclx.color_primaries) {
    case heif_color_primaries_ITU_R_BT_709_5:
    case heif_color_primaries_unspecified:
        primaries = QColorSpace::Primaries::SRgb;
        break;
    case heif_color_primaries_SMPTE_EG_432_1:
        primaries = QColorSpace::Primaries::DciP3D65;
        break;
    default:
        return QColorSpace();
    }
    switch (nclx.transfer_characteristics) {
    case heif_transfer_characteristic_IEC_61966_2_1:
    case heif_transfer_characteristic_unspecified:
    case heif_transfer_characteristic_ITU_R_BT_709_5:
    case heif_transfer_characteristic_ITU_R_BT_601_6:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_10bit:
    case heif_transfer_characteristic_ITU_R_BT_2020_2_12bit:
        return QColorSpace(primaries, QColorSpace::TransferFunction::SRgb);
    case heif_transfer_characteristic_linear:
        return QColorSpace(primaries, QColorSpace::TransferFunction::Linear);
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_M:
        return QColorSpace(primaries, QColorSpace::TransferFunction::Gamma, 2.2f);
    case heif_transfer_characteristic_ITU_R_BT_470_6_System_B_G:
        return QColorSpace(primaries, QColorSpace::TransferFunction::Gamma, 2.8f);
    default:
        return QColorSpace();
    }
}

// The colour space the picture's profile names: an ICC profile, or an "nclx" description of
// primaries and curve. Invalid when there is none or Qt cannot read it.
QColorSpace profileSpace(const HeifLibrary &heif, const heif_image_handle *handle)
{
    switch (heif.heif_image_handle_get_color_profile_type(handle)) {
    case heif_color_profile_type_prof:
    case heif_color_profile_type_rICC: {
        const size_t size = heif.heif_image_handle_get_raw_color_profile_size(handle);
        if (size == 0 || size > size_t(std::numeric_limits<int>::max())) {
            return QColorSpace();
        }
        QByteArray icc(qsizetype(size), Qt::Uninitialized);
        if (heif.heif_image_handle_get_raw_color_profile(handle, icc.data()).code !=
            heif_error_Ok) {
            return QColorSpace();
        }
        return QColorSpace::fromIccProfile(icc);
    }
    case heif_color_profile_type_nclx: {
        heif_color_profile_nclx *rawNclx = nullptr;
        if (heif.heif_image_handle_get_nclx_color_profile(handle, &rawNclx).code != heif_error_Ok) {
            return QColorSpace();
        }
        const std::unique_ptr<heif_color_profile_nclx, NclxDeleter> nclx(rawNclx,
                                                                         NclxDeleter{&heif});
        return nclx ? nclxSpace(*nclx) : QColorSpace();
    }
    default:
        return QColorSpace();
    }
}

} // namespace Internal

bool isHeif(QByteArrayView bytes)
{
    using namespace Internal;
    const QByteArrayView head = bytes.first(std::min(bytes.size(), brandsHeadBytes));
    // Every HEIF file starts with its "ftyp" box: other pictures are told apart without opening
    // libheif, which is opened for the first picture that may be one.
    if (head.size() < 12 || head.sliced(4, 4) != QByteArrayView("ftyp", 4)) {
        return false;
    }
    const HeifLibrary *heif = HeifLibrary::load();
    if (!heif) {
        return false;
    }
    const auto *data = reinterpret_cast<const uint8_t *>(head.data());
    const heif_filetype_result filetype = heif->heif_check_filetype(data, int(head.size()));
    // A file whose main brand is the generic "mif1" is only "maybe" HEIF to libheif.
    if (filetype != heif_filetype_yes_supported && filetype != heif_filetype_maybe) {
        return false;
    }
    const QByteArrayView mime(heif->heif_get_file_mime_type(data, int(head.size())));
    if (mime != "image/heic" && mime != "image/heif") {
        return false;
    }
    const std::optional<QList<QByteArray>> named = brands(*heif, head);
    if (!named) {
        return false;
    }
    const auto among = [&named](std::initializer_list<const char *> set) {
        return std::any_of(named->begin(), named->end(),
                           [set](const QByteArray &brand) { return isOneOf(brand, set); });
    };
    return among(hevcBrands) && !among(av1Brands);
}

bool isHeif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return isHeif(QByteArrayView(file.read(Internal::brandsHeadBytes)));
}

QImage decode(const QString &path, bool applyTransforms, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, Exporter::maxPictureFileBytes);
    return bytes ? decode(QByteArrayView(*bytes), applyTransforms, maxBytes) : QImage();
}

QImage decode(QByteArrayView bytes, bool applyTransforms, qint64 maxBytes)
{
    using namespace Internal;
    // Only HEVC pictures reach a decoder: the AV1 decoders libheif also carries are for no
    // input of ours, and lose memory on damaged files.
    if (!isHeif(bytes) || !primaryIsHevc(bytes)) {
        return QImage();
    }
    // isHeif() has opened the library.
    const HeifLibrary &heif = *HeifLibrary::load();

    std::unique_ptr<heif_context, ContextDeleter> context(heif.heif_context_alloc(),
                                                          ContextDeleter{&heif});
    if (!context) {
        return QImage();
    }
    // libheif's own bound applies to every image it assembles (grids and their tiles too), which
    // the primary image's declared size does not tell; without it a few hundred bytes can claim
    // gigabytes.
    heif.heif_context_set_maximum_image_size_limit(context.get(), Internal::maxSide);
    // The bytes outlive the context, so libheif reads them where they are.
    if (heif.heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                        size_t(bytes.size()), nullptr)
            .code != heif_error_Ok) {
        return QImage();
    }
    heif_image_handle *rawHandle = nullptr;
    if (heif.heif_context_get_primary_image_handle(context.get(), &rawHandle).code !=
        heif_error_Ok) {
        return QImage();
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle, HandleDeleter{&heif});

    // The coded size (before rotation and cropping) is what the decoder allocates first.
    if (!withinBound(heif.heif_image_handle_get_width(handle.get()),
                     heif.heif_image_handle_get_height(handle.get()), maxBytes) ||
        !withinBound(heif.heif_image_handle_get_ispe_width(handle.get()),
                     heif.heif_image_handle_get_ispe_height(handle.get()), maxBytes)) {
        return QImage();
    }

    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(
        heif.heif_decoding_options_alloc(), OptionsDeleter{&heif});
    if (!options) {
        return QImage();
    }
    // libheif applies the file's rotation, mirroring and crop unless told to ignore them.
    options->ignore_transformations = applyTransforms ? 0 : 1;
    options->convert_hdr_to_8bit = 1;

    heif_image *rawImage = nullptr;
    if (heif.heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                               heif_chroma_interleaved_RGBA, options.get())
            .code != heif_error_Ok) {
        return QImage();
    }
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage, ImageDeleter{&heif});

    const int width = heif.heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif.heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels =
        heif.heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || !withinBound(width, height, maxBytes) || qint64(stride) < qint64(width) * 4) {
        return QImage();
    }

    // A view over libheif's buffer, converted (and so copied) before the buffer is released. The
    // copy is then turned into sRGB in place; Qt converts premultiplied pixels as it stands.
    const QImage view(pixels, width, height, stride,
                      heif.heif_image_is_premultiplied_alpha(image.get())
                          ? QImage::Format_RGBA8888_Premultiplied
                          : QImage::Format_RGBA8888);
    return Exporter::inSrgb(view.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                            profileSpace(heif, handle.get()));
}

} // namespace HeifDecoder
