/*
 * Lists the entries of a zip archive from its central directory, without unpacking any of them.
 * read asks findDirectory for the entry count and the start offset; findDirectory takes them from
 * the end record that findEnd locates, or from the 64-bit end record when a field is saturated.
 * read then walks the entry headers one after another. Bytes are fetched through readAt, and a
 * failed read or a wrong record signature on this path gives nullopt, so a partial list is never
 * returned.
 */
#include "SkinZipDirectory.h"

#include <QtEndian>

namespace {

constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 end64Signature = 0x06064b50;
constexpr quint32 end64LocatorSignature = 0x07064b50;
constexpr quint32 entrySignature = 0x02014b50;
constexpr qint64 endSize = 22;
constexpr qint64 end64LocatorSize = 20;
constexpr qint64 end64Size = 56;
constexpr qint64 entrySize = 46;
constexpr qint64 maxCommentSize = 0xffff;

constexpr quint32 unixSystem = 3;
constexpr quint32 typeMask = 0170000;
constexpr quint32 typeRegular = 0100000;
constexpr quint32 typeFolder = 0040000;

// u16, u32 and u64 check no bounds: the caller must hold 2, 4 or 8 bytes from at onwards.
quint16 u16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint64 u64(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint64>(bytes.constData() + at);
}

// A short read counts as a failure, so callers can index up to size without checking again. Size 0
// succeeds with empty bytes, as for an entry with an empty name.
std::optional<QByteArray> readAt(QIODevice &device, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || !device.seek(offset)) {
        return std::nullopt;
    }
    QByteArray bytes = device.read(size);
    if (bytes.size() != size) {
        return std::nullopt;
    }
    return bytes;
}

struct Directory
{
    quint64 count = 0;
    quint64 offset = 0;
};

// The end record nearest the end of the file whose comment reaches exactly to the end.
std::optional<qint64> findEnd(QIODevice &device)
{
    const qint64 size = device.size();
    if (size < endSize) {
        return std::nullopt;
    }
    // The comment is at most 65535 bytes long, so the end record starts within the last 65557
    // bytes.
    const qint64 start = qMax<qint64>(0, size - endSize - maxCommentSize);
    const std::optional<QByteArray> tail = readAt(device, start, size - start);
    if (!tail) {
        return std::nullopt;
    }
    for (qsizetype at = tail->size() - endSize; at >= 0; --at) {
        // In a 100-byte file without a comment, at 78 matches: 78 + 22 + 0 = 100. Signature bytes
        // whose comment length does not lead to the end are passed over.
        if (u32(*tail, at) == endSignature && at + endSize + u16(*tail, at + 20) == tail->size()) {
            return start + at;
        }
    }
    return std::nullopt;
}

std::optional<Directory> findDirectory(QIODevice &device)
{
    const std::optional<qint64> end = findEnd(device);
    if (!end) {
        return std::nullopt;
    }
    const std::optional<QByteArray> record = readAt(device, *end, endSize);
    if (!record) {
        return std::nullopt;
    }
    Directory directory{u16(*record, 10), u32(*record, 16)};
    // A field with all bits set means that the real value is in the 64-bit record, whose locator
    // sits directly before this end record.
    const bool wide = directory.count == 0xffff || directory.offset == 0xffffffff ||
                      u32(*record, 12) == 0xffffffff;
    if (!wide) {
        return directory;
    }
    const std::optional<QByteArray> locator =
        readAt(device, *end - end64LocatorSize, end64LocatorSize);
    if (!locator || u32(*locator, 0) != end64LocatorSignature) {
        return std::nullopt;
    }
    const quint64 end64At = u64(*locator, 8);
    // Tested before the cast to qint64, which could turn a huge value negative.
    if (end64At > quint64(device.size())) {
        return std::nullopt;
    }
    const std::optional<QByteArray> end64 = readAt(device, qint64(end64At), end64Size);
    if (!end64 || u32(*end64, 0) != end64Signature) {
        return std::nullopt;
    }
    return Directory{u64(*end64, 32), u64(*end64, 48)};
}

} // namespace

bool SkinZipEntry::isPlainKind() const
{
    if ((madeBy >> 8) != unixSystem) {
        return true;
    }
    // The Unix mode is in the upper 16 bits: 0xA1FF0000 gives type 0xA000, a link, so the result
    // is false. Type 0 means that no kind was recorded, and passes.
    const quint32 type = (externalAttributes >> 16) & typeMask;
    return type == 0 || type == typeRegular || type == typeFolder;
}

namespace SkinZipDirectory {

std::optional<QList<SkinZipEntry>> read(QIODevice &device, qsizetype maxEntries, bool *tooMany)
{
    *tooMany = false;
    const std::optional<Directory> directory = findDirectory(device);
    if (!directory || directory->offset > quint64(device.size())) {
        return std::nullopt;
    }
    // Tested before reserve, so that a count read from the file cannot demand memory beyond
    // maxEntries.
    if (directory->count > quint64(maxEntries)) {
        *tooMany = true;
        return std::nullopt;
    }
    QList<SkinZipEntry> entries;
    entries.reserve(qsizetype(directory->count));
    qint64 at = qint64(directory->offset);
    for (quint64 i = 0; i < directory->count; ++i) {
        const std::optional<QByteArray> header = readAt(device, at, entrySize);
        if (!header || u32(*header, 0) != entrySignature) {
            return std::nullopt;
        }
        const quint16 nameSize = u16(*header, 28);
        // The extra field and the comment are skipped unread: sizes 9, 4 and 0 put the next header
        // 46 + 13 = 59 bytes further on.
        const qint64 recordSize = entrySize + nameSize + u16(*header, 30) + u16(*header, 32);
        std::optional<QByteArray> name = readAt(device, at + entrySize, nameSize);
        if (!name) {
            return std::nullopt;
        }
        SkinZipEntry entry;
        entry.name = std::move(*name);
        entry.madeBy = u16(*header, 4);
        entry.flags = u16(*header, 8);
        entry.method = u16(*header, 10);
        entry.externalAttributes = u32(*header, 38);
        entries.append(std::move(entry));
        at += recordSize;
    }
    return entries;
}

} // namespace SkinZipDirectory
