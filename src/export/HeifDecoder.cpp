#include "HeifDecoder.h"

#include "ImageLoader.h"
#include "platform/FileOps.h"

#include <QFile>

#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace HeifDecoder {
namespace Internal {

void initialiseOnce()
{
    // Registers libheif's built-in codecs; kept for the life of the process.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

struct ContextDeleter
{
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter
{
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter
{
    void operator()(heif_image *image) const { heif_image_release(image); }
};
struct OptionsDeleter
{
    void operator()(heif_decoding_options *options) const { heif_decoding_options_free(options); }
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

} // namespace Internal

bool isHeif(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), 64));
    if (head.size() < 12) {
        return false;
    }
    return heif_check_filetype(reinterpret_cast<const uint8_t *>(head.data()), int(head.size())) ==
           heif_filetype_yes_supported;
}

bool isHeif(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return isHeif(QByteArrayView(file.read(64)));
}

QImage decode(const QString &path, bool applyTransforms, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, Exporter::maxPictureFileBytes);
    return bytes ? decode(QByteArrayView(*bytes), applyTransforms, maxBytes) : QImage();
}

QImage decode(QByteArrayView bytes, bool applyTransforms, qint64 maxBytes)
{
    using namespace Internal;
    if (!isHeif(bytes)) {
        return QImage();
    }
    initialiseOnce();

    std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) {
        return QImage();
    }
    // libheif's own bound applies to every image it assembles (grids and their tiles too), which
    // the primary image's declared size does not tell; without it a few hundred bytes can claim
    // gigabytes.
    heif_context_set_maximum_image_size_limit(context.get(), Internal::maxSide);
    // The bytes outlive the context, so libheif reads them where they are.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(),
                                                   size_t(bytes.size()), nullptr)
            .code != heif_error_Ok) {
        return QImage();
    }
    heif_image_handle *rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
        return QImage();
    }
    std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);

    // The coded size (before rotation and cropping) is what the decoder allocates first.
    if (!withinBound(heif_image_handle_get_width(handle.get()),
                     heif_image_handle_get_height(handle.get()), maxBytes) ||
        !withinBound(heif_image_handle_get_ispe_width(handle.get()),
                     heif_image_handle_get_ispe_height(handle.get()), maxBytes)) {
        return QImage();
    }

    std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options) {
        return QImage();
    }
    // libheif applies the file's rotation, mirroring and crop unless told to ignore them.
    options->ignore_transformations = applyTransforms ? 0 : 1;
    options->convert_hdr_to_8bit = 1;

    heif_image *rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          heif_chroma_interleaved_RGBA, options.get())
            .code != heif_error_Ok) {
        return QImage();
    }
    std::unique_ptr<heif_image, ImageDeleter> image(rawImage);

    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t *pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || !withinBound(width, height, maxBytes) || qint64(stride) < qint64(width) * 4) {
        return QImage();
    }

    // A view over libheif's buffer, converted (and so copied) before the buffer is released.
    const QImage view(pixels, width, height, stride,
                      heif_image_is_premultiplied_alpha(image.get())
                          ? QImage::Format_RGBA8888_Premultiplied
                          : QImage::Format_RGBA8888);
    return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace HeifDecoder
