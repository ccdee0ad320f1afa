#pragma once

#include <QImage>
#include <QImageIOHandler>
#include <QRect>
#include <QSize>

// Copies `count` consecutive rows of the stored picture (32-bit pixels, starting at stored row
// y0) into the upright picture, turned as Qt's readers turn a picture: mirrored and flipped first,
// then a quarter turn clockwise. The rows may hold only the stored columns [x0, x0 + columns).
class RowPlacer
{
public:
    RowPlacer(QImage &upright, int storedWidth, int storedHeight,
              QImageIOHandler::Transformations transformation)
        : m_bits(upright.bits())
        , m_bytesPerLine(upright.bytesPerLine())
        , m_width(storedWidth)
        , m_height(storedHeight)
        , m_mirror(transformation.testFlag(QImageIOHandler::TransformationMirror))
        , m_flip(transformation.testFlag(QImageIOHandler::TransformationFlip))
        , m_rotate(transformation.testFlag(QImageIOHandler::TransformationRotate90))
    {}

    // True when the stored rows can be decoded straight into the upright picture.
    bool isIdentity() const { return !m_mirror && !m_flip && !m_rotate; }
    uchar *row(int y) const { return m_bits + qsizetype(y) * m_bytesPerLine; }

    void place(const uchar *rows, qsizetype rowBytes, int y0, int count) const
    {
        place(rows, rowBytes, y0, count, 0, m_width);
    }
    void place(const uchar *rows, qsizetype rowBytes, int y0, int count, int x0, int columns) const;

    // Where the stored rectangle lands in the upright picture.
    QRect uprightRect(const QRect &stored) const;
    // The stored rectangle that lands on the upright one.
    QRect storedRect(const QRect &upright) const;

private:
#if defined(__SSE2__)
    // Four stored rows from y (at from, rowBytes apart), columns x to x + 3 (at from + 4 × i),
    // turned a quarter.
    void placeBlock(const uchar *from, qsizetype rowBytes, int i, int x, int y) const;
#endif

    uchar *m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
    bool m_mirror;
    bool m_flip;
    bool m_rotate;
};

// The size of the upright picture.
QSize uprightSize(int storedWidth, int storedHeight,
                  QImageIOHandler::Transformations transformation);
