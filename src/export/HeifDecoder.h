#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// HEIC / HEIF decoding through libheif, which Qt cannot read on its own. libheif is opened for
// the first file that starts like one (HeifLibrary); without it no file is taken for HEIF and
// nothing decodes.
namespace HeifDecoder {

// True when the file starts like a HEIC or HEIF picture coded with HEVC, as its "ftyp" box names
// it: an HEVC brand among its brands and no AV1 one (AVIF shares the container). decode() looks
// further, at the coding of the picture itself.
bool isHeif(const QString &path);
bool isHeif(QByteArrayView bytes);

// Decodes the primary picture. With applyTransforms the file's rotation and mirroring are
// applied (the picture arrives upright), without them it is decoded as stored. Pictures whose
// decoded pixels would exceed maxBytes are refused before decoding. The colours are turned into
// sRGB when the picture's ICC profile or "nclx" description names another colour space Qt can
// convert from; untagged pictures, and profiles Qt cannot read, leave the pixels as decoded. The
// result is Format_ARGB32_Premultiplied; a null image means nothing, whatever the bytes.
QImage decode(QByteArrayView bytes, bool applyTransforms, qint64 maxBytes);

// The same for the file at path, read into memory first.
QImage decode(const QString &path, bool applyTransforms, qint64 maxBytes);

} // namespace HeifDecoder
