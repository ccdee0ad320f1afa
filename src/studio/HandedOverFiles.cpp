/*
 * Sorts files from outside by extension and queues them for the start-up. firstFile() picks and
 * classifies a path, hold() decides which waiting entries a new file displaces, and
 * takeForStartup() empties the queue.
 */
#include "studio/HandedOverFiles.h"

#include "studio/Pickers.h"

#include <QFileInfo>

#include <utility>

namespace {

bool isExistingFile(const QString &path)
{
    return !path.isEmpty() && !path.endsWith(QLatin1Char('/')) && QFileInfo(path).isFile();
}

} // namespace

HandedOverFiles::Kind HandedOverFiles::kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(Pickers::skinPackExtension(), Qt::CaseInsensitive) == 0) {
        return Kind::Pack;
    }
    const bool project = suffix.compare(Pickers::projectExtension(), Qt::CaseInsensitive) == 0;
    return project ? Kind::Project : Kind::Picture;
}

std::optional<HandedOverFiles::File> HandedOverFiles::firstFile(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (isExistingFile(path)) {
            return File{path, kindOf(path)};
        }
    }
    return std::nullopt;
}

void HandedOverFiles::hold(const File &file)
{
    if (file.kind == Kind::Pack) {
        // Dropping the equal entry first moves a pack that is handed over twice to the end of the
        // queue.
        m_waiting.removeIf([&file](const File &waiting) { return waiting == file; });
    } else if (file.kind == Kind::Project) {
        m_waiting.removeIf([](const File &waiting) { return waiting.kind != Kind::Pack; });
    } else {
        // A waiting project stays: project then picture keeps both in that order, while picture
        // then project keeps the project alone.
        m_waiting.removeIf([](const File &waiting) { return waiting.kind == Kind::Picture; });
    }
    m_waiting.append(file);
}

QList<HandedOverFiles::File> HandedOverFiles::takeForStartup(bool startupPhotoLoaded)
{
    QList<File> files = std::exchange(m_waiting, {});
    files.removeIf([startupPhotoLoaded](const File &file) {
        return (startupPhotoLoaded && file.kind == Kind::Picture) || !isExistingFile(file.path);
    });
    return files;
}
