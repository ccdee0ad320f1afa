/*
 * Derives the program's folders from the home folder, the place of the running program and the
 * stored preferences. The kit paths build on home, the bundle paths on executableDir. Searches
 * look beside the bundle first and then in the kit folder. No result is kept here, so each call
 * works out its answer again.
 */
#include "AppPaths.h"

#include "Preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace AppPaths {

namespace {

QString join(const QString &dir, const QString &relative)
{
    // cleanPath drops doubled and trailing slashes, which keeps the promised path form.
    return QDir::cleanPath(dir + QLatin1Char('/') + relative);
}

// The stored engine choice as the path of an engine file.
std::optional<QString> storedEngineCandidate()
{
    const std::optional<QString> stored = Preferences::text(keyEnginePath);
    if (!stored || stored->isEmpty()) {
        return std::nullopt;
    }
    // The choice may name a kit folder or the library file itself. A trailing slash marks a folder
    // even when it does not exist at the moment.
    const bool isFolder = stored->endsWith(QLatin1Char('/')) || QFileInfo(*stored).isDir();
    return isFolder ? join(*stored, engineRelativePath) : QDir::cleanPath(*stored);
}

} // namespace

QString home()
{
    const QString overridden = qEnvironmentVariable("VELLACOR_HOME");
    return QDir::cleanPath(overridden.isEmpty() ? QDir::homePath() : overridden);
}

QString kitDir()
{
    return join(home(), QStringLiteral("Lumeshade"));
}

QString executableDir()
{
    // Qt knows the program's folder only once the application object exists; before that the
    // working directory stands in.
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QDir::currentPath();
}

QString bundleDir()
{
    // Inside a bundle the program lives in X.app/Contents/MacOS.
    QDir dir(executableDir());
    if (dir.cdUp() && dir.cdUp() &&
        QFileInfo(dir.absolutePath()).suffix() == QLatin1String("app")) {
        return dir.absolutePath();
    }
    return QDir::currentPath();
}

QString containerDir()
{
    const QString bundle = bundleDir();
    if (QFileInfo(bundle).suffix() == QLatin1String("app")) {
        return QFileInfo(bundle).absolutePath();
    }
    return bundle;
}

std::optional<QString> resourcesDir()
{
    const QString bundle = bundleDir();
    // bundleDir falls back to the working directory, so its result alone does not prove that there
    // is a bundle.
    if (QFileInfo(bundle).suffix() != QLatin1String("app")) {
        return std::nullopt;
    }
    const QString resources = join(bundle, QStringLiteral("Contents/Resources"));
    if (!QFileInfo(resources).isDir()) {
        return std::nullopt;
    }
    return resources;
}

std::optional<QString> dylib()
{
    QStringList candidates = {
        join(containerDir(), engineRelativePath),
        join(kitDir(), engineRelativePath),
    };
    if (const std::optional<QString> stored = storedEngineCandidate()) {
        // Added last, so the stored choice counts only when neither the container nor the kit
        // folder has an engine.
        candidates.append(*stored);
    }
    for (const QString &candidate : std::as_const(candidates)) {
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString enginePickerStartDir()
{
    const std::optional<QString> stored = Preferences::text(keyEnginePath);
    if (stored && !stored->isEmpty()) {
        QString path = *stored;
        // With its slash, "/a/kit/" would give "/a/kit" as its folder; without it the picker opens
        // in "/a". The size test keeps the root "/" from becoming empty.
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
            path.chop(1);
        }
        return QFileInfo(path).absolutePath();
    }
    const QString bin = join(containerDir(), QStringLiteral("bin"));
    return QFileInfo::exists(bin) ? bin : containerDir();
}

QString defaultExportRoot()
{
    return join(kitDir(), QStringLiteral("skins"));
}

QString exportRoot()
{
    const std::optional<QString> stored = Preferences::text(keyExportRoot);
    if (stored && !stored->isEmpty()) {
        return QDir::cleanPath(*stored);
    }
    return defaultExportRoot();
}

QStringList iconDirs()
{
    QStringList dirs = {
        join(containerDir(), QStringLiteral("skins/default")),
        join(kitDir(), QStringLiteral("skins/default")),
    };
    if (const std::optional<QString> resources = resourcesDir()) {
        dirs.append(join(*resources, QStringLiteral("icons")));
    }
    return dirs;
}

} // namespace AppPaths
