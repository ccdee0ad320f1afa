#pragma once

#include "DirectDecode.h"

#include <QByteArrayView>
#include <QImageIOHandler>

// PNG: the chunk layout of every file is checked here, and 8-bit RGB or RGBA pictures are
// decoded through libdeflate.
namespace PngDecoder {

// True when the bytes start with the PNG signature.
bool isPng(QByteArrayView bytes);

// Unreadable when libpng would refuse the file for its layout (a chunk that runs past the end of
// the data or claims more than a PNG chunk may hold, no IEND, a critical chunk failing its
// checksum, a header that is not valid, a missing palette) or when the picture is larger than
// maxPixels; this is decided from the chunk lengths and headers alone, before anything is
// allocated for the claimed sizes. Other than the plain kind (8 bits per channel, truecolour with
// or without alpha, not interlaced, no colour key) the file is not handled, and Qt's reader
// decodes it. A plain picture is decoded and turned by transformation, as
// Format_ARGB32_Premultiplied, or as Format_ARGB32 when it has an alpha channel and a colour
// profile; unreadable when its compressed data is damaged or ends early. The file's colour
// profile (iCCP) comes with the result, also for a file left to Qt.
DirectDecode decode(QByteArrayView bytes, QImageIOHandler::Transformations transformation,
                    qint64 maxPixels);

} // namespace PngDecoder
