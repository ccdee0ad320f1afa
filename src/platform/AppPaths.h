#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where things live: the folder the program runs from, the kit folder "Lumeshade" in the home
// folder, the skin engine, the export root and the icon template folders. Paths are absolute
// file paths without a trailing slash.
//
// The home folder is $VELLACOR_HOME when set (tests point it at a temporary folder), otherwise
// the user's home folder.
namespace AppPaths {

inline const QString keyEnginePath = QStringLiteral("engineDylibPath");
inline const QString keyExportRoot = QStringLiteral("exportRoot");

// The engine library's place relative to a kit folder.
inline const QString engineRelativePath = QStringLiteral("bin/lumeshade.dylib");

QString home();
// home/Lumeshade
QString kitDir();

// The running application bundle when the program runs from one (extension "app"), otherwise
// the current working directory.
QString bundleDir();
// The folder holding the bundle, or bundleDir() itself outside a bundle.
QString containerDir();
// The bundle's resource folder; nothing outside a bundle.
std::optional<QString> resourcesDir();
// The folder of the program file itself.
QString executableDir();

// The skin engine: the first existing of container/bin/lumeshade.dylib,
// home/Lumeshade/bin/lumeshade.dylib and the stored "engineDylibPath" choice.
std::optional<QString> dylib();
// Where an engine picker opens.
QString enginePickerStartDir();

// home/Lumeshade/skins
QString defaultExportRoot();
// The "exportRoot" preference when set and not empty, else defaultExportRoot().
QString exportRoot();

// The icon template folders, in search order. The folders need not exist.
QStringList iconDirs();

} // namespace AppPaths
