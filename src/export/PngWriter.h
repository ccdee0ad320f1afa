#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Exporter {

// The deflate level (libdeflate's scale, 0 to 12) of every exported PNG: the fastest one that
// compresses. Higher levels take several times as long for files a few percent smaller
// (measured in bench/export).
inline constexpr int pngCompressionLevel = 1;

// The picture as an 8-bit RGBA PNG with straight (un-premultiplied) alpha. Nothing when the
// picture is null or encoding fails.
std::optional<QByteArray> encodePNG(const QImage &picture,
                                    int compressionLevel = pngCompressionLevel);

// Writes the picture as a PNG file at path, replacing any existing file atomically (a temporary
// file renamed into place). Throws ExportError::writeFailed(file name of path) on any failure.
void writePNG(const QImage &picture, const QString &path);

} // namespace Exporter
