#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Exporter {

// The picture as an 8-bit RGBA PNG with straight (un-premultiplied) alpha. Large pictures are
// filtered and compressed in bands of rows on idle threads of the worker pool; the bytes are the
// same however many threads join. Nothing when the picture is null or encoding fails.
std::optional<QByteArray> encodePNG(const QImage &picture);

// The number of bands of whole rows encodePNG filters and compresses a width × height picture
// in: it depends on the size alone.
int pngBandCount(int width, int height);

// Writes the picture as a PNG file at path, replacing any existing file atomically (a temporary
// file renamed into place). Throws ExportError::writeFailed(file name of path) on any failure.
void writePNG(const QImage &picture, const QString &path);

// Writes a PNG encoded already as writePNG does; nothing to write (encoding failed) throws
// writeFailed too.
void writeEncodedPNG(const std::optional<QByteArray> &png, const QString &path);

} // namespace Exporter
