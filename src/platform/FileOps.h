#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small file-system operations shared by the writers.
namespace FileOps {

// Writes bytes to path through a temporary file that then replaces the target, so a reader
// never sees a half-written file. Returns an error text, empty on success.
QString writeAtomically(const QString &path, const QByteArray &bytes);

// Reads a whole file of at most maxBytes; nothing when it cannot be read or is larger.
std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes = 64 * 1024 * 1024);

// Removes a file or a folder with everything in it; a missing path is fine.
void removePath(const QString &path);

// The path with symbolic links resolved where the file exists, otherwise cleaned.
QString canonical(const QString &path);

// True when child is parent itself or lies somewhere inside it (both made canonical first).
bool isSameOrInside(const QString &child, const QString &parent);

} // namespace FileOps
