/*
 * Writes a skin pack in two stages. PackPlan first gives each picture a path inside the pack and
 * collects files, folders, sizes and missing names, so the limits are tested before an archive is
 * opened. write then hands the two documents, the folders and the files to libzip, which reads
 * their data only in zip_close; the text buffers must live until then. Failures are thrown as
 * SkinPackError, and the archive's owner then drops what was added.
 */
#include "SkinPackWriter.h"

#include "platform/FileOps.h"
#include "store/SkinPackError.h"
#include "store/SkinPackFormat.h"
#include "store/SkinPackInfo.h"
#include "store/SkinPackNames.h"
#include "store/SkinPackPictures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <memory>

namespace {

// Unix modes with the file type bits included; setKind puts them into the entry's attributes.
constexpr zip_uint32_t fileMode = 0100644;
constexpr zip_uint32_t folderMode = 0040755;

// Drops the pending entries, so after a failure packPath still holds what it held before.
struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

struct PackedFile
{
    QString source;
    QString entry;
};

// Which files and folders go into the pack under which names.
class PackPlan
{
public:
    explicit PackPlan(const SkinPackLimits &limits)
        : m_limits(limits)
    {}

    // The pack's path for the picture at path, planning it on first sight.
    QString place(const QString &path)
    {
        // Paths with the same canonical form share one packed copy, however the project spells
        // them.
        const QString key = FileOps::canonical(path);
        const auto known = m_placed.constFind(key);
        if (known != m_placed.constEnd()) {
            return *known;
        }
        // cleanPath takes off a trailing slash; with it, fileName() would be empty for a folder
        // path.
        const QFileInfo info(QDir::cleanPath(path));
        const QString name = SkinPackFormat::cleanName(info.fileName());
        QString placed;
        // isDir follows links, so a picture path that is itself a link to a folder is packed as a
        // folder, unlike links found inside one. Two different files named a.png become
        // "pictures/a.png" and "pictures/a (2).png".
        if (info.isDir()) {
            placed = SkinPackFormat::picturePath(m_names.claim(name, true));
            addFolder(info.absoluteFilePath(), placed);
            addFrameRate(info, placed);
        } else if (info.isFile()) {
            placed = SkinPackFormat::picturePath(m_names.claim(name));
            addFile(info, placed);
        } else {
            // A missing picture still claims its name. Otherwise a later picture of the same name
            // would take it, and the missing one would show that picture after unpacking.
            placed = SkinPackFormat::picturePath(m_names.claim(name));
            if (!m_missing.contains(info.fileName())) {
                m_missing.append(info.fileName());
            }
        }
        m_placed.insert(key, placed);
        return placed;
    }

    const QStringList &folders() const { return m_folders; }
    const QList<PackedFile> &files() const { return m_files; }
    const QStringList &missing() const { return m_missing; }
    qint64 bytes() const { return m_bytes; }

private:
    // Runs after each addition, so planning a huge folder stops at the first entry too many. With
    // maxEntries 10, eight planned entries pass (8 + 2) and the ninth throws.
    void countEntry()
    {
        // pack.json and project.skinproj come on top.
        if (m_folders.size() + m_files.size() + 2 > m_limits.maxEntries) {
            throw SkinPackError(
                QStringLiteral("皮肤包里的文件会超过 %1 个，无法导出。").arg(m_limits.maxEntries));
        }
    }

    void addFile(const QFileInfo &info, const QString &entry)
    {
        m_files.append({info.absoluteFilePath(), entry});
        m_bytes += info.size();
        countEntry();
    }

    // The folder with everything in it, as the export copies it: folders that are links are
    // left out.
    void addFolder(const QString &source, const QString &entry)
    {
        // The folder gets an entry of its own, so an empty one survives, and it is listed before
        // its subfolders.
        m_folders.append(entry);
        countEntry();
        // Names clash only within one folder, so each level starts with a fresh set.
        SkinPackNames names;
        const QFileInfoList children = QDir(source).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
        for (const QFileInfo &child : children) {
            const QString name = SkinPackFormat::cleanName(child.fileName());
            if (child.isDir()) {
                // Skipping linked folders also keeps a link to a parent folder from recursing
                // without end.
                if (!child.isSymLink()) {
                    addFolder(child.absoluteFilePath(),
                              entry + QLatin1Char('/') + names.claim(name, true));
                }
            } else if (child.isFile()) {
                // A link to a file is packed as the file it points to; an entry that is neither
                // file nor folder is left out.
                addFile(child, entry + QLatin1Char('/') + names.claim(name));
            }
        }
    }

    // A skin directory's frame folder plays at the rate written beside it.
    void addFrameRate(const QFileInfo &folder, const QString &placed)
    {
        // The rate file has one fixed name, so it can belong to one packed folder only. A second
        // frame folder, placed as "bg_library_frames (2)", goes without.
        if (folder.fileName() != SkinPackFormat::framesFolderName ||
            placed != SkinPackFormat::picturePath(SkinPackFormat::framesFolderName)) {
            return;
        }
        const QFileInfo rate(folder.dir().filePath(SkinPackFormat::frameRateFileName));
        if (!rate.isFile()) {
            return;
        }
        const QString name = m_names.claim(SkinPackFormat::frameRateFileName);
        // A numbered result means another picture already has this name; the rate is then not
        // packed.
        if (name == SkinPackFormat::frameRateFileName) {
            addFile(rate, SkinPackFormat::picturePath(name));
        }
    }

    SkinPackLimits m_limits;
    SkinPackNames m_names;
    QHash<QString, QString> m_placed;
    QStringList m_folders;
    QList<PackedFile> m_files;
    QStringList m_missing;
    qint64 m_bytes = 0;
};

[[noreturn]] void failWriting(const QString &packPath, const QString &reason)
{
    throw SkinPackError(QStringLiteral("无法写入皮肤包：") + packPath + QStringLiteral("（") +
                        reason + QStringLiteral("）"));
}

// For zip_open, which leaves no archive to ask when it fails. The text is copied before
// zip_error_fini, because it belongs to the error object.
QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(archive)));
}

void setKind(zip_t *archive, zip_int64_t index, zip_int32_t method, zip_uint32_t mode,
             const QString &packPath)
{
    // The upper 16 bits of the attributes hold the Unix mode: 0100644 (0x81A4) is stored as
    // 0x81A40000.
    if (zip_set_file_compression(archive, zip_uint64_t(index), method, 0) != 0 ||
        zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                         mode << 16) != 0) {
        failWriting(packPath, zipErrorText(archive));
    }
}

// Takes over source in every case: libzip owns it once zip_file_add succeeds, and it is freed here
// when that fails. A null source is accepted so that callers need not test the result of creating
// it.
void addSource(zip_t *archive, const QString &entry, zip_source_t *source, zip_int32_t method,
               const QString &packPath)
{
    if (!source) {
        failWriting(packPath, zipErrorText(archive));
    }
    const zip_int64_t index =
        zip_file_add(archive, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        failWriting(packPath, zipErrorText(archive));
    }
    setKind(archive, index, method, fileMode, packPath);
}

// Deflated, unless the text is so repetitive that it would expand more than a reader accepts.
zip_int32_t textMethod(const QByteArray &text)
{
    // qCompress only estimates what libzip's deflate will reach, so half the permitted expansion
    // is used as the bound. A text of 100000 bytes that shrinks to 100 has a ratio of 1000 and is
    // stored if maxExpansion / 2 is below that.
    const qint64 deflated = qCompress(text).size();
    return text.size() > deflated * (SkinPackFormat::maxExpansion / 2) ? ZIP_CM_STORE
                                                                       : ZIP_CM_DEFLATE;
}

void addText(zip_t *archive, const QString &entry, const QByteArray &text, const QString &packPath)
{
    // The final 0 tells libzip not to free the buffer. It does not copy it either, so text must
    // stay alive and unchanged until zip_close.
    addSource(archive, entry, zip_source_buffer(archive, text.constData(), text.size(), 0),
              textMethod(text), packPath);
}

} // namespace

QString SkinPackWriteResult::statusText(const QString &packPath) const
{
    QString text = QStringLiteral("皮肤包已导出：") + packPath;
    if (!missing.isEmpty()) {
        text += QStringLiteral("\n以下图片找不到，未打包：") + missing.join(QStringLiteral("、"));
    }
    return text;
}

namespace SkinPackWriter {

SkinPackWriteResult write(const ProjectFile &project, const QString &skinName,
                          const QString &packPath, const SkinPackLimits &limits)
{
    PackPlan plan(limits);
    ProjectFile packed = project;
    packed.exportDir.reset();
    // Has to run before packed.encode(), which writes the new paths, and before plan.bytes() is
    // read.
    SkinPackPictures::forEach(packed, [&plan](QString &path) { path = plan.place(path); });

    const QByteArray info =
        SkinPackInfo::current(skinName, QDateTime::currentDateTimeUtc()).encode();
    const QByteArray document = packed.encode();
    // Counts unpacked bytes, as the reader does, and likewise accepts a total of exactly maxBytes.
    if (plan.bytes() + info.size() + document.size() > limits.maxBytes) {
        throw SkinPackError(QStringLiteral("皮肤包会超过 ") + limits.bytesText() +
                            QStringLiteral("，无法导出。"));
    }

    // The zip library writes into a temporary file beside packPath and renames it over
    // packPath when the archive is closed.
    int error = 0;
    Archive archive(
        zip_open(QFile::encodeName(packPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!archive) {
        failWriting(packPath, zipErrorText(error));
    }
    zip_t *zip = archive.get();
    addText(zip, SkinPackFormat::infoEntry, info, packPath);
    addText(zip, SkinPackFormat::projectEntry, document, packPath);
    for (const QString &folder : plan.folders()) {
        const zip_int64_t index = zip_dir_add(zip, folder.toUtf8().constData(), ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            failWriting(packPath, zipErrorText(zip));
        }
        setKind(zip, index, ZIP_CM_STORE, folderMode, packPath);
    }
    // Stored files have equal packed and unpacked sizes, so the reader's expansion limit does not
    // stop them. Offset 0 and length -1 mean the whole file.
    for (const PackedFile &file : plan.files()) {
        addSource(zip, file.entry,
                  zip_source_file(zip, QFile::encodeName(file.source).constData(), 0, -1),
                  ZIP_CM_STORE, packPath);
    }
    // The sources are read here, so a picture that vanished since planning fails at this point.
    // After a failure the archive is still open, and its owner discards it.
    if (zip_close(zip) != 0) {
        failWriting(packPath, zipErrorText(zip));
    }
    // A successful zip_close has freed the archive; discarding it again would be a double free.
    archive.release(); // closed
    return {plan.missing()};
}

} // namespace SkinPackWriter
