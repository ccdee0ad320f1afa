#pragma once

#include <QImage>
#include <QString>

// HEIC / HEIF decoding through libheif, which Qt cannot read on its own.
namespace HeifDecoder {

// True when the file starts like a HEIF picture that libheif can decode (its "ftyp" brands).
bool isHeif(const QString &path);

// Decodes the primary picture. With applyTransforms the file's rotation and mirroring are
// applied (the picture arrives upright), without them it is decoded as stored. Pictures whose
// decoded pixels would exceed maxBytes are refused before decoding. The result is
// Format_ARGB32_Premultiplied; a null image means nothing.
QImage decode(const QString &path, bool applyTransforms, qint64 maxBytes);

} // namespace HeifDecoder
