#pragma once

#include <QImage>

#include <cstddef>

// Memory for large pictures and the scratch buffers of their codecs. Touching fresh memory costs
// a page fault per 4 KB page, which on a virtual machine is a large part of decoding or encoding
// a photo (about 1 ms per MB). Blocks of 2 MB and more get memory of their own that the kernel may
// map in 2 MB pages (transparent huge pages, where the system offers them); smaller ones come from
// the heap.
namespace PictureMemory {

// Below this size a block comes from the heap.
inline constexpr qsizetype hugePageBytes = qsizetype(2) << 20;

// A block of zero-filled memory, released with the object; null when the memory cannot be had.
class Buffer
{
public:
    explicit Buffer(qsizetype bytes);
    ~Buffer();

    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    uchar *data() const { return m_data; }
    bool isNull() const { return m_data == nullptr; }

private:
    uchar *m_data = nullptr;
    size_t m_length = 0;
    bool m_mapped = false;
};

// A new width × height Format_ARGB32_Premultiplied picture in such memory; its pixels are not
// initialised. Null when the memory cannot be had.
QImage newPicture(int width, int height);

} // namespace PictureMemory
