#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QtGlobal>

#include <optional>

// The central directory of a zip archive, read as it stands: each entry's name as raw bytes
// (a NUL included) with the fields that tell what kind of entry it is. The zip library reads
// the same list of entries; this reading keeps what it smooths over (it turns a NUL in a name
// into a blank and refuses an archive with one malformed name as a whole).
struct SkinZipEntry
{
    QByteArray name;
    quint16 madeBy = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 externalAttributes = 0;

    static constexpr quint16 flagEncrypted = 0x0001;
    static constexpr quint16 flagUtf8 = 0x0800;
    static constexpr quint16 methodStored = 0;
    static constexpr quint16 methodDeflated = 8;

    bool isFolder() const { return name.endsWith('/'); }
    // False when the entry was made on a Unix system and its mode is a link, a device, a pipe
    // or a socket.
    bool isPlainKind() const;
};

namespace SkinZipDirectory {

// The entries of the archive in device (open for reading, random access), in the order of the
// central directory. Nothing when it is no zip archive or its directory is cut short. When it
// holds more than maxEntries entries, tooMany is set and nothing is read.
std::optional<QList<SkinZipEntry>> read(QIODevice &device, qsizetype maxEntries, bool *tooMany);

} // namespace SkinZipDirectory
