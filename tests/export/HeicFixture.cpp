/*
 * Writes a picture to disk as a lossy HEIC file through libheif, for tests that need a real one.
 * The pixels go into a libheif image as 8-bit RGB and are encoded together with the requested
 * orientation, then the finished container is saved. The result says whether both the encoding and
 * the saving worked.
 */
#include "HeicFixture.h"

#include <QFile>

#include <libheif/heif.h>

#include <cstring>

bool writeHeic(const QImage &picture, int orientation, const QString &path)
{
    // Counted by libheif: harmless when the program under test has initialised it too.
    heif_init(nullptr);
    heif_context *context = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code !=
        heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image *image = nullptr;
    heif_image_create(picture.width(), picture.height(), heif_colorspace_RGB,
                      heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, picture.width(), picture.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y) {
        // Both sides may pad their rows differently, so rows are copied one by one, and only the
        // width × 3 bytes that hold pixels.
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    // The file is written only if the encoding succeeded. The result is kept in a variable so that
    // the releases below run either way.
    const bool encoded =
        heif_context_encode_image(context, image, encoder, options, nullptr).code ==
            heif_error_Ok &&
        heif_context_write_to_file(context, QFile::encodeName(path).constData()).code ==
            heif_error_Ok;
    heif_encoding_options_free(options);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return encoded;
}
