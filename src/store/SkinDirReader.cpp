#include "SkinDirReader.h"

#include "store/RegionLines.h"

#include "export/ImageLoader.h"
#include "export/SkinDirFormat.h"
#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"
#include "platform/FileOps.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

namespace SkinDirReader {

namespace {

// The one-line files hold a number or a colour; anything longer is not one of ours.
constexpr qint64 maxSmallFileBytes = 64 * 1024;

QString inDir(const QString &dir, const QString &name)
{
    return dir + QLatin1Char('/') + name;
}

// The UTF-8 text of a small file; nothing when it cannot be read or is not UTF-8.
std::optional<QString> smallText(const QString &path)
{
    const std::optional<QByteArray> bytes = FileOps::readAll(path, maxSmallFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringConverter::Utf8);
    QString text = decoder(*bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

// Answers "is <key>.png a file in dir" from one listing of dir instead of one stat per region.
// A name that matches a listed file only when case and Unicode normalization are ignored is
// left to the file system, which decides on case-insensitive volumes. When dir cannot be
// listed every name is left to the file system.
class PictureFinder
{
public:
    explicit PictureFinder(const QString &dir)
        : m_dir(dir)
        , m_listed(QFileInfo(dir).isReadable())
    {
        if (!m_listed) {
            return;
        }
        // Files and links to files, like QFileInfo::isFile; broken links are "system" entries.
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
        m_files.reserve(names.size());
        m_folded.reserve(names.size());
        for (const QString &name : names) {
            m_files.insert(name);
            m_folded.insert(folded(name));
        }
    }

    std::optional<QString> picture(const QString &key) const
    {
        const QString name = SkinDirFormat::regionPictureName(key);
        if (m_listed) {
            if (m_files.contains(name)) {
                return inDir(m_dir, name);
            }
            if (m_folded.isEmpty() || !m_folded.contains(folded(name))) {
                return std::nullopt;
            }
        }
        const QString path = inDir(m_dir, name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
        return std::nullopt;
    }

private:
    static QString folded(const QString &name)
    {
        return name.normalized(QString::NormalizationForm_D)
            .toCaseFolded()
            .normalized(QString::NormalizationForm_D);
    }

    QString m_dir;
    bool m_listed = false;
    QSet<QString> m_files;
    QSet<QString> m_folded;
};

void readRegions(const QString &dir, SkinDirDesign &design)
{
    const RegionLineList list = RegionLines::readRegionList(inDir(dir, SkinDirFormat::regionsFile));
    design.omittedRegions = list.omitted;
    const QList<RegionLine> &lines = list.lines;
    const PictureFinder pictures(dir);
    QList<SkinRegion> result;
    result.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const RegionLine &line = lines.at(i);
        SkinRegion region;
        region.key = SkinRegion::sanitizeKey(line.key);
        if (region.key.toLower().contains(QLatin1String("deck"))) {
            continue;
        }
        region.title = SkinRegion::knownTitle(region.key).value_or(region.key);
        // The index counts dropped lines too, so colours stay where they were.
        region.color = paletteColor(int(i % regionPalette().size()));
        region.x = line.x;
        region.y = line.y;
        region.w = line.w;
        region.h = line.h;
        region.opacity = line.opacity;
        region.imagePath = pictures.picture(region.key);
        result.append(std::move(region));
    }
    design.regions = std::move(result);
}

double backgroundOpacity(const QString &dir)
{
    const std::optional<QString> text = smallText(inDir(dir, SkinDirFormat::backgroundOpacityFile));
    if (!text) {
        return 1.0;
    }
    return RegionLines::finiteNumber(text->trimmed()).value_or(1.0);
}

QColor fontColor(const QString &dir)
{
    std::optional<QString> text = smallText(inDir(dir, SkinDirFormat::videoFontColorFile));
    if (!text) {
        text = smallText(inDir(dir, SkinDirFormat::fontColorFile));
    }
    return SkinFontColor::color(text);
}

// The first existing picture of a partition.
std::optional<QString> partitionPicture(const QString &dir, const QString &name)
{
    const QString library = SkinDirFormat::libraryBandKey;
    if (name == library) {
        const QString frames = inDir(dir, SkinDirFormat::libraryFramesDir);
        if (QFileInfo(frames).isDir()) {
            return frames;
        }
    }
    const QStringList candidates =
        name == library ? QStringList{SkinDirFormat::libraryMp4, SkinDirFormat::libraryMov,
                                      SkinDirFormat::libraryGif, SkinDirFormat::libraryPng}
                        : QStringList{QStringLiteral("bg_") + name + QStringLiteral(".png")};
    for (const QString &candidate : candidates) {
        const QString path = inDir(dir, candidate);
        if (QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

void readPartitions(const QString &dir, SkinDirDesign &design)
{
    design.slotOpacity = {{QStringLiteral("upper"), 1.0},
                          {QStringLiteral("lower"), 1.0},
                          {QStringLiteral("library"), 1.0}};
    const QList<PartitionLine> lines =
        RegionLines::readPartitions(inDir(dir, SkinDirFormat::bgSlotsFile));
    for (const PartitionLine &line : lines) {
        design.slotOpacity.insert(line.name, line.opacity);
        if (line.name == QLatin1String("upper")) {
            design.slotMid = line.y1;
        } else if (line.name == QLatin1String("lower")) {
            design.slotLibrary = line.y1;
        }
        if (const std::optional<QString> picture = partitionPicture(dir, line.name)) {
            design.slotImages.insert(line.name, *picture);
        }
    }
}

} // namespace

std::optional<SkinDirDesign> read(const QString &dir)
{
    const QString regionsPath = inDir(dir, SkinDirFormat::regionsFile);
    if (!QFileInfo(regionsPath).isFile()) {
        return std::nullopt;
    }
    SkinDirDesign design;
    readRegions(dir, design);
    design.backgroundOpacity = backgroundOpacity(dir);
    design.fontColor = fontColor(dir);
    readPartitions(dir, design);

    const QString photoPath = inDir(dir, SkinDirFormat::backgroundPng);
    design.photo = Exporter::loadCGImage(photoPath);
    if (!design.photo.isNull()) {
        design.photoPath = photoPath;
    }
    return design;
}

} // namespace SkinDirReader
