#include "SeratoScanner.h"

#include "launch/InfoPlist.h"
#include "media/NaturalSort.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace SeratoScanner {

namespace {

const QString bundleExtension = QStringLiteral("app");
const QString mainExecutable = QStringLiteral("Serato DJ Pro");

bool isExecutableFile(const QFileInfo &info)
{
    return info.isFile() && info.isExecutable();
}

} // namespace

std::optional<int> seratoMajorVersion(const QString &bundlePath)
{
    return InfoPlist::bundleMajorVersion(bundlePath + QStringLiteral("/Contents/Info.plist"));
}

QList<SeratoApp> scan(const QString &applicationsDir)
{
    const QFileInfoList entries =
        QDir(applicationsDir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);
    QList<SeratoApp> apps;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.suffix() != bundleExtension ||
            !name.toLower().startsWith(QLatin1String("serato"))) {
            continue;
        }
        const std::optional<int> major = seratoMajorVersion(entry.absoluteFilePath());
        if (major == 4 || major == 5) {
            apps.append(SeratoApp{entry.absoluteFilePath()});
        }
    }
    QStringList names;
    names.reserve(apps.size());
    for (const SeratoApp &app : std::as_const(apps)) {
        names.append(QFileInfo(app.path).fileName());
    }
    QList<SeratoApp> sorted;
    sorted.reserve(apps.size());
    for (const qsizetype index : NaturalSort::order(names)) {
        sorted.append(apps.at(index));
    }
    return sorted;
}

std::optional<QString> seratoBinary(const QString &bundlePath)
{
    const QString macOS = bundlePath + QStringLiteral("/Contents/MacOS");
    const QFileInfo main(macOS + QLatin1Char('/') + mainExecutable);
    if (isExecutableFile(main)) {
        return main.absoluteFilePath();
    }
    const QFileInfoList entries = QDir(macOS).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix() == bundleExtension || !isExecutableFile(entry) ||
            entry.fileName().toLower().contains(QLatin1String("crashpad"))) {
            continue;
        }
        return entry.absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace SeratoScanner
