#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FileOps {

QString writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes)
{
    // Only regular files: a FIFO or a device would block the read or never end.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    if (file.size() > maxBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

void removePath(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        QDir(path).removeRecursively();
    } else if (info.exists() || info.isSymLink()) {
        QFile::remove(path);
    }
}

QString canonical(const QString &path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!resolved.isEmpty()) {
        return resolved;
    }
    // Resolve the nearest existing ancestor so a not-yet-created path compares correctly.
    const QFileInfo info(path);
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath()) {
        return QDir::cleanPath(canonical(parent) + QLatin1Char('/') + info.fileName());
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

bool isSameOrInside(const QString &child, const QString &parent)
{
    const QString c = canonical(child);
    const QString p = canonical(parent);
    if (c == p) {
        return true;
    }
    const QString prefix = p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
    return c.startsWith(prefix);
}

} // namespace FileOps
