#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace Exporter {

// The picture as an 8-bit RGBA PNG (straight alpha), compressed at a fast zlib level chosen for
// export speed. Nothing when the picture is null or encoding fails.
std::optional<QByteArray> encodePNG(const QImage &picture);

// Writes the picture as a PNG file at path, replacing any existing file atomically (a temporary
// file renamed into place). Throws ExportError::writeFailed(file name of path) on any failure.
void writePNG(const QImage &picture, const QString &path);

} // namespace Exporter
