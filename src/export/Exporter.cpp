#include "Exporter.h"

#include "export/ExportError.h"
#include "export/ImageLoader.h"
#include "export/PngWriter.h"
#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "export/RegionPictureWrites.h"
#include "export/SkinDirFormat.h"
#include "media/BinIO.h"
#include "media/IconLibrary.h"
#include "media/VideoToFrames.h"
#include "model/PhotoTransform.h"
#include "model/TextSafety.h"
#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

namespace Exporter {

namespace Internal {

const QString libraryKey = QStringLiteral("library");

QString join(const QString &dir, const QString &name)
{
    return dir + QLatin1Char('/') + name;
}

// True when the canonical path `path` is `ancestor` itself or lies inside it.
bool sameOrBelow(const QString &path, const QString &ancestor)
{
    if (path == ancestor) {
        return true;
    }
    const QString prefix =
        ancestor.endsWith(QLatin1Char('/')) ? ancestor : ancestor + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The files the export reads from disk (region pictures, the library media) and the files the
// caller protects (the sources of the pictures it decoded itself). The clean-up never deletes
// one of them (nor a folder holding one), even when it lies in the skin directory under a name
// the clean-up would otherwise remove.
class InputGuard
{
public:
    explicit InputGuard(const ExportRequest &request)
    {
        for (const SkinRegion &region : request.regions) {
            if (region.hasOwnImage()) {
                m_inputs.append(FileOps::canonical(*region.imagePath));
            }
        }
        const QString media = request.slotMediaPaths.value(libraryKey);
        if (!media.isEmpty()) {
            m_inputs.append(FileOps::canonical(media));
        }
        for (const QString &path : request.protectedPaths) {
            if (!path.isEmpty()) {
                m_inputs.append(FileOps::canonical(path));
            }
        }
    }

    // True when deleting path would remove an input.
    bool holdsInput(const QString &path) const
    {
        const QString target = FileOps::canonical(path);
        return std::any_of(m_inputs.cbegin(), m_inputs.cend(),
                           [&](const QString &input) { return sameOrBelow(input, target); });
    }

    // Deletes a file or folder unless it is or holds an input; failures are ignored.
    void remove(const QString &path) const
    {
        if (!holdsInput(path)) {
            FileOps::removePath(path);
        }
    }

private:
    QStringList m_inputs;
};

// The plain files directly in dir (hidden ones included); empty when it cannot be listed.
QFileInfoList filesIn(const QString &dir)
{
    return QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot);
}

// True when the file name has the given extension after a non-empty stem.
bool hasExtension(const QString &fileName, const QString &extension,
                  Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    return fileName.size() > extension.size() + 1 &&
           fileName.endsWith(QLatin1Char('.') + extension, sensitivity);
}

void writeText(const QString &dir, const QString &fileName, const QByteArray &bytes)
{
    const QString error = FileOps::writeAtomically(join(dir, fileName), bytes);
    if (!error.isEmpty()) {
        throw ExportError::other(QStringLiteral("写入失败：") + fileName + QStringLiteral("（") +
                                 error + QStringLiteral("）"));
    }
}

// Writes text files that follow one another in the export side by side on the shared pool:
// most of an atomic write is waiting for the disk. The first failure in the given order is
// thrown, as writing them one by one would throw it.
void writeTexts(const QString &dir, const QList<std::pair<QString, QByteArray>> &files)
{
    const QStringList errors = QtConcurrent::blockingMapped<QStringList>(
        &WorkerPool::shared(), files, [&dir](const std::pair<QString, QByteArray> &file) {
            return FileOps::writeAtomically(join(dir, file.first), file.second);
        });
    for (qsizetype i = 0; i < errors.size(); ++i) {
        if (!errors[i].isEmpty()) {
            throw ExportError::other(QStringLiteral("写入失败：") + files[i].first +
                                     QStringLiteral("（") + errors[i] + QStringLiteral("）"));
        }
    }
}

// Copies a folder with its files and sub-folders; symbolic links to folders are not followed,
// so a link cycle cannot make the copy endless.
bool copyTree(const QString &source, const QString &target)
{
    if (!QDir().mkpath(target)) {
        return false;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString to = join(target, entry.fileName());
        if (entry.isDir()) {
            if (!entry.isSymLink() && !copyTree(entry.filePath(), to)) {
                return false;
            }
        } else if (!QFile::copy(entry.filePath(), to)) {
            return false;
        }
    }
    return true;
}

// True when both paths name the same folder: the same canonical path, or, for existing ones, the
// same file-system object (a case-insensitive volume spells one folder in several ways).
bool sameLocation(const QString &a, const QString &b)
{
    if (FileOps::canonical(a) == FileOps::canonical(b)) {
        return true;
    }
    // The paths in the file system's own bytes: converting UTF-16 would throw on a name no
    // encoding can hold.
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                       std::filesystem::path(QFile::encodeName(b).toStdString()),
                                       error) &&
           !error;
}

// True when dir may be cleaned up: a skin directory (it holds regions.txt, or the marker of an
// export that began there), a folder that holds nothing but hidden files (such as .DS_Store), or
// no folder yet. Any other folder holds files of someone else that the clean-up would delete.
bool isSkinFolder(const QString &dir)
{
    const QFileInfo info(dir);
    if (!info.exists()) {
        return true;
    }
    if (!info.isDir()) {
        return true; // creating the directory fails, before any file is touched
    }
    if (!info.isReadable()) {
        return false;
    }
    if (QFileInfo::exists(join(dir, SkinDirFormat::regionsFile)) ||
        QFileInfo::exists(join(dir, SkinDirFormat::markerFile))) {
        return true;
    }
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::all_of(names.cbegin(), names.cend(),
                       [](const QString &name) { return name.startsWith(QLatin1Char('.')); });
}

void checkSkinFolder(const QString &dir)
{
    if (!isSkinFolder(dir)) {
        throw ExportError::notSkinFolder(dir);
    }
}

// The regions under the keys they are exported with (SkinDirFormat::exportKeys), with a warning
// for every key that had to change.
QList<SkinRegion> withExportKeys(QList<SkinRegion> regions, QStringList &warnings)
{
    QStringList keys;
    keys.reserve(regions.size());
    for (const SkinRegion &region : std::as_const(regions)) {
        keys.append(region.key);
    }
    const QStringList exported = SkinDirFormat::exportKeys(keys);
    for (qsizetype i = 0; i < regions.size(); ++i) {
        SkinRegion &region = regions[i];
        const QString &key = exported.at(i);
        if (key == region.key) {
            continue;
        }
        if (key == SkinRegion::sanitizeKey(region.key)) {
            warnings.append(QStringLiteral("区域名「") + region.key +
                            QStringLiteral("」含有不能用作文件名的字符，已改为「") + key +
                            QStringLiteral("」导出"));
        } else {
            warnings.append(QStringLiteral("区域名「") + region.key +
                            QStringLiteral("」与其他区域或皮肤目录里的文件重名，已改为「") + key +
                            QStringLiteral("」导出"));
        }
        region.key = key;
    }
    return regions;
}

// Refuses directories that would put files outside the export root or into an icon template
// folder, before anything is created. dir must name an entry directly in the export root; the
// check is made on the paths as written, so a skin directory that is a symbolic link (to
// wherever the user keeps it) is accepted, unless the link leads back to the export root or a
// folder holding it. The template folders are compared as locations, so no spelling or link
// reaches one of them.
void checkDirectory(const QString &dir, const QString &exportRoot)
{
    const QFileInfo entry(QDir::cleanPath(dir));
    const QString name = entry.fileName();
    if (exportRoot.isEmpty() || QDir::cleanPath(entry.path()) != QDir::cleanPath(exportRoot) ||
        name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        FileOps::isSameOrInside(exportRoot, dir)) {
        throw ExportError::other(QStringLiteral("皮肤目录不在导出文件夹之内，请换一个皮肤名称：") +
                                 dir);
    }
    const QStringList iconDirs = AppPaths::iconDirs();
    for (const QString &iconDir : iconDirs) {
        if (sameLocation(iconDir, dir)) {
            throw ExportError::other(
                QStringLiteral("皮肤目录与图标模板文件夹相同，请换一个皮肤名称：") + dir);
        }
    }
}

enum class MediaKind { None, Gif, Video, Folder };

struct LibraryMedia
{
    MediaKind kind = MediaKind::None;
    QString path;
};

LibraryMedia libraryMedia(const ExportRequest &request)
{
    const QString media = request.slotMediaPaths.value(libraryKey);
    if (media.isEmpty()) {
        return {};
    }
    const QFileInfo info(media);
    if (info.isDir()) {
        return {MediaKind::Folder, media};
    }
    if (info.suffix().toLower() == QStringLiteral("gif")) {
        return {MediaKind::Gif, media};
    }
    return {MediaKind::Video, media};
}

// The library background may not be taken from where the export is about to delete or copy:
// a folder holding the skin directory would be copied into itself, and anything inside
// bg_library_frames would be gone before it is read. A region picture in bg_library_frames is
// refused only when a video or another folder replaces that folder; otherwise the InputGuard
// keeps the folder. Checked before any file is touched.
void checkLibraryInputs(const ExportRequest &request, const LibraryMedia &media, const QString &dir,
                        const QString &frames)
{
    const QString canonicalFrames = FileOps::canonical(frames);
    const bool keepsFrames =
        media.kind == MediaKind::Folder && FileOps::canonical(media.path) == canonicalFrames;
    if (media.kind == MediaKind::Folder && !keepsFrames &&
        FileOps::isSameOrInside(dir, media.path)) {
        throw ExportError::other(
            QStringLiteral("歌单底图文件夹包含皮肤目录，无法复制到皮肤目录里：") + media.path);
    }
    if (keepsFrames) {
        return;
    }
    if (media.kind != MediaKind::None && FileOps::isSameOrInside(media.path, frames)) {
        throw ExportError::other(
            QStringLiteral(
                "歌单底图位于 bg_library_frames 文件夹里，导出会替换该文件夹，请先把它移到别处：") +
            media.path);
    }
    if (media.kind != MediaKind::Video && media.kind != MediaKind::Folder) {
        return;
    }
    for (const SkinRegion &region : request.regions) {
        if (region.hasOwnImage() && FileOps::isSameOrInside(*region.imagePath, frames)) {
            throw ExportError::other(
                QStringLiteral("区域「") + region.key +
                QStringLiteral("」的单独图片位于 bg_library_frames "
                               "文件夹里，导出会替换该文件夹，请先把它移到别处：") +
                *region.imagePath);
        }
    }
}

// A layer drawn from a region picture, at its size in pixels.
struct RegionLayer
{
    SkinRegion region;
    QSize pixels;
};

// One picture file to decode for the layers drawn from it.
struct RegionDecode
{
    QString path;
    QImage picture;
    std::vector<RegionLayer> layers = {};
    int denominator = 1;
    CoversUse covers = {};
    bool windowed = false;
};

// The pictures of the regions that neither the picture cache nor the layer cache holds yet, each
// path once with every layer drawn from it; decodeOf gets each path's index.
std::vector<RegionDecode> regionDecodes(const QList<SkinRegion> &regions, const QSize &canvasPixels,
                                        QHash<QString, qsizetype> &decodeOf)
{
    std::vector<RegionDecode> decodes;
    for (const SkinRegion &region : regions) {
        if (!region.imagePath) {
            continue;
        }
        const QString &path = *region.imagePath;
        if (path.isEmpty() || RegionArtwork::isCached(path)) {
            continue;
        }
        const QRect r =
            RegionArtwork::pixelRect(region, canvasPixels.width(), canvasPixels.height());
        if (RegionArtwork::hasReducedLayer(region, QRectF(QPointF(), r.size()))) {
            continue; // rendered by an earlier check of the same picture
        }
        if (const auto known = decodeOf.constFind(path); known != decodeOf.cend()) {
            decodes[size_t(*known)].layers.push_back({region, r.size()});
            continue;
        }
        decodeOf.insert(path, qsizetype(decodes.size()));
        decodes.push_back({path, QImage(), {{region, r.size()}}});
    }
    for (RegionDecode &decode : decodes) {
        decode.covers = [layers = decode.layers](const QSize &size) {
            return std::all_of(layers.begin(), layers.end(), [&](const RegionLayer &layer) {
                return RegionArtwork::coversLayer(layer.region, layer.pixels, size);
            });
        };
    }
    return decodes;
}

// Decodes the picture as large as its layers need. A picture decoded only where its layers draw
// from is good for them alone: they are rendered into the layer cache now, and the picture is
// not kept for anything else.
void decodeRegionPicture(RegionDecode &decode)
{
    if (!QFileInfo::exists(decode.path)) {
        return;
    }
    // Only the rows some layer draws from: a picture in a flat cell shows a band of itself.
    const RowsUsed rows = [&decode](const QSize &size) {
        std::pair<int, int> used = {size.height(), 0};
        for (const RegionLayer &layer : decode.layers) {
            const std::pair<int, int> rows =
                RegionArtwork::rowsUsedByLayer(layer.region, layer.pixels, size);
            used = {std::min(used.first, rows.first), std::max(used.second, rows.second)};
        }
        return used.first < used.second ? used : std::pair<int, int>{0, size.height()};
    };
    ReducedPicture decoded = loadCGImageCovering(decode.path, decode.covers, rows);
    if (decoded.windowed) {
        for (const RegionLayer &layer : decode.layers) {
            RegionArtwork::cacheReducedLayer(layer.region, QRectF(QPointF(), layer.pixels),
                                             decoded.picture);
        }
    }
    decode.picture = std::move(decoded.picture);
    decode.denominator = decoded.denominator;
    decode.windowed = decoded.windowed;
}

// Makes sure every region picture is readable, and in the picture cache, before any file of
// the directory changes; a region whose path is present has a picture, even when the path is
// empty. The pictures not yet cached are decoded in parallel, each path once, yet the outcome is
// that of checking the regions one after another: the first region in order whose picture
// cannot be read throws, and only the pictures of the regions before it enter the cache.
//
// Each picture is decoded only as large as the largest layer drawn from it needs (see
// loadCGImageCovering), and cached apart from the full pictures the editor shows.
void checkRegionPictures(const QList<SkinRegion> &regions, const QSize &canvasPixels)
{
    QHash<QString, qsizetype> decodeOf;
    std::vector<RegionDecode> decodes = regionDecodes(regions, canvasPixels, decodeOf);
    QtConcurrent::blockingMap(&WorkerPool::shared(), decodes, decodeRegionPicture);
    for (const SkinRegion &region : regions) {
        if (!region.imagePath) {
            continue;
        }
        const QString &path = *region.imagePath;
        const auto decode = decodeOf.constFind(path);
        if (decode == decodeOf.cend()) {
            if (path.isEmpty()) {
                throw ExportError::regionImage(region.key, path);
            }
            continue; // cached before the check
        }
        const RegionDecode &decoded = decodes[size_t(*decode)];
        if (decoded.picture.isNull()) {
            throw ExportError::regionImage(region.key, path);
        }
        if (!decoded.windowed && !RegionArtwork::isCached(path)) {
            RegionArtwork::cacheImage(path, decoded.picture, decoded.denominator);
        }
    }
}

// The two largest encodings, background.png from the canvas and the still library background,
// depend on nothing else; they start as soon as the canvas exists and run alongside the checks.
// Their files are still written in their own steps. Waits for both when destroyed, so no encoding
// outlives an export that stops early.
class EarlyEncodings
{
public:
    EarlyEncodings(const QImage &canvas, const QImage &libraryStill)
    {
        if (!libraryStill.isNull()) {
            m_library = QtConcurrent::run(&WorkerPool::shared(), [libraryStill] {
                return encodePNG(scaled(libraryStill, maxSide));
            });
        }
        m_background = QtConcurrent::run(&WorkerPool::shared(),
                                         [canvas] { return encodePNG(scaled(canvas, maxSide)); });
    }

    ~EarlyEncodings()
    {
        m_background.waitForFinished();
        m_library.waitForFinished();
    }

    EarlyEncodings(const EarlyEncodings &) = delete;
    EarlyEncodings &operator=(const EarlyEncodings &) = delete;

    // The encoded files; nothing when encoding failed (or there is no still).
    std::optional<QByteArray> background() { return m_background.result(); }
    std::optional<QByteArray> library()
    {
        return m_library.isValid() ? m_library.result() : std::nullopt;
    }

private:
    QFuture<std::optional<QByteArray>> m_background;
    QFuture<std::optional<QByteArray>> m_library;
};

// The still library background comes encoded from early.
void writeLibraryBackground(const ExportRequest &request, const LibraryMedia &media,
                            const QString &dir, const QString &frames, const InputGuard &guard,
                            EarlyEncodings &early, ExportProgress *progress)
{
    const QString fps = join(dir, SkinDirFormat::libraryFpsFile);
    const QStringList libraryFiles = SkinDirFormat::libraryBackgroundFiles();

    if (media.kind == MediaKind::None) {
        guard.remove(frames);
        guard.remove(fps);
        for (const QString &name : libraryFiles) {
            guard.remove(join(dir, name));
        }
        const QImage still = request.slotImages.value(libraryKey);
        if (!still.isNull()) {
            writeEncodedPNG(early.library(), join(dir, SkinDirFormat::libraryPng));
        }
        return;
    }

    // A library file that is itself the chosen media stays until it has been read.
    for (const QString &name : libraryFiles) {
        guard.remove(join(dir, name));
    }
    switch (media.kind) {
    case MediaKind::Gif: {
        guard.remove(frames);
        const QString target = join(dir, SkinDirFormat::libraryGif);
        if (FileOps::canonical(media.path) != FileOps::canonical(target)) {
            FileOps::removePath(target);
            if (!QFile::copy(media.path, target)) {
                throw ExportError::other(QStringLiteral("无法复制歌单底图：") + media.path);
            }
        }
        guard.remove(fps);
        break;
    }
    case MediaKind::Video: {
        VideoToFrames::FrameProgress frameProgress;
        if (progress) {
            progress->setStage(ExportProgress::Stage::VideoFrames);
            frameProgress = [progress](int done, int total) { progress->setFrames(done, total); };
        }
        VideoToFrames::convert(media.path, frames, 900, 10, 300, 0.6, frameProgress);
        break;
    }
    case MediaKind::Folder:
        if (FileOps::canonical(media.path) != FileOps::canonical(frames)) {
            FileOps::removePath(frames);
            if (!copyTree(media.path, frames)) {
                throw ExportError::other(QStringLiteral("无法复制歌单底图文件夹：") + media.path);
            }
            // Another skin directory's frames play at that directory's own rate.
            const QFileInfo chosen(QDir::cleanPath(media.path));
            const QString chosenFps = chosen.dir().filePath(SkinDirFormat::libraryFpsFile);
            if (chosen.fileName() == SkinDirFormat::libraryFramesDir &&
                QFileInfo(chosenFps).isFile()) {
                FileOps::removePath(fps);
                if (!QFile::copy(chosenFps, fps)) {
                    throw ExportError::other(QStringLiteral("无法复制歌单底图帧率文件：") +
                                             chosenFps);
                }
            }
        }
        break;
    case MediaKind::None:
        break;
    }
}

void writeIcons(const ExportRequest &request, const QString &dir, const InputGuard &guard,
                ExportResult &result)
{
    QSet<QString> replaced;
    for (const IconReplacement &icon : request.icons) {
        replaced.insert(icon.iconTemplate.name);
    }
    QSet<QString> known;
    const QList<IconTemplate> templates = IconLibrary::scan();
    for (const IconTemplate &iconTemplate : templates) {
        known.insert(iconTemplate.name);
    }
    const QFileInfoList entries = filesIn(dir);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (hasExtension(name, SkinDirFormat::binExtension, Qt::CaseInsensitive) &&
            known.contains(name) && !replaced.contains(name)) {
            guard.remove(entry.filePath());
        }
    }

    for (const IconReplacement &icon : request.icons) {
        const IconTemplate &iconTemplate = icon.iconTemplate;
        if (!iconTemplate.header.supported()) {
            result.warnings.append(iconTemplate.name + QStringLiteral("：不支持的格式 fmt ") +
                                   QString::number(iconTemplate.header.fmt) +
                                   QStringLiteral("，已跳过"));
            continue;
        }
        const std::optional<QByteArray> pixels = BinIO::pixels(icon.picture, iconTemplate.header);
        if (!pixels) {
            result.warnings.append(iconTemplate.name + QStringLiteral("：生成像素失败，已跳过"));
            continue;
        }
        BinIO::write(*pixels, iconTemplate.header, join(dir, iconTemplate.name));
        ++result.iconCount;
    }
}

} // namespace Internal

QString safeSkinName(const QString &name)
{
    // Control characters would split the lines that name the folder, and half a surrogate pair
    // is no name a file system can store.
    QString safe = TextSafety::withoutControls(name.trimmed(), QLatin1Char('_'));
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char(':'), QLatin1Char('_'));
    if (safe.isEmpty()) {
        return QStringLiteral("我的皮肤");
    }
    // "." and ".." would name the export root itself or its parent.
    if (std::all_of(safe.cbegin(), safe.cend(), [](QChar c) { return c == QLatin1Char('.'); })) {
        safe.fill(QLatin1Char('_'));
    }
    return safe;
}

double libraryBandTop(double slotMid, double slotLibrary)
{
    double floor = slotMid + 0.02;
    if (slotMid <= 0.05) {
        floor = 0.07;
    } else if (slotMid > 0.9) {
        floor = 0.92;
    }
    return std::min(std::max(slotLibrary, floor), 0.98);
}

namespace Internal {

ExportResult exportSkin(const ExportRequest &request, ExportProgress *progress)
{
    ExportResult result;

    // Directory.
    const QString dir = QDir::cleanPath(join(request.exportRoot, safeSkinName(request.skinName)));
    checkDirectory(dir, request.exportRoot);
    checkSkinFolder(dir);
    if (!QDir().mkpath(dir)) {
        throw ExportError::other(QStringLiteral("无法创建皮肤目录：") + dir);
    }
    result.dir = dir;

    // Canvas.
    const QImage canvas =
        renderCanvas(request.transform, request.image, int(PhotoTransform::canvasWidth));
    if (canvas.isNull() || canvas.width() < 4 || canvas.height() < 4) {
        throw ExportError::badImage();
    }
    result.canvasPixels = canvas.size();
    // The still library background is only written without library media.
    const LibraryMedia media = libraryMedia(request);
    EarlyEncodings early(
        canvas, media.kind == MediaKind::None ? request.slotImages.value(libraryKey) : QImage());

    // Region limit.
    QList<SkinRegion> regions = request.regions;
    if (regions.size() > engineMaxRegions) {
        result.warnings.append(QStringLiteral("引擎最多读取 %1 个区域，已忽略第 %2 个之后的 %3 个")
                                   .arg(engineMaxRegions)
                                   .arg(engineMaxRegions + 1)
                                   .arg(regions.size() - engineMaxRegions));
        regions = regions.first(engineMaxRegions);
    }

    // Region pictures must all be readable before any file of the directory changes. Those being
    // decoded ahead are waited for: checking them now would decode them once more.
    QFuture<void> prepared = request.regionPicturesPrepared;
    prepared.waitForFinished();
    checkRegionPictures(regions, canvas.size());
    const InputGuard guard(request);
    const QString frames = join(dir, SkinDirFormat::libraryFramesDir);
    checkLibraryInputs(request, media, dir, frames);
    regions = withExportKeys(regions, result.warnings);

    // The mark of a skin directory comes first, so that an export stopping half-way leaves a
    // directory the next export recognises. The region pictures encode meanwhile; their files
    // are written once it is there.
    RegionPictureWrites pictures(regions, canvas, dir);
    writeText(dir, SkinDirFormat::markerFile, SkinDirFormat::markerText);
    pictures.allowWrites();

    // PNG clean-up.
    QSet<QString> keep = {SkinDirFormat::backgroundPng};
    for (const SkinRegion &region : std::as_const(regions)) {
        keep.insert(SkinDirFormat::regionPictureName(region.key));
    }
    const QFileInfoList entries = filesIn(dir);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (hasExtension(name, SkinDirFormat::pngExtension) && !keep.contains(name)) {
            guard.remove(entry.filePath());
        }
    }

    // Region pictures, then background.png: it is encoding on the pool already, and a job of the
    // pictures waiting for it would hold a thread that the others need.
    pictures.finish();
    writeEncodedPNG(early.background(), join(dir, SkinDirFormat::backgroundPng));

    // One-line text files.
    const QByteArray fontColor = SkinDirFormat::fontColorText(request.fontColor);
    writeTexts(dir, {{SkinDirFormat::backgroundOpacityFile,
                      SkinDirFormat::opacityText(request.backgroundOpacity)},
                     {SkinDirFormat::fontColorFile, fontColor},
                     {SkinDirFormat::videoFontColorFile, fontColor}});

    // Files of older layouts.
    const QStringList legacy = SkinDirFormat::legacyFiles();
    for (const QString &name : legacy) {
        guard.remove(join(dir, name));
    }

    // Library background, its transform and its band.
    writeLibraryBackground(request, media, dir, frames, guard, early, progress);
    if (progress) {
        progress->setStage(ExportProgress::Stage::Writing);
    }
    writeTexts(dir,
               {{SkinDirFormat::libraryTransformFile,
                 SkinDirFormat::libraryTransformText(request.libraryScale, request.libraryOffsetX,
                                                     request.libraryOffsetY)},
                {SkinDirFormat::bgSlotsFile,
                 SkinDirFormat::bgSlotsText(libraryBandTop(request.slotMid, request.slotLibrary),
                                            request.slotOpacity.value(libraryKey, 1.0))}});
    guard.remove(join(dir, SkinDirFormat::videoSafeFile));

    // The region table.
    writeText(dir, SkinDirFormat::regionsFile, SkinDirFormat::regionsText(regions));
    result.regionCount = int(regions.size());

    // Icons.
    writeIcons(request, dir, guard, result);
    return result;
}

} // namespace Internal

QFuture<void> prepareRegionPictures(const QList<SkinRegion> &regions)
{
    using namespace Internal;
    QHash<QString, qsizetype> decodeOf;
    // Owned by the work itself, which outlives this call.
    const auto decodes = std::make_shared<std::vector<RegionDecode>>(
        regionDecodes(regions.first(std::min<qsizetype>(regions.size(), engineMaxRegions)),
                      canvasPixelSize(int(PhotoTransform::canvasWidth)), decodeOf));
    return QtConcurrent::map(&WorkerPool::shared(), *decodes, [decodes](RegionDecode &decode) {
        decodeRegionPicture(decode);
        if (!decode.picture.isNull() && !decode.windowed && !RegionArtwork::isCached(decode.path)) {
            RegionArtwork::cacheImage(decode.path, decode.picture, decode.denominator);
        }
        decode.picture = QImage();
    });
}

ExportResult exportSkin(const ExportRequest &request, ExportProgress *progress)
{
    try {
        return Internal::exportSkin(request, progress);
    } catch (const OperationError &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw ExportError::other(QStringLiteral("内存不足，导出已停止。"));
    } catch (const std::exception &error) {
        // A library's own failure: its text is English at best, so it follows in brackets.
        throw ExportError::other(QStringLiteral("导出时出现意外错误（") +
                                 QString::fromLocal8Bit(error.what()) + QStringLiteral("）"));
    }
}

} // namespace Exporter
