#include "JpegDecoder.h"

#include "PictureMemory.h"
#include "RowPlacer.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// jerror.h after jpeglib.h: it names the message codes.
#include <jerror.h>

namespace JpegDecoder {
namespace {

// Qt decodes a colour JPEG to 24-bit rows, widens them to 32 bits and turns the picture in a
// separate pass. Here libjpeg writes 32-bit pixels itself and the rows are placed upright as
// they arrive. The pixels are the same: the same library with the same settings (accurate
// integer DCT, smooth upsampling) decodes them.

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

// Nothing is printed. A warning that the data ran out ends the decode: libjpeg would fill the
// rest of the picture with grey and carry on. Other warnings (stray bytes between segments) and
// trace messages are ignored, as Qt's reader ignores them.
void jpegMessage(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
    }
}

void jpegQuiet(j_common_ptr) {}

// Errors and warnings for a decompressor: silent, and fatal as jpegMessage says.
void installErrors(jpeg_decompress_struct &info, JpegErrors &errors)
{
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegMessage;
    errors.manager.output_message = jpegQuiet;
}

// True when the data's last two bytes are the end-of-image marker.
bool endsWithImageEnd(const uchar *data, qsizetype size)
{
    return size >= 2 && data[size - 2] == 0xff && data[size - 1] == 0xd9;
}

// Rows decoded at a time before they are placed; 16 keeps a quarter turn's writes in whole cache
// lines.
constexpr int rowBatch = 16;

// Stored pixels decoded beyond each side of a window's columns. The smooth upsampling of the
// colours blends each pixel with its neighbours, which a cropped decode lacks at its edges.
constexpr int cropMargin = 16;

#if defined(JCS_EXTENSIONS)
// The ICC profile of the APP2 segments libjpeg kept, into *profile; nothing when there is none.
void readProfile(jpeg_decompress_struct &info, QByteArray *profile)
{
    JOCTET *bytes = nullptr;
    unsigned int length = 0;
    if (jpeg_read_icc_profile(&info, &bytes, &length) && bytes) {
        *profile = QByteArray(reinterpret_cast<const char *>(bytes), qsizetype(length));
    }
    std::free(bytes);
}

// Decodes into *upright and *profile, which the caller owns (so nothing with a destructor lives
// in the frame that longjmp leaves). *handled becomes false for anything but a 3-component
// colour JPEG.
bool decodeInto(const uchar *data, qsizetype size, QImageIOHandler::Transformations transformation,
                qint64 maxPixels, int denominator, const Window *window, QImage *upright,
                QByteArray *profile, std::vector<uchar> *batch, bool *handled, bool *windowed)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    installErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // The colour profile travels in APP2 segments, which libjpeg skips unless asked to keep them.
    jpeg_save_markers(&info, JPEG_APP0 + 2, 0xffff);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (info.num_components != 3 ||
        (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_RGB)) {
        *handled = false;
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (qint64(info.image_width) > maxPixels / std::max<qint64>(1, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // 0xAARRGGBB in native byte order: ARGB32, opaque, so already premultiplied.
    info.out_color_space =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    readProfile(info, profile);
    if (denominator == 2 || denominator == 4 || denominator == 8) {
        info.scale_num = 1;
        info.scale_denom = JDIMENSION(denominator);
    }
    jpeg_start_decompress(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (info.output_components != 4 || width <= 0 || height <= 0 ||
        qint64(width) > maxPixels / height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const QSize uprightPixels = uprightSize(width, height, transformation);
    // A file that ends with its end-of-image marker cannot run out of data in the rows left
    // undecoded, which is what a full decode would have found out.
    const bool inPart = window && !info.progressive_mode && endsWithImageEnd(data, size);
    *upright = inPart
                   ? PictureMemory::newClearPicture(uprightPixels.width(), uprightPixels.height())
                   : PictureMemory::newPicture(uprightPixels.width(), uprightPixels.height());
    if (upright->isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const RowPlacer placer(*upright, width, height, transformation);
    int first = 0;
    int last = height;
    int x0 = 0;
    int columns = width;
    if (inPart) {
        *windowed = true;
        const int top = std::clamp(window->first, 0, uprightPixels.height());
        const int bottom = std::clamp(window->last, top, uprightPixels.height());
        const int left = std::clamp(window->firstColumn, 0, uprightPixels.width());
        const int right = std::clamp(window->lastColumn, left, uprightPixels.width());
        const QRect wanted(left, top, right - left, bottom - top);
        if (wanted.isEmpty()) {
            jpeg_abort_decompress(&info);
            jpeg_destroy_decompress(&info);
            return true;
        }
        const QRect stored = placer.storedRect(wanted);
        first = stored.top();
        last = stored.bottom() + 1;
        const int cropLeft = std::max(0, stored.left() - cropMargin);
        const int cropRight = std::min(width, stored.right() + 1 + cropMargin);
        if (cropLeft > 0 || cropRight < width) {
            // Widened by libjpeg to whole blocks; the rows read hold only these columns.
            JDIMENSION offset = JDIMENSION(cropLeft);
            JDIMENSION cropped = JDIMENSION(cropRight - cropLeft);
            jpeg_crop_scanline(&info, &offset, &cropped);
            x0 = int(offset);
            columns = int(cropped);
        }
        if (first > 0 && jpeg_skip_scanlines(&info, JDIMENSION(first)) != JDIMENSION(first)) {
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    const qsizetype rowBytes = qsizetype(columns) * 4;
    if (!placer.isIdentity()) {
        batch->resize(size_t(rowBytes) * rowBatch);
    }
    while (int(info.output_scanline) < last) {
        const int y0 = int(info.output_scanline);
        const int count = std::min(rowBatch, last - y0);
        JSAMPROW rows[rowBatch];
        for (int r = 0; r < count; ++r) {
            rows[r] = placer.isIdentity() ? placer.row(y0 + r) + qsizetype(x0) * 4
                                          : batch->data() + r * rowBytes;
        }
        int done = 0;
        while (done < count) {
            const JDIMENSION read =
                jpeg_read_scanlines(&info, rows + done, JDIMENSION(count - done));
            if (read == 0) {
                break;
            }
            done += int(read);
        }
        if (done < count) {
            // The source never suspends, so no rows means no more data.
            jpeg_destroy_decompress(&info);
            return false;
        }
        if (!placer.isIdentity()) {
            placer.place(batch->data(), rowBytes, y0, done, x0, columns);
        }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
#endif

// The stored size from the header alone; invalid on any error.
QSize headerSize(const uchar *data, qsizetype size)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    installErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return QSize();
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width > INT_MAX ||
        info.image_height > INT_MAX) {
        jpeg_destroy_decompress(&info);
        return QSize();
    }
    const QSize stored(int(info.image_width), int(info.image_height));
    jpeg_destroy_decompress(&info);
    return stored;
}

// Reads every scanline at an eighth of the size into one row; false on any error or early end.
bool readsToTheEnd(const uchar *data, qsizetype size, qint64 maxPixels, std::vector<uchar> *row)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    installErrors(info, errors);
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (qint64(info.image_width) > maxPixels / std::max<qint64>(1, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = 8;
    info.do_fancy_upsampling = FALSE;
    info.dct_method = JDCT_IFAST;
    jpeg_start_decompress(&info);
    row->resize(size_t(info.output_width) * size_t(std::max(1, info.output_components)));
    JSAMPROW rows[1] = {row->data()};
    while (info.output_scanline < info.output_height) {
        if (jpeg_read_scanlines(&info, rows, 1) != 1) {
            jpeg_destroy_decompress(&info);
            return false;
        }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

DirectDecode decode(QByteArrayView bytes, QImageIOHandler::Transformations transformation,
                    qint64 maxPixels, int denominator, const Window *window, bool *windowed)
{
    bool decodedWindow = false;
    if (windowed) {
        *windowed = false;
    }
#if defined(JCS_EXTENSIONS)
    if (bytes.isEmpty()) {
        return DirectDecode::unreadable();
    }
    QImage upright;
    QByteArray profile;
    std::vector<uchar> batch;
    bool handled = true;
    if (decodeInto(reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), transformation,
                   maxPixels, denominator, window, &upright, &profile, &batch, &handled,
                   &decodedWindow)) {
        if (windowed) {
            *windowed = decodedWindow;
        }
        DirectDecode result = DirectDecode::decoded(std::move(upright));
        result.iccProfile = std::move(profile);
        return result;
    }
    return handled ? DirectDecode::unreadable() : DirectDecode::notHandled();
#else
    Q_UNUSED(bytes);
    Q_UNUSED(transformation);
    Q_UNUSED(maxPixels);
    Q_UNUSED(denominator);
    Q_UNUSED(window);
    Q_UNUSED(decodedWindow);
    return DirectDecode::notHandled();
#endif
}

QSize storedSize(QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return QSize();
    }
    return headerSize(reinterpret_cast<const uchar *>(bytes.data()), bytes.size());
}

bool isComplete(QByteArrayView bytes, qint64 maxPixels)
{
    if (bytes.isEmpty()) {
        return false;
    }
    std::vector<uchar> row;
    return readsToTheEnd(reinterpret_cast<const uchar *>(bytes.data()), bytes.size(), maxPixels,
                         &row);
}

} // namespace JpegDecoder
