/*
 * Turns a pack on disk into decoded info and a decoded project. The entries are listed and checked
 * first, then libzip opens the same file and must report the same names in the same order; only
 * after that does Unpacker write anything. The two documents are decoded last, from their unpacked
 * copies. Refusals are thrown as SkinPackError, so the archive and each open entry sit in owning
 * pointers that close them on the way out.
 */
#include "SkinPackReader.h"

#include "platform/FileOps.h"
#include "store/SkinPackEntryCheck.h"
#include "store/SkinPackError.h"
#include "store/SkinPackFormat.h"
#include "store/SkinPackPictures.h"
#include "store/SkinZipDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <unistd.h>

#include <memory>

namespace {

// pack.json is a few lines; anything much larger is no pack of ours.
constexpr qint64 maxInfoBytes = 1024 * 1024;
// Size of one read. The limits are tested after each read and before its bytes are written.
constexpr qint64 chunkBytes = 256 * 1024;

// Closes an archive without saving; it is only read here, so there is nothing to save.
struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose
{
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using ArchiveFile = std::unique_ptr<zip_file_t, ZipFileClose>;

[[noreturn]] void refuseInvalid(const QString &packPath)
{
    throw SkinPackError(QStringLiteral("文件不是有效的皮肤包：") + QFileInfo(packPath).fileName());
}

[[noreturn]] void refuseMissingParts()
{
    throw SkinPackError(QStringLiteral("皮肤包缺少 pack.json 或 project.skinproj。"));
}

[[noreturn]] void failWriting(const QString &path, const QString &reason)
{
    throw SkinPackError(QStringLiteral("无法解开皮肤包：") + path + QStringLiteral("（") + reason +
                        QStringLiteral("）"));
}

// Folder entries below pictures/ match too, because they start with the same prefix.
bool isUnpacked(const QString &name)
{
    return name == SkinPackFormat::infoEntry || name == SkinPackFormat::projectEntry ||
           name.startsWith(SkinPackFormat::picturesFolder + QLatin1Char('/'));
}

// Opens the archive on the same open file the directory was read from.
Archive openArchive(const QFile &file, const QString &packPath)
{
    // file closes its own handle, so libzip gets a duplicate. The two share one file position,
    // which reading the directory may have moved, hence the seek back to 0. Opening packPath a
    // second time instead could reach another file if it was replaced in between.
    const int fd = ::dup(file.handle());
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        refuseInvalid(packPath);
    }
    int error = 0;
    // ZIP_CHECKCONS asks for libzip's stricter consistency checks. On success libzip owns fd and
    // it must not be closed here; on failure it is still ours to close.
    zip_t *archive = zip_fdopen(fd, ZIP_CHECKCONS, &error);
    if (!archive) {
        ::close(fd);
        refuseInvalid(packPath);
    }
    return Archive(archive);
}

// The zip library must see the very entries that were checked.
void checkSameEntries(zip_t *archive, const QList<SkinZipEntry> &entries, const QString &packPath)
{
    if (zip_get_num_entries(archive, 0) != zip_int64_t(entries.size())) {
        refuseInvalid(packPath);
    }
    // Position matters as well as name: unpack passes i on to Unpacker, which opens the entry by
    // that index. The raw flag gives the stored bytes without a character set conversion, so the
    // comparison is byte for byte.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!name || QByteArray(name) != entries.at(i).name) {
            refuseInvalid(packPath);
        }
    }
}

// Writes single entries below m_into and adds their bytes to m_total. One instance has to serve
// the whole pack, or maxBytes would apply to each entry alone. The archive is borrowed and must
// outlive it.
class Unpacker
{
public:
    Unpacker(zip_t *archive, const QString &packPath, const QDir &into,
             const SkinPackLimits &limits)
        : m_archive(archive)
        , m_packPath(packPath)
        , m_into(into)
        , m_limits(limits)
    {}

    // index must be the position of entry in the archive. The target is built from the name as it
    // stands, so the names must have passed SkinPackEntryCheck::checkAll first.
    void unpack(qsizetype index, const SkinZipEntry &entry)
    {
        const QString name = QString::fromUtf8(entry.name);
        const QString target = m_into.absoluteFilePath(name);
        if (entry.isFolder()) {
            if (!QDir().mkpath(target)) {
                failWriting(target, QStringLiteral("无法创建文件夹"));
            }
            return;
        }
        // A zip need not list a folder before the files in it, or at all, so the parent is made
        // here.
        if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
            failWriting(target, QStringLiteral("无法创建文件夹"));
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The packed size is the base of the expansion limit in copy; without the valid bit,
        // comp_size holds no usable number.
        if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0 ||
            !(stat.valid & ZIP_STAT_COMP_SIZE)) {
            refuseInvalid(m_packPath);
        }
        const ArchiveFile source(zip_fopen_index(m_archive, zip_uint64_t(index), 0));
        if (!source) {
            refuseInvalid(m_packPath);
        }
        QFile out(target);
        // NewOnly fails when the target exists. Two entries that land on one file, or a file left
        // in intoDir by an earlier run, therefore end in an error and not in a silent overwrite.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            failWriting(target, out.errorString());
        }
        copy(source.get(), out, qint64(stat.comp_size), entry);
    }

private:
    // Counts the bytes that really come out, not the unpacked size the archive states. Both limits
    // are tested before the write, so the chunk that crosses one is not written.
    void copy(zip_file_t *source, QFile &out, qint64 packedBytes, const SkinZipEntry &entry)
    {
        QByteArray buffer(chunkBytes, Qt::Uninitialized);
        qint64 entryBytes = 0;
        while (true) {
            const zip_int64_t read = zip_fread(source, buffer.data(), zip_uint64_t(buffer.size()));
            // Damaged data arrives here as a negative count, including a checksum that does not
            // match at the end of the entry.
            if (read < 0) {
                refuseInvalid(m_packPath);
            }
            if (read == 0) {
                return;
            }
            m_total += read;
            entryBytes += read;
            if (m_total > m_limits.maxBytes) {
                throw SkinPackError(QStringLiteral("皮肤包解开后超过 ") + m_limits.bytesText() +
                                    QStringLiteral("。"));
            }
            // An entry packed into 1000 bytes may grow to 1000 times maxExpansion. One with a
            // packed size of 0 may yield nothing, so its first byte is refused.
            if (entryBytes > packedBytes * SkinPackFormat::maxExpansion) {
                throw SkinPackError(QStringLiteral("皮肤包里的「") +
                                    SkinPackEntryCheck::displayName(entry) +
                                    QStringLiteral("」压缩比异常。"));
            }
            if (out.write(buffer.constData(), read) != read) {
                failWriting(out.fileName(), out.errorString());
            }
        }
    }

    zip_t *m_archive;
    QString m_packPath;
    QDir m_into;
    SkinPackLimits m_limits;
    qint64 m_total = 0;
};

SkinPackInfo readInfo(const QDir &into, const QString &packPath)
{
    const std::optional<QByteArray> bytes =
        FileOps::readAll(into.absoluteFilePath(SkinPackFormat::infoEntry), maxInfoBytes);
    if (!bytes) {
        refuseMissingParts();
    }
    std::optional<SkinPackInfo::Fault> fault;
    const SkinPackInfo info = SkinPackInfo::decode(*bytes, &fault);
    // Text that cannot be decoded gets the same alert as a file that could not be read. A newer
    // format has its own message, since updating the app helps there.
    if (fault == SkinPackInfo::Fault::Unreadable) {
        refuseMissingParts();
    }
    if (fault == SkinPackInfo::Fault::BadFormat) {
        refuseInvalid(packPath);
    }
    if (fault == SkinPackInfo::Fault::NewerFormat) {
        throw SkinPackError(QStringLiteral("这个皮肤包来自更新版本的 Vellacor，请先更新。"));
    }
    return info;
}

ProjectFile readProject(const QDir &into)
{
    const QString path = into.absoluteFilePath(SkinPackFormat::projectEntry);
    ProjectFile project;
    try {
        project = ProjectFile::read(path);
    } catch (const ProjectFileError &error) {
        throw SkinPackError(QStringLiteral("皮肤包里的工程无法读取：") + error.message());
    }
    // The writer drops this folder as well, but a pack may have been made some other way.
    project.exportDir.reset();
    // One path outside the pack refuses the whole project. forEach skips empty paths, so an unset
    // picture passes.
    SkinPackPictures::forEach(project, [](QString &picture) {
        if (!SkinPackFormat::isPicturePath(picture)) {
            throw SkinPackError(QStringLiteral("皮肤包里的「") + picture +
                                QStringLiteral("」指向包外的位置。"));
        }
    });
    return project;
}

} // namespace

namespace SkinPackReader {

SkinPackContents unpack(const QString &packPath, const QString &intoDir,
                        const SkinPackLimits &limits)
{
    const QFileInfo packInfo(packPath);
    if (!packInfo.exists()) {
        throw SkinPackError(QStringLiteral("找不到皮肤包：") + packPath);
    }
    if (!packInfo.isFile()) {
        refuseInvalid(packPath);
    }
    QFile file(packPath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw SkinPackError(QStringLiteral("无法读取皮肤包：") + packPath + QStringLiteral("（") +
                            file.errorString() + QStringLiteral("）"));
    }
    bool tooMany = false;
    const std::optional<QList<SkinZipEntry>> entries =
        SkinZipDirectory::read(file, limits.maxEntries, &tooMany);
    // Tested before entries, so that too many files gets its own message and not the general one.
    if (tooMany) {
        throw SkinPackError(QStringLiteral("皮肤包里的文件超过 %1 个。").arg(limits.maxEntries));
    }
    if (!entries) {
        refuseInvalid(packPath);
    }
    SkinPackEntryCheck::checkAll(*entries);

    const Archive archive = openArchive(file, packPath);
    checkSameEntries(archive.get(), *entries, packPath);

    // First step that changes the disk; a pack refused above leaves intoDir untouched.
    if (!QDir().mkpath(intoDir)) {
        failWriting(intoDir, QStringLiteral("无法创建文件夹"));
    }
    const QDir into(intoDir);
    Unpacker unpacker(archive.get(), packPath, into, limits);
    for (qsizetype i = 0; i < entries->size(); ++i) {
        // Entries passed over here are not read and add nothing to the byte total.
        if (isUnpacked(QString::fromUtf8(entries->at(i).name))) {
            unpacker.unpack(i, entries->at(i));
        }
    }

    // Both parts are looked for before either is decoded, so a missing project gives the message
    // that names the parts and not the reading error of readProject.
    const QFileInfo project(into.absoluteFilePath(SkinPackFormat::projectEntry));
    if (!project.isFile() ||
        !QFileInfo(into.absoluteFilePath(SkinPackFormat::infoEntry)).isFile()) {
        refuseMissingParts();
    }
    SkinPackContents contents;
    contents.info = readInfo(into, packPath);
    contents.project = readProject(into);
    return contents;
}

} // namespace SkinPackReader
