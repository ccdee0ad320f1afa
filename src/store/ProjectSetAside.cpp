#include "ProjectSetAside.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString projectSuffix = QStringLiteral(".skinproj");

// Enough names for every second of a day of repeated failures; past that the move gives up.
constexpr int maxAttempts = 1000;

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

namespace ProjectSetAside {

QString keptName(const QString &fileName, const QDateTime &when, int attempt)
{
    QString base = fileName;
    if (base.endsWith(projectSuffix)) {
        base.chop(projectSuffix.size());
    }
    QString name =
        base + QStringLiteral(".unreadable-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (attempt > 1) {
        name += QLatin1Char('-') + QString::number(attempt);
    }
    return name + projectSuffix + QStringLiteral(".bak");
}

std::optional<QString> moveToFreeName(const QString &path,
                                      const std::function<QString(int attempt)> &nameFor)
{
    if (!taken(path)) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        const QString target = dir.filePath(nameFor(attempt));
        if (taken(target)) {
            continue;
        }
        // A rename within one folder: the bytes stay where they are, nothing is copied.
        if (QDir().rename(info.absoluteFilePath(), target)) {
            return target;
        }
        // The name may have been taken in between; any other failure repeats for every name.
        if (!taken(target)) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<QString> moveAside(const QString &path, const QDateTime &when)
{
    const QString fileName = QFileInfo(path).fileName();
    return moveToFreeName(path, [&](int attempt) { return keptName(fileName, when, attempt); });
}

} // namespace ProjectSetAside
