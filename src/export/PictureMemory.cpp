/*
 * Allocates zeroed heap blocks and QImage pixel storage; a failed allocation yields a null object,
 * which callers must check.
 */
#include "PictureMemory.h"

#include <cstdlib>

namespace PictureMemory {
namespace {

void releaseMemory(void *data)
{
    std::free(data);
}

} // namespace

Buffer::Buffer(qsizetype bytes)
{
    // Leaves the buffer null; a negative count would become a huge size_t below.
    if (bytes <= 0) {
        return;
    }
    m_data = static_cast<uchar *>(std::calloc(size_t(bytes), 1));
}

Buffer::~Buffer()
{
    std::free(m_data);
}

QImage newPicture(int width, int height)
{
    return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
}

QImage newClearPicture(int width, int height)
{
    // Caps the pixels at 2 GiB, dividing so nothing overflows: at height 32768 the widest picture
    // is 16384.
    if (width <= 0 || height <= 0 || qint64(width) > (qint64(1) << 31) / 4 / height) {
        return QImage();
    }
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    void *data = std::calloc(size_t(bytesPerLine) * size_t(height), 1);
    if (!data) {
        return QImage();
    }
    // The picture owns the memory from here and frees it with its last copy.
    return QImage(static_cast<uchar *>(data), width, height, bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, releaseMemory, data);
}

} // namespace PictureMemory
