#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Picture files are read into memory in one pass, never mapped: a file in a synced or shared
// folder may shrink while it is decoded, and touching a mapped page past the new end of the file
// ends the process.
namespace PictureFile {

// The bytes of the regular file at path. Nothing when it is not a regular file (a FIFO or a
// device is refused without blocking), holds more than maxBytes, or changes size while it is
// being read.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

// The same for a file already open as descriptor fd whose size was seen as expectedSize: exactly
// that many bytes and then the end of the file, or nothing.
std::optional<QByteArray> readOpen(int fd, qint64 expectedSize, qint64 maxBytes);

} // namespace PictureFile
