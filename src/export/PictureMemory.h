#pragma once

#include <QImage>

#include <cstddef>

// Memory for large pictures and the scratch buffers of their codecs, from the heap. Memory the
// kernel may map in 2 MB pages was tried: it won on a quiet machine but cost direct compaction,
// hundreds of milliseconds of system time, once free memory was fragmented, so the cheaper way is
// to touch less memory (decode no larger than needed).
namespace PictureMemory {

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
};

// A new width × height Format_ARGB32_Premultiplied picture in such memory; its pixels are not
// initialised. Null when the memory cannot be had.
QImage newPicture(int width, int height);

// The same, every pixel transparent. The memory comes zero-filled from the system, so the pages
// of the parts never drawn into are never touched.
QImage newClearPicture(int width, int height);

} // namespace PictureMemory
