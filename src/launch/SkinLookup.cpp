#include "SkinLookup.h"

#include "export/Exporter.h"
#include "export/SkinDirFormat.h"
#include "model/NumberText.h"
#include "platform/FileOps.h"
#include "store/RegionLines.h"

#include <QDir>
#include <QFileInfo>

namespace SkinLookup {

namespace {

// background.opacity is a small text file.
constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

QString join(const QString &dir, const QString &name)
{
    return QDir::cleanPath(dir + QLatin1Char('/') + name);
}

double backgroundOpacity(const QString &skinDir)
{
    const std::optional<QByteArray> bytes =
        FileOps::readAll(join(skinDir, SkinDirFormat::backgroundOpacityFile), maxTextBytes);
    if (!bytes) {
        return 0;
    }
    return NumberText::parseDecimal(QString::fromUtf8(*bytes).trimmed()).value_or(0);
}

} // namespace

QString launchSkinName(const std::optional<QString> &defaultSkinName, const QString &nameField)
{
    if (defaultSkinName && !defaultSkinName->isEmpty()) {
        return *defaultSkinName;
    }
    return Exporter::safeSkinName(nameField);
}

QString resolveSkinDir(const QString &name, const QString &exportRoot, const QString &homeSkinsRoot)
{
    const QString candidates[] = {join(exportRoot, name), join(homeSkinsRoot, name)};
    for (const QString &candidate : candidates) {
        if (QFileInfo(join(candidate, SkinDirFormat::regionsFile)).isFile()) {
            return candidate;
        }
    }
    return candidates[0];
}

int regionLineCount(const QString &regionsPath)
{
    // Every line that is not blank or a comment counts, even one the readers would skip: the
    // engine decides what it draws.
    return RegionLines::countContentLines(regionsPath);
}

bool hasVisibleContent(const QString &skinDir)
{
    const QString libraryEntries[] = {SkinDirFormat::libraryPng, SkinDirFormat::libraryGif,
                                      SkinDirFormat::libraryMp4, SkinDirFormat::libraryMov,
                                      SkinDirFormat::libraryFramesDir};
    for (const QString &entry : libraryEntries) {
        if (QFileInfo::exists(join(skinDir, entry))) {
            return true;
        }
    }
    if (regionLineCount(join(skinDir, SkinDirFormat::regionsFile)) > 0) {
        return true;
    }
    return backgroundOpacity(skinDir) >= visibleOpacityThreshold;
}

} // namespace SkinLookup
