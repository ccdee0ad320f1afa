#include "PngWriter.h"

#include "export/ExportError.h"
#include "platform/FileOps.h"

#include <QFileInfo>

#include <spng.h>

#include <cstdlib>
#include <memory>

namespace Exporter {
namespace Internal {

struct ContextDeleter
{
    void operator()(spng_ctx *context) const { spng_ctx_free(context); }
};

// Photos compress best with Paeth on nearly every row, so the adaptive choice among all five
// filters only costs time; flat artwork leaves zero residuals under Paeth as well.
constexpr int filterChoice = SPNG_FILTER_CHOICE_PAETH;

} // namespace Internal

std::optional<QByteArray> encodePNG(const QImage &picture, int compressionLevel)
{
    using namespace Internal;
    if (picture.isNull()) {
        return std::nullopt;
    }
    // PNG stores straight alpha: un-premultiply into tightly packed RGBA rows.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull() || rgba.bytesPerLine() != qsizetype(rgba.width()) * 4) {
        return std::nullopt;
    }

    std::unique_ptr<spng_ctx, ContextDeleter> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) {
        return std::nullopt;
    }
    spng_ihdr header = {};
    header.width = uint32_t(rgba.width());
    header.height = uint32_t(rgba.height());
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0 ||
        spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, compressionLevel) != 0 ||
        spng_set_option(context.get(), SPNG_FILTER_CHOICE, filterChoice) != 0 ||
        spng_set_ihdr(context.get(), &header) != 0) {
        return std::nullopt;
    }
    if (spng_encode_image(context.get(), rgba.constBits(), size_t(rgba.sizeInBytes()), SPNG_FMT_PNG,
                          SPNG_ENCODE_FINALIZE) != 0) {
        return std::nullopt;
    }
    size_t length = 0;
    int error = 0;
    std::unique_ptr<void, decltype(&std::free)> buffer(
        spng_get_png_buffer(context.get(), &length, &error), &std::free);
    if (!buffer || error != 0) {
        return std::nullopt;
    }
    return QByteArray(static_cast<const char *>(buffer.get()), qsizetype(length));
}

void writePNG(const QImage &picture, const QString &path)
{
    const std::optional<QByteArray> bytes = encodePNG(picture);
    if (!bytes || !FileOps::writeAtomically(path, *bytes).isEmpty()) {
        throw ExportError::writeFailed(QFileInfo(path).fileName());
    }
}

} // namespace Exporter
