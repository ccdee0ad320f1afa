#pragma once

#include "launch/SeratoApp.h"

#include <QList>
#include <QString>

#include <optional>

// Finding the copies of Serato DJ Pro and their executables.
namespace SeratoScanner {

// The bundles directly inside applicationsDir (hidden entries skipped) whose extension is
// exactly "app", whose name begins with "serato" in any letter case and whose major version is 4
// or 5, in the file browser's order of their names (numbers by value). An unreadable folder
// gives an empty list.
QList<SeratoApp> scan(const QString &applicationsDir);

// The major version of the bundle's Contents/Info.plist (CFBundleShortVersionString).
std::optional<int> seratoMajorVersion(const QString &bundlePath);

// The bundle's executable: Contents/MacOS/Serato DJ Pro when it is an executable file, otherwise
// the first executable file in Contents/MacOS (by name) that is neither a nested ".app" nor a
// crash handler (name containing "crashpad" in any case). Nothing when there is none.
std::optional<QString> seratoBinary(const QString &bundlePath);

} // namespace SeratoScanner
