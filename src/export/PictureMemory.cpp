#include "PictureMemory.h"

#include <cstdlib>

namespace PictureMemory {

Buffer::Buffer(qsizetype bytes)
{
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

} // namespace PictureMemory
