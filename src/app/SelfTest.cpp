/*
 * Runs one skin export without a window and reads the result back, printing OK or FAIL for the
 * region lines and the icons. Settings carries the options through the run: the command line is
 * parsed first, then a project fills what was left open, then regions get their pictures and
 * transforms. The photo and the region pictures decode on the shared worker pool meanwhile. The
 * exit status is 2 without a photo path, 1 when the project, the photo or the export fails, and 0
 * otherwise, even if a check printed FAIL.
 */
#include "SelfTest.h"

#include "app/CommandLine.h"
#include "export/ExportError.h"
#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "export/Raster.h"
#include "export/SkinDirFormat.h"
#include "media/BinIO.h"
#include "media/IconLibrary.h"
#include "model/CodePointOrder.h"
#include "model/NumberText.h"
#include "model/PhotoTransform.h"
#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"
#include "model/SkinRegion.h"
#include "model/TextSafety.h"
#include "platform/AppPaths.h"
#include "platform/FileOps.h"
#include "platform/OperationError.h"
#include "platform/WorkerPool.h"
#include "store/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include <sys/stat.h>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Doubles as the mark for "not named yet": applyProject takes the project's name only while the
// setting still equals this text.
const QString defaultSkinName = QStringLiteral("自检皮肤");

const QString usageText = QStringLiteral(
    "用法：--selftest [--photo <图片> | --project 工程.skinproj] [--name 名称] [--out 目录] "
    "[--regions N] [--scale S] [--offx X] [--offy Y] [--icon 模板=图片] "
    "[--region-image 区域名=图片] [--region-tf 区域名=缩放,偏移X,偏移Y]");

// regions.txt is a few kilobytes; anything far larger is not worth echoing.
constexpr qint64 maxRegionsTextBytes = 4 * 1024 * 1024;

// Writes whole UTF-8 lines, each ended by a line feed.
class Printer
{
public:
    // Keeps references only, so both devices must outlive the printer.
    Printer(QIODevice &out, QIODevice &err)
        : m_out(out)
        , m_err(err)
    {}

    void out(const QString &line) { write(m_out, line); }
    void err(const QString &line) { write(m_err, line); }

private:
    static void write(QIODevice &device, const QString &line)
    {
        // Text and line feed go out in one write, so an unbuffered device gets the line whole.
        device.write((line + QLatin1Char('\n')).toUtf8());
    }

    QIODevice &m_out;
    QIODevice &m_err;
};

// One wanted icon change, from --icon or from the project; resolveIcons matches the name against
// the icon library and loads the picture.
struct IconArg
{
    QString templateName;
    QString picturePath;
};

// What the arguments ask for, before the project is read.
struct Settings
{
    std::optional<QString> photoPath;
    QString skinName = defaultSkinName;
    std::optional<QString> outputRoot;
    std::optional<QString> projectPath;
    // 4 selects the default layout and 0 means no regions, see countedRegions.
    int regionCount = 4;
    PhotoTransform transform;
    // Set by --scale, --offx and --offy alike, even when their value was unusable; applyProject
    // then leaves the project's whole transform aside.
    bool transformGiven = false;
    QList<IconArg> icons;
    QList<RegionImageArg> regionImages;
    QList<RegionTransformArg> regionTransforms;
    // Words that are no known option, by position: photo, skin name, output root.
    QStringList freeArguments;
};

// Reads the options in one pass and then fills gaps from the free arguments. A malformed icon or
// region option is reported and skipped without ending the run. An unknown word, a misspelt option
// included, counts as a free argument and so shifts the positions of those after it.
Settings parseSettings(const QStringList &args, Printer &printer)
{
    Settings settings;
    const qsizetype count = args.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &option = args[i];
        // Advances the loop's own i, so a consumed value is not looked at again as an option. At
        // the end of the list it returns nothing and leaves i alone.
        const auto takeValue = [&]() -> std::optional<QString> {
            if (i + 1 < count) {
                return args[++i];
            }
            return std::nullopt;
        };
        if (option == QLatin1String("--photo")) {
            // Assigned even when no value followed: a last "--photo" leaves the path unset, and a
            // free argument or the project may still supply it.
            settings.photoPath = takeValue();
        } else if (option == QLatin1String("--name")) {
            // The name is not optional in Settings, so here a missing value keeps the name found
            // so far.
            if (const std::optional<QString> value = takeValue()) {
                settings.skinName = *value;
            }
        } else if (option == QLatin1String("--out")) {
            settings.outputRoot = takeValue();
        } else if (option == QLatin1String("--project")) {
            settings.projectPath = takeValue();
        } else if (option == QLatin1String("--regions")) {
            const std::optional<QString> value = takeValue();
            const std::optional<int> n = value ? CommandLine::integerValue(*value) : std::nullopt;
            // "7" stays 7, "-2" becomes 0 and thus no regions, and "abc" or a missing value gives
            // 4.
            settings.regionCount = n ? (*n < 1 ? 0 : *n) : 4;
        } else if (option == QLatin1String("--scale")) {
            const std::optional<QString> value = takeValue();
            const std::optional<double> v =
                value ? CommandLine::decimalValue(*value) : std::nullopt;
            settings.transform.scale = v ? PhotoTransform::clampedScale(*v) : 1.0;
            settings.transformGiven = true;
        } else if (option == QLatin1String("--offx") || option == QLatin1String("--offy")) {
            const std::optional<QString> value = takeValue();
            const std::optional<double> v =
                value ? CommandLine::decimalValue(*value) : std::nullopt;
            const double offset = v ? PhotoTransform::clampedOffset(*v) : 0.0;
            if (option == QLatin1String("--offx")) {
                settings.transform.offsetX = offset;
            } else {
                settings.transform.offsetY = offset;
            }
            settings.transformGiven = true;
        } else if (option == QLatin1String("--icon")) {
            const std::optional<QString> value = takeValue();
            const auto pair = value ? CommandLine::splitAtEquals(*value) : std::nullopt;
            // The value is already consumed here, so a malformed one is dropped together with its
            // option and parsing goes on behind it.
            if (!pair) {
                printer.err(QStringLiteral("--icon 需要 <模板名>=<图片路径>"));
                continue;
            }
            settings.icons.append({pair->first, pair->second});
        } else if (option == QLatin1String("--region-image")) {
            const std::optional<QString> value = takeValue();
            const auto pair = value ? CommandLine::splitAtEquals(*value) : std::nullopt;
            if (!pair) {
                printer.err(QStringLiteral("--region-image 需要 <区域名>=<图片路径>"));
                continue;
            }
            settings.regionImages.append({pair->first, pair->second});
        } else if (option == QLatin1String("--region-tf")) {
            const std::optional<QString> value = takeValue();
            const auto tf = value ? parseRegionTransform(*value) : std::nullopt;
            if (!tf) {
                printer.err(QStringLiteral("--region-tf 需要 <区域名>=<缩放>,<偏移X>,<偏移Y>"));
                continue;
            }
            settings.regionTransforms.append(*tf);
        } else {
            settings.freeArguments.append(option);
        }
    }

    const QStringList &free = settings.freeArguments;
    // The first free argument keeps its place as the photo even when --photo was given: in
    // "--photo a.png b.png Neon" the photo is a.png, b.png goes unused and the name is Neon.
    if (!settings.photoPath && !free.isEmpty()) {
        settings.photoPath = free[0];
    }
    // Unlike the photo and the output root, a free skin name wins over the option.
    if (free.size() > 1) {
        settings.skinName = free[1];
    }
    if (!settings.outputRoot && free.size() > 2) {
        settings.outputRoot = free[2];
    }

    // Pictures named on the command line are taken from the working directory, and kept
    // absolute from here on.
    const QString base = QDir::currentPath();
    // An empty path comes back empty, so the later test for a missing photo still recognises it.
    if (settings.photoPath) {
        settings.photoPath = CommandLine::absolutePath(*settings.photoPath, base);
    }
    for (RegionImageArg &image : settings.regionImages) {
        image.path = CommandLine::absolutePath(image.path, base);
    }
    for (IconArg &icon : settings.icons) {
        icon.picturePath = CommandLine::absolutePath(icon.picturePath, base);
    }
    return settings;
}

// Folds the project's fields into the settings the command line left open.
void applyProject(const ProjectFile &project, Settings &settings)
{
    // Taken as the project holds it: the step that makes command-line paths absolute ran earlier,
    // in parseSettings.
    if (!settings.photoPath) {
        settings.photoPath = project.photoPath;
    }
    if (settings.skinName == defaultSkinName) {
        settings.skinName = project.skinName;
    }
    // An empty folder name in the project counts as none, which leaves the choice to outputRoot.
    if (!settings.outputRoot && project.exportDir && !project.exportDir->isEmpty()) {
        settings.outputRoot = *project.exportDir;
    }
    // The transform is taken as a whole or not at all: with just "--offx 0.1" on the command line,
    // the project's scale and vertical offset are not used either.
    if (!settings.transformGiven) {
        settings.transform.scale = PhotoTransform::clampedScale(project.photoScale.value_or(1.0));
        settings.transform.offsetX =
            PhotoTransform::clampedOffset(project.photoOffsetX.value_or(0.0));
        settings.transform.offsetY =
            PhotoTransform::clampedOffset(project.photoOffsetY.value_or(0.0));
    }
    // Appended behind the icons of the command line without replacing them, so a template named in
    // both places is in the list twice.
    if (project.icons) {
        for (const ProjectIcon &icon : *project.icons) {
            settings.icons.append({icon.templateName, icon.source});
        }
    }
}

QList<SkinRegion> projectRegions(const ProjectFile &project)
{
    QList<SkinRegion> regions;
    regions.reserve(project.regions.size());
    for (int i = 0; i < project.regions.size(); ++i) {
        regions.append(project.regions[i].toSkinRegion(i));
    }
    return regions;
}

// 4 gets the default layout rather than the grid, 6 goes to gridLayout, and 0 gives an empty list
// without calling it.
QList<SkinRegion> countedRegions(int count)
{
    if (count == 4) {
        return SkinRegion::defaults();
    }
    if (count < 1) {
        return {};
    }
    return SkinRegion::gridLayout(count);
}

// Returns the first region with that key, or null. The pointer leads into the list itself, so the
// callers' changes land there; it must not be kept once regions are added or removed.
SkinRegion *findRegion(QList<SkinRegion> &regions, const QString &key)
{
    const auto it = std::find_if(regions.begin(), regions.end(),
                                 [&](const SkinRegion &region) { return region.key == key; });
    return it == regions.end() ? nullptr : &*it;
}

// Whether the export will read each picture. They are decoded in parallel at the smallest scale
// the decoder has, which fails where a full decode fails, and kept out of the picture cache: the
// export then decodes each picture only as large as its region needs.
QList<bool> regionPicturesReadable(const QList<RegionImageArg> &images)
{
    // Waits for all pictures and returns the answers in the order of the input, which
    // applyRegionImages needs to pair them by index.
    return QtConcurrent::blockingMapped<QList<bool>>(
        &WorkerPool::shared(), images, [](const RegionImageArg &image) {
            // Accepting whatever size is offered lets the loader stop at its smallest reduction.
            const Exporter::CoversUse anySize = [](const QSize &) { return true; };
            return !Exporter::loadCGImageCovering(image.path, anySize).picture.isNull();
        });
}

// What the region options change, as lines for the report.
void applyRegionImages(const QList<RegionImageArg> &images, QList<SkinRegion> &regions,
                       QStringList &lines)
{
    // Runs over the whole list before the loop, pictures for unknown regions included, so that
    // both lists share their indexes.
    const QList<bool> readable = regionPicturesReadable(images);
    for (qsizetype i = 0; i < images.size(); ++i) {
        const RegionImageArg &image = images.at(i);
        SkinRegion *region = findRegion(regions, image.key);
        if (!region) {
            lines.append(QStringLiteral("  [warn] 找不到区域 ") + image.key +
                         QStringLiteral("，忽略 --region-image"));
            continue;
        }
        // Only a warning: the path is stored below all the same, so the export meets the
        // unreadable picture itself.
        if (!readable.at(i)) {
            lines.append(QStringLiteral("  [warn] 读不到区域图片 ") + image.path +
                         QStringLiteral("（区域 ") + image.key + QStringLiteral("），导出会中止"));
        }
        region->imagePath = image.path;
        lines.append(QStringLiteral("区域图片: ") + image.key + QStringLiteral(" ← ") + image.path);
    }
}

// Has to run after applyRegionImages, or a region that gets its picture from --region-image would
// be reported as having none. The report shows the clamped numbers that were stored, not those
// typed.
void applyRegionTransforms(const QList<RegionTransformArg> &transforms, QList<SkinRegion> &regions,
                           QStringList &lines)
{
    for (const RegionTransformArg &tf : transforms) {
        SkinRegion *region = findRegion(regions, tf.key);
        if (!region) {
            lines.append(QStringLiteral("  [warn] 找不到区域 ") + tf.key +
                         QStringLiteral("，忽略 --region-tf"));
            continue;
        }
        region->imageScale = SkinRegion::clampedImageScale(tf.scale);
        region->imageOffsetX = SkinRegion::clampedImageOffset(tf.offsetX);
        region->imageOffsetY = SkinRegion::clampedImageOffset(tf.offsetY);
        // The transform stays stored either way; the line only tells the user that there is no
        // picture for it to act on.
        if (!region->imagePath) {
            lines.append(QStringLiteral("  [warn] 区域 ") + tf.key +
                         QStringLiteral(" 没有独立图片，--region-tf 不生效"));
        }
        lines.append(QStringLiteral("区域图片变换: ") + tf.key + QStringLiteral(" scale=") +
                     NumberText::fixed(region->imageScale, 2) + QStringLiteral(" offx=") +
                     NumberText::fixed(region->imageOffsetX, 2) + QStringLiteral(" offy=") +
                     NumberText::fixed(region->imageOffsetY, 2));
    }
}

// Pairs each wanted icon with its template and decoded picture. An icon that fails one of the
// three tests is dropped with a warning and the export goes on without it, so checkIcons later
// looks only at the ones that passed.
QList<IconReplacement> resolveIcons(const QList<IconArg> &icons, Printer &printer)
{
    QList<IconReplacement> replacements;
    // Spares the library scan when there is nothing to match.
    if (icons.isEmpty()) {
        return replacements;
    }
    const QList<IconTemplate> templates = IconLibrary::scan();
    for (const IconArg &icon : icons) {
        const auto found =
            std::find_if(templates.begin(), templates.end(),
                         [&](const IconTemplate &t) { return t.name == icon.templateName; });
        if (found == templates.end()) {
            printer.out(QStringLiteral("  [warn] 找不到模板 ") + icon.templateName);
            continue;
        }
        // Tested before the picture is loaded, so an unsupported format costs no decode.
        if (found->header.bytesPerPixel() == 0) {
            printer.out(QStringLiteral("  [warn] 模板 ") + icon.templateName +
                        QStringLiteral(" 的 fmt ") + QString::number(found->header.fmt) +
                        QStringLiteral(" 不支持，跳过"));
            continue;
        }
        const QImage picture = Exporter::loadCGImage(icon.picturePath);
        if (picture.isNull()) {
            printer.out(QStringLiteral("  [warn] 读不到图片 ") + icon.picturePath);
            continue;
        }
        replacements.append({*found, picture});
    }
    return replacements;
}

// The canvas the export renders draws the photo at transform's rectangle; a decode of at least
// that many pixels loses nothing.
Exporter::CoversUse canvasCovering(const PhotoTransform &transform)
{
    const QSizeF canvas(Exporter::canvasPixelSize(int(PhotoTransform::canvasWidth)));
    // Captured by copy, because the returned function runs on a worker after this call has ended.
    // If the photo is drawn 1000 pixels wide, a decode 1000 wide passes and one 500 wide is
    // refused. The tiny factor forgives rounding in the rectangle: 1000.0000001 against 1000 still
    // passes.
    return [transform, canvas](const QSize &size) {
        const QRectF rect = transform.photoRect(canvas, size.width(), size.height());
        return !rect.isEmpty() && rect.width() <= size.width() * (1 + 1e-9) &&
               rect.height() <= size.height() * (1 + 1e-9);
    };
}

QString joined(const QString &dir, const QString &name)
{
    return dir + QLatin1Char('/') + name;
}

// The size the file system reports for the entry itself (a folder's own size, a link not
// followed); 0 when it cannot be read.
qint64 entrySize(const QString &path)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return 0;
    }
    return qint64(status.st_size);
}

void printListing(const QString &dir, Printer &printer)
{
    // Hidden and System bring in dot files, broken links and special files, so the listing leaves
    // out just "." and "..". Sorting is left to CodePointOrder below.
    QStringList names = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names = CodePointOrder::sorted(names);
    for (const QString &name : std::as_const(names)) {
        printer.out(QStringLiteral("  ") + name + QStringLiteral("  ") +
                    QString::number(entrySize(joined(dir, name))) + QStringLiteral(" bytes"));
    }
}

// Counts the lines that carry a region: "# head", "a 1", a line of blanks and "b 2" give 2. The
// "#" is looked for in the first column only.
int countRegionLines(const QString &text)
{
    int lines = 0;
    const QStringList pieces = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (!CommandLine::trimmedBlanks(piece).isEmpty()) {
            ++lines;
        }
    }
    return lines;
}

// Prints the written regions.txt and compares its line count with the number the export reported.
// When readAll returns nothing, neither text nor verdict appears.
void checkRegions(const ExportResult &result, Printer &printer)
{
    const std::optional<QByteArray> bytes =
        FileOps::readAll(joined(result.dir, SkinDirFormat::regionsFile), maxRegionsTextBytes);
    if (!bytes) {
        return;
    }
    const QString text = QString::fromUtf8(*bytes);
    printer.out(QStringLiteral("--- regions.txt ---\n") + text);
    const int lines = countRegionLines(text);
    printer.out(QStringLiteral("校验 regions 行数: ") + QString::number(lines) +
                QStringLiteral("（期望 ") + QString::number(result.regionCount) +
                QStringLiteral("）") +
                (lines == result.regionCount ? QStringLiteral(" OK") : QStringLiteral(" FAIL")));
}

// Reads each replaced icon back from the export folder, where it carries its template's name, and
// compares it with that template's header. An unreadable header is a FAIL for that icon and the
// others are still checked.
void checkIcons(const ExportResult &result, const QList<IconReplacement> &icons, Printer &printer)
{
    for (const IconReplacement &icon : icons) {
        const QString &name = icon.iconTemplate.name;
        const QString path = joined(result.dir, name);
        const std::optional<BinHeader> header = BinIO::readHeader(path);
        if (!header) {
            printer.out(QStringLiteral("校验图标 ") + name + QStringLiteral(": 头部读取失败 FAIL"));
            continue;
        }
        const qint64 size = QFileInfo(path).size();
        // Rows times bytes per row, plus 16: 40 rows of 160 bytes give 6416.
        const qint64 expected = header->h * header->bpl + 16;
        const BinHeader &wanted = icon.iconTemplate.header;
        // The header fields alone would not reveal a file cut short after them, hence the size as
        // well.
        const bool ok = header->w == wanted.w && header->h == wanted.h &&
                        header->fmt == wanted.fmt && header->bpl == wanted.bpl && size == expected;
        printer.out(QStringLiteral("校验图标 ") + name + QStringLiteral(": ") +
                    QString::number(header->w) + QLatin1Char('x') + QString::number(header->h) +
                    QStringLiteral(" fmt=") + QString::number(header->fmt) +
                    QStringLiteral(" bpl=") + QString::number(header->bpl) +
                    QStringLiteral(" size=") + QString::number(size) + QStringLiteral(" 期望=") +
                    QString::number(expected) + QLatin1Char(' ') +
                    (ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
    }
}

// The output root as an absolute, clean path; the kit's skin folder when none is given.
QString outputRoot(const std::optional<QString> &given)
{
    // Relative paths from the command line and from the project alike are taken from the working
    // directory.
    if (!given || given->isEmpty()) {
        return AppPaths::defaultExportRoot();
    }
    return QDir::cleanPath(QFileInfo(*given).absoluteFilePath());
}

// A file-backed sink for the process's standard streams: every write goes straight through
// fwrite and is flushed, so lines reach the terminal in order and as raw UTF-8 bytes.
class StdFileDevice : public QIODevice
{
public:
    explicit StdFileDevice(std::FILE *file)
        : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    // QIODevice requires this function; the device is opened for writing only, so reading always
    // reports an error.
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 length) override
    {
        // A short write is passed on as its true count, which tells QIODevice how much was
        // accepted.
        const size_t written = std::fwrite(data, 1, size_t(length), m_file);
        std::fflush(m_file);
        return qint64(written);
    }

private:
    // Borrowed: the device does not close it, so the stream has to stay open as long as the device
    // is used.
    std::FILE *m_file;
};

// Standard error for the self-test's own lines alone. The picture libraries report damaged
// files on file descriptor 2 themselves (libpng's default handler, for one, bypasses Qt's
// message handler), so while this object lives descriptor 2 leads to the null device and the
// self-test writes to a copy of the original.
class OwnStandardError
{
public:
    OwnStandardError()
    {
#if defined(Q_OS_UNIX)
        // Empties what is still buffered while descriptor 2 leads to its original target.
        std::fflush(stderr);
        // The copy must exist before dup2 redirects descriptor 2, since the original target could
        // not be reached afterwards. Close-on-exec keeps it from programs this process starts.
        const int own = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // The order of the tests matters: descriptor 2 is touched only when both the copy and the
        // null device are at hand.
        if (own >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0) {
            m_file = ::fdopen(own, "w");
        }
        // Descriptor 2 is a duplicate of its own by now, so the first handle is no longer needed.
        if (null >= 0) {
            ::close(null);
        }
        // Once fdopen succeeds the stream owns the descriptor and fclose ends both; it is closed
        // here only when no stream took it over.
        if (!m_file && own >= 0) {
            ::close(own);
        }
#endif
    }

    ~OwnStandardError()
    {
        // Set only for the private copy, so stderr itself is not closed here.
        if (m_file) {
            std::fclose(m_file);
        }
    }

    // A copied object would close the same stream a second time.
    OwnStandardError(const OwnStandardError &) = delete;
    OwnStandardError &operator=(const OwnStandardError &) = delete;

    // The stream for the self-test's lines: the copy, or stderr itself if none could be made.
    std::FILE *file() const
    {
        return m_file ? m_file : stderr;
    }

private:
    std::FILE *m_file = nullptr;
};

QString errorText(const std::exception &error)
{
    // An OperationError brings its own message; other exceptions offer just what(), read as UTF-8.
    if (const auto *operation = dynamic_cast<const OperationError *>(&error)) {
        return operation->message();
    }
    return QString::fromUtf8(error.what());
}

} // namespace

// Takes its two streams as devices, so a caller can pass its own; the overload at the end binds
// them to the process's streams.
int runSelfTest(const QStringList &args, QIODevice &out, QIODevice &err)
{
    Printer printer(out, err);
    Settings settings = parseSettings(args, printer);

    std::optional<ProjectFile> project;
    qsizetype omittedRegions = 0;
    if (settings.projectPath) {
        try {
            project = ProjectFile::read(*settings.projectPath, &omittedRegions);
        } catch (const std::exception &error) {
            printer.err(QStringLiteral("读取工程失败: ") + errorText(error));
            return 1;
        }
        printer.out(QStringLiteral("工程: ") + *settings.projectPath);
        // With 200 regions kept and 5 omitted the line names both numbers; the run goes on with
        // those kept.
        if (omittedRegions > 0) {
            printer.out(QStringLiteral("  [warn] 工程的区域过多，只读取了前 ") +
                        QString::number(project->regions.size()) + QStringLiteral(" 个，略去 ") +
                        QString::number(omittedRegions) + QStringLiteral(" 个"));
        }
        // Folds in only what the command line can also set. Regions, background opacity and font
        // colour are taken from the project directly further down.
        applyProject(*project, settings);
    }

    // Tested only now because the project may have supplied the photo.
    if (!settings.photoPath || settings.photoPath->isEmpty()) {
        printer.err(usageText);
        return 2;
    }
    const QString photoPath = *settings.photoPath;
    // Only the part of the photo the canvas shows is decoded; the rest stays transparent.
    const Exporter::AreaUsed shown = [transform = settings.transform](const QSize &size) {
        return Exporter::canvasPhotoArea(transform, size, int(PhotoTransform::canvasWidth));
    };
    // The photo and the region pictures are the longest steps before the export and need
    // nothing of each other: both decode on the pool side by side, and the export draws the
    // canvas from the photo while the region pictures may still be decoding.
    QFuture<Exporter::ReducedPicture> photoDecode = QtConcurrent::run(
        &WorkerPool::shared(), [photoPath, shown, transform = settings.transform] {
            // Path and transform are captured by copy, so the worker shares neither with this
            // thread.
            return Exporter::loadCGImageCovering(photoPath, canvasCovering(transform), shown);
        });
    // A project's regions replace the counted ones altogether: with a project, --regions has no
    // effect, even if the project holds no region.
    QList<SkinRegion> regions =
        project ? projectRegions(*project) : countedRegions(settings.regionCount);
    QStringList regionLines;
    applyRegionImages(settings.regionImages, regions, regionLines);
    applyRegionTransforms(settings.regionTransforms, regions, regionLines);
    // Started after both option steps, so the pictures are prepared from the final paths and
    // transforms.
    QFuture<void> regionPicturesPrepared = Exporter::prepareRegionPictures(regions);
    // Whatever ends the self-test, no decode outlives it.
    const auto waitForPictures = qScopeGuard([&] { regionPicturesPrepared.waitForFinished(); });

    // Blocks until the photo is decoded; the region pictures may still be in work afterwards.
    const Exporter::ReducedPicture decoded = photoDecode.result();
    const QImage &photo = decoded.picture;
    if (photo.isNull()) {
        printer.err(QStringLiteral("读取照片失败: ") + photoPath);
        return 1;
    }

    const QString root = outputRoot(settings.outputRoot);
    // Held back until the photo proved readable, so a failed photo prints its error without these
    // lines before it.
    for (const QString &line : std::as_const(regionLines)) {
        printer.out(line);
    }

    const PhotoTransform &transform = settings.transform;
    // The size of the photo in its file, as the decoded picture may be a reduced one.
    printer.out(QStringLiteral("照片尺寸: ") + QString::number(decoded.fullSize.width()) +
                QLatin1Char('x') + QString::number(decoded.fullSize.height()));
    printer.out(QStringLiteral("照片变换: scale=") + NumberText::fixed(transform.scale, 2) +
                QStringLiteral(" offx=") + NumberText::fixed(transform.offsetX, 2) +
                QStringLiteral(" offy=") + NumberText::fixed(transform.offsetY, 2));
    printer.out(QStringLiteral("画布: ") + QString::number(int(PhotoTransform::canvasWidth)) +
                QLatin1Char('x') + QString::number(int(PhotoTransform::canvasHeight)) +
                QStringLiteral("（固定比例）"));
    printer.out(QStringLiteral("导出根目录: ") + root);
    // Control characters are replaced in this printed line only: a line feed inside the name would
    // break the line in two. The request below gets the name unchanged.
    printer.out(QStringLiteral("区域数: ") + QString::number(regions.size()) +
                QStringLiteral("  导出名: ") +
                TextSafety::withoutControls(settings.skinName, QLatin1Char('_')));

    const QList<IconReplacement> icons = resolveIcons(settings.icons, printer);

    ExportRequest request;
    request.image = photo;
    request.transform = transform;
    request.regions = regions;
    // 0.35 applies only without a project; with one, its own value is passed on.
    request.backgroundOpacity = project ? project->backgroundOpacity : 0.35;
    request.fontColor = SkinFontColor::color(project ? project->fontColor : std::nullopt);
    // Neither an option nor a project field reaches the slot and library values, so each run
    // exports with these constants.
    request.slotMid = 0.42;
    request.slotLibrary = 0.64;
    request.libraryScale = 1;
    request.libraryOffsetX = 0;
    request.libraryOffsetY = 0;
    request.icons = icons;
    request.regionPicturesPrepared = regionPicturesPrepared;
    request.skinName = settings.skinName;
    request.exportRoot = root;
    // The photo and the icon pictures reach the export decoded; their files must stay.
    request.protectedPaths.append(photoPath);
    // Goes over the wanted icons, not the resolved ones, so the picture of a skipped icon is
    // protected as well.
    for (const IconArg &icon : std::as_const(settings.icons)) {
        request.protectedPaths.append(icon.picturePath);
    }

    ExportResult result;
    try {
        result = Exporter::exportSkin(request);
    } catch (const std::exception &error) {
        printer.err(QStringLiteral("导出失败: ") + errorText(error));
        return 1;
    }

    printer.out(QStringLiteral("导出目录: ") + result.dir);
    printer.out(QStringLiteral("画布位图: ") + QString::number(result.canvasPixels.width()) +
                QLatin1Char('x') + QString::number(result.canvasPixels.height()));
    printListing(result.dir, printer);
    checkRegions(result, printer);
    checkIcons(result, icons, printer);
    // Warnings of the export come last and leave the exit status at 0.
    for (const QString &warning : std::as_const(result.warnings)) {
        printer.out(QStringLiteral("  [warn] ") + warning);
    }
    return 0;
}

int runSelfTest(const QStringList &args)
{
    StdFileDevice out(stdout);
    // Declared before err because err writes to its stream: locals are destroyed in reverse order,
    // so the stream is closed only after the device is gone.
    OwnStandardError ownError;
    StdFileDevice err(ownError.file());
    return runSelfTest(args, out, err);
}
