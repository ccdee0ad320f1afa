/*
 * Reads and replaces whole files, removes paths and compares them. readAll opens a file and passes
 * its descriptor and size to readOpen, which returns the bytes only if the file still has exactly
 * that size. Failed reads give nullopt, while writeAtomically returns an error text that is empty
 * on success.
 */
#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileOps {
namespace {

// Closes the descriptor with the object.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {}
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    // A copy would close the same descriptor twice, and by then the number might belong to another
    // file.
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Reads up to size bytes into data; the count read, fewer only at the end of the file, or −1.
qint64 readFully(int fd, char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // read may deliver less than asked for, so the loop goes on until the count is reached or
        // the file ends.
        const ssize_t got = ::read(fd, data + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

} // namespace

std::optional<QByteArray> readOpen(int fd, qint64 expectedSize, qint64 maxBytes)
{
    // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
    if (fd < 0 || expectedSize < 0 || expectedSize > maxBytes) {
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(expectedSize), Qt::Uninitialized);
    if (readFully(fd, bytes.data(), expectedSize) != expectedSize) {
        return std::nullopt; // shrunk, or unreadable
    }
    // One byte past the expected end must not exist; a read error here is refused as well.
    char more = 0;
    if (readFully(fd, &more, 1) != 0) {
        return std::nullopt; // grew while it was read
    }
    return bytes;
}

std::optional<QByteArray> readAll(const QString &path, qint64 maxBytes)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat info = {};
    // The type and size come from the open descriptor, not the path, so they belong to the very
    // file that is read.
    if (file.fd() < 0 || ::fstat(file.fd(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return readOpen(file.fd(), qint64(info.st_size), maxBytes);
}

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
    // Only commit puts the new content in place; until then an existing file at path keeps its old
    // bytes.
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

void removePath(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder also reports isDir, and it must be removed as a link, leaving its target
    // alone. A dangling link does not "exist", hence the second isSymLink test below.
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
    // The recursion ends at the root, which is its own parent. If "/a" links to "/b" and "/a/new"
    // does not exist, the result is "/b/new".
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
    // The slash keeps "/a/kit2" from counting as inside "/a/kit"; the root already ends in one.
    const QString prefix = p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/');
    return c.startsWith(prefix);
}

} // namespace FileOps
