#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Exporter {

// The deflate level (ISA-L's scale, 0 to 3) of every exported PNG. Level 0 saves a tenth of the
// time for files an eighth larger; levels 2 and 3 make files a percent smaller at most, or
// larger, and take as long or longer (measured in bench/export).
inline constexpr int pngCompressionLevel = 1;

// The picture as an 8-bit RGBA PNG with straight (un-premultiplied) alpha, compressed at the
// given level (clamped to 0 to 3). Large pictures are encoded in bands of rows on idle threads
// of the worker pool; the bytes are the same however many threads join. Nothing when the picture
// is null or encoding fails.
std::optional<QByteArray> encodePNG(const QImage &picture,
                                    int compressionLevel = pngCompressionLevel);

// The number of bands of whole rows encodePNG filters and compresses a width × height picture
// in, each its own deflate block run: it depends on the size alone.
int pngBandCount(int width, int height);

// Writes the picture as a PNG file at path, replacing any existing file atomically (a temporary
// file renamed into place). Throws ExportError::writeFailed(file name of path) on any failure.
void writePNG(const QImage &picture, const QString &path);

} // namespace Exporter
