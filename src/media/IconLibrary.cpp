#include "IconLibrary.h"

#include "media/BinIO.h"
#include "media/NaturalSort.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace IconLibrary {

namespace {

// The ".bin" files directly inside dir (hidden ones excluded), in natural order of their names.
// The listing is taken in code-point order first so that names the natural order holds equal
// keep a fixed order.
QFileInfoList templateFiles(const QString &dir)
{
    QFileInfoList files;
    QStringList names;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive) == 0) {
            files.append(entry);
            names.append(entry.fileName());
        }
    }
    QFileInfoList sorted;
    sorted.reserve(files.size());
    for (const qsizetype index : NaturalSort::order(names)) {
        sorted.append(files[index]);
    }
    return sorted;
}

} // namespace

QList<IconTemplate> scan()
{
    QList<IconTemplate> templates;
    QSet<QString> seen;
    for (const QString &dir : AppPaths::iconDirs()) {
        for (const QFileInfo &file : templateFiles(dir)) {
            const QString name = file.fileName();
            if (seen.contains(name)) {
                continue;
            }
            const QString path = file.absoluteFilePath();
            const std::optional<BinHeader> header = BinIO::readHeader(path);
            if (!header) {
                continue;
            }
            seen.insert(name);
            templates.append(IconTemplate{name, path, *header});
        }
    }
    return templates;
}

std::optional<IconTemplate> find(const QString &name)
{
    for (const IconTemplate &iconTemplate : scan()) {
        if (iconTemplate.name == name) {
            return iconTemplate;
        }
    }
    return std::nullopt;
}

} // namespace IconLibrary
