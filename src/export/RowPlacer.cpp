#include "RowPlacer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

void RowPlacer::place(const uchar *rows, qsizetype rowBytes, int y0, int count, int x0,
                      int columns) const
{
    if (!m_rotate) {
        for (int r = 0; r < count; ++r) {
            const auto *from = reinterpret_cast<const quint32 *>(rows + r * rowBytes);
            const int y = m_flip ? m_height - 1 - (y0 + r) : y0 + r;
            auto *to = reinterpret_cast<quint32 *>(row(y));
            if (m_mirror) {
                for (int i = 0; i < columns; ++i) {
                    to[m_width - 1 - (x0 + i)] = from[i];
                }
            } else {
                std::memcpy(to + x0, from, size_t(columns) * 4);
            }
        }
        return;
    }
    // Stored row y becomes upright column height − 1 − y (after the flip); stored column x
    // becomes upright row x (after the mirror). Each upright row receives `count` adjacent
    // pixels, so the writes stay local.
    int i = 0;
#if defined(__SSE2__)
    // Blocks of 4 × 4 pixels, transposed in registers.
    if (count % 4 == 0) {
        for (; i + 4 <= columns; i += 4) {
            for (int r = 0; r < count; r += 4) {
                placeBlock(rows + r * rowBytes, rowBytes, i, x0 + i, y0 + r);
            }
        }
    }
    _mm_sfence();
#endif
    for (; i < columns; ++i) {
        const int x = x0 + i;
        auto *to = reinterpret_cast<quint32 *>(row(m_mirror ? m_width - 1 - x : x));
        for (int r = 0; r < count; ++r) {
            const int y = m_flip ? m_height - 1 - (y0 + r) : y0 + r;
            to[m_height - 1 - y] = reinterpret_cast<const quint32 *>(rows + r * rowBytes)[i];
        }
    }
}

QRect RowPlacer::uprightRect(const QRect &stored) const
{
    // Mirrored and flipped first: the stored columns and rows counted from the far side.
    const int left = m_mirror ? m_width - 1 - stored.right() : stored.left();
    const int top = m_flip ? m_height - 1 - stored.bottom() : stored.top();
    const QRect turned(left, top, stored.width(), stored.height());
    if (!m_rotate) {
        return turned;
    }
    // Then stored column x becomes upright row x, stored row y upright column height − 1 − y.
    return QRect(m_height - 1 - turned.bottom(), turned.left(), turned.height(), turned.width());
}

QRect RowPlacer::storedRect(const QRect &upright) const
{
    QRect turned = upright;
    if (m_rotate) {
        turned =
            QRect(upright.top(), m_height - 1 - upright.right(), upright.height(), upright.width());
    }
    const int left = m_mirror ? m_width - 1 - turned.right() : turned.left();
    const int top = m_flip ? m_height - 1 - turned.bottom() : turned.top();
    return QRect(left, top, turned.width(), turned.height());
}

#if defined(__SSE2__)
void RowPlacer::placeBlock(const uchar *from, qsizetype rowBytes, int i, int x, int y) const
{
    __m128 r0 = _mm_castsi128_ps(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + qsizetype(i) * 4)));
    __m128 r1 = _mm_castsi128_ps(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + rowBytes + qsizetype(i) * 4)));
    __m128 r2 = _mm_castsi128_ps(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 2 * rowBytes + qsizetype(i) * 4)));
    __m128 r3 = _mm_castsi128_ps(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * rowBytes + qsizetype(i) * 4)));
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // now column k of the block holds rows y … y + 3
    const __m128 columns[4] = {r0, r1, r2, r3};
    // Without the flip the four rows land right to left, ending at column height − 1 − y.
    const int first = m_flip ? y : m_height - 4 - y;
    for (int k = 0; k < 4; ++k) {
        __m128i pixels = _mm_castps_si128(columns[k]);
        if (!m_flip) {
            pixels = _mm_shuffle_epi32(pixels, _MM_SHUFFLE(0, 1, 2, 3));
        }
        const int column = x + k;
        uchar *to = row(m_mirror ? m_width - 1 - column : column) + qsizetype(first) * 4;
        // Every upright row is written once, a block at a time: past the cache, so its lines
        // are not read in first.
        if ((reinterpret_cast<quintptr>(to) & 15) == 0) {
            _mm_stream_si128(reinterpret_cast<__m128i *>(to), pixels);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(to), pixels);
        }
    }
}
#endif

QSize uprightSize(int storedWidth, int storedHeight,
                  QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90)
               ? QSize(storedHeight, storedWidth)
               : QSize(storedWidth, storedHeight);
}
