#include "PictureMemory.h"

#include <cstdlib>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace PictureMemory {

Buffer::Buffer(qsizetype bytes)
{
    if (bytes <= 0) {
        return;
    }
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (bytes >= hugePageBytes) {
        const size_t length = size_t((bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes);
        const size_t mapped = length + size_t(hugePageBytes);
        void *memory =
            mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            // Aligned to a huge page; the slack before and after is given back.
            auto *base = static_cast<uchar *>(memory);
            auto *aligned = reinterpret_cast<uchar *>(
                (reinterpret_cast<quintptr>(base) + quintptr(hugePageBytes) - 1) &
                ~quintptr(hugePageBytes - 1));
            if (aligned > base) {
                munmap(base, size_t(aligned - base));
            }
            const size_t tail = mapped - size_t(aligned - base) - length;
            if (tail > 0) {
                munmap(aligned + length, tail);
            }
            madvise(aligned, length, MADV_HUGEPAGE);
            m_data = aligned;
            m_length = length;
            m_mapped = true;
            return;
        }
    }
#endif
    m_data = static_cast<uchar *>(std::calloc(size_t(bytes), 1));
    m_length = m_data ? size_t(bytes) : 0;
}

Buffer::~Buffer()
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (m_mapped) {
        munmap(m_data, m_length);
        return;
    }
#endif
    std::free(m_data);
}

QImage newPicture(int width, int height)
{
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    const qsizetype bytes = bytesPerLine * height;
    if (width <= 0 || height <= 0 || bytes < hugePageBytes) {
        return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    }
    auto *buffer = new Buffer(bytes);
    if (buffer->isNull()) {
        delete buffer;
        return QImage();
    }
    return QImage(
        buffer->data(), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void *info) { delete static_cast<Buffer *>(info); }, buffer);
}

} // namespace PictureMemory
