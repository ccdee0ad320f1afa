#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small file-system operations shared by the writers.
namespace FileOps {

// Writes bytes to path through a temporary file that then replaces the target, so a reader
// never sees a half-written file. Returns an error text, empty on success.
QString writeAtomically(const QString &path, const QByteArray &bytes);

// The bytes of the regular file at path, read into memory in one pass. Files are read, never
// mapped: a file in a synced or shared folder may shrink while it is used, and touching a mapped
// page past its new end ends the process. Nothing when it is not a regular file (a FIFO or a
// device is refused without blocking), holds more than maxBytes, or changes size while it is
// being read. Only the file's own size is allocated, whatever the bound.
std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes = 64 * 1024 * 1024);

// The same for a file already open as descriptor fd whose size was seen as expectedSize: exactly
// that many bytes and then the end of the file, or nothing.
std::optional<QByteArray> readOpen(int fd, qint64 expectedSize, qint64 maxBytes);

// Removes a file or a folder with everything in it; a missing path is fine.
void removePath(const QString &path);

// The path with symbolic links resolved where the file exists, otherwise cleaned.
QString canonical(const QString &path);

// True when child is parent itself or lies somewhere inside it (both made canonical first).
bool isSameOrInside(const QString &child, const QString &parent);

} // namespace FileOps
