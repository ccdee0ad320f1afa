/*
 * Lists the folders to search, opens a set of libraries from one of them all or nothing, and looks
 * symbols up in it. openIn() loads in the order of names, and resolve() searches in that same
 * order. unload() goes backwards, so a library closes before the ones it depends on.
 */
#include "RuntimeLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QStringList RuntimeLibraries::folders(const QString &buildFolder)
{
    QStringList result;
    // applicationDirPath() needs the application object, so without one this folder is left out.
    if (QCoreApplication::instance()) {
#ifdef Q_OS_MACOS
        result << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../Frameworks"));
#else
        result << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../lib"));
#endif
    }
    if (!buildFolder.isEmpty()) {
        result << buildFolder;
    }
    result << QString();
    // Of equal entries the first stays, which keeps the earlier place in the search order.
    result.removeDuplicates();
    return result;
}

std::optional<RuntimeLibraries> RuntimeLibraries::openIn(const QString &folder,
                                                         std::span<const Name> names)
{
    if (!folder.isEmpty() && !QDir(folder).exists()) {
        return std::nullopt;
    }
    RuntimeLibraries opened;
    for (const Name &library : names) {
        const QString name = QString::fromLatin1(library.name);
        auto handle = std::make_shared<QLibrary>(
            folder.isEmpty() ? name : QDir(folder).filePath(name), library.major);
        if (!handle->load()) {
            // Closes only the libraries loaded so far; the failed handle was never added.
            opened.unload();
            return std::nullopt;
        }
        opened.m_libraries.push_back(std::move(handle));
    }
    return opened;
}

QFunctionPointer RuntimeLibraries::resolve(const char *symbol) const
{
    for (const std::shared_ptr<QLibrary> &library : m_libraries) {
        if (QFunctionPointer function = library->resolve(symbol)) {
            return function;
        }
    }
    return nullptr;
}

void RuntimeLibraries::unload()
{
    for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it) {
        (*it)->unload();
    }
    m_libraries.clear();
}
