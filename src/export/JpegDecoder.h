#pragma once

#include "DirectDecode.h"

#include <QByteArrayView>
#include <QImageIOHandler>

#include <climits>

// JPEG through libjpeg-turbo. Nothing is printed: libjpeg's messages are dropped.
namespace JpegDecoder {

// The part of the decoded picture, upright, that a use draws from: the rows [first, last) and the
// columns [firstColumn, lastColumn).
struct Window
{
    int first = 0;
    int last = 0;
    int firstColumn = 0;
    int lastColumn = INT_MAX;
};

// Decodes a colour JPEG straight into Format_ARGB32_Premultiplied, turned by transformation.
// Other JPEGs (grey, CMYK) are not handled. Unreadable when libjpeg fails, when the compressed
// data ends before the picture is complete, or when the picture is larger than maxPixels.
// A denominator of 2, 4 or 8 decodes at that fraction of the size in the DCT domain (each side
// rounded up); any other value decodes at full size.
//
// With a window, a baseline JPEG whose data ends with its end-of-image marker has only the
// stored rows and columns that land in the window decoded (widened to whole blocks of the
// file's layout): the rows above are skipped, the decode stops after the last, the columns
// beside are cropped, and what lies outside is left transparent. The pixels inside are those of
// a full decode. Any other JPEG is decoded whole; *windowed tells which.
DirectDecode decode(QByteArrayView bytes, QImageIOHandler::Transformations transformation,
                    qint64 maxPixels, int denominator = 1, const Window *window = nullptr,
                    bool *windowed = nullptr);

// The picture's size as stored (before any orientation) from its header; invalid when the
// header cannot be read.
QSize storedSize(QByteArrayView bytes);

// True when libjpeg reads the whole JPEG without an error and without running out of data
// before the picture is complete, and the picture is within maxPixels. Decodes at an eighth of
// the size, a fraction of the cost of a decode.
bool isComplete(QByteArrayView bytes, qint64 maxPixels);

} // namespace JpegDecoder
