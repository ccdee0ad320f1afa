#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// Keeping a project file that could not be read safe from being written over: it is moved next
// to itself under a name that no reader or slot scan takes for a project,
// "<name>.unreadable-<yyyyMMdd-HHmmss>.skinproj.bak" (slot3.skinproj becomes
// slot3.unreadable-20240501-093000.skinproj.bak), with "-2", "-3", ... after the time when that
// name is taken. Nothing is ever deleted or replaced.
namespace ProjectSetAside {

// The name of the kept file for a project file name; attempt 1 has no number, attempt k > 1
// ends the time with "-k".
QString keptName(const QString &fileName, const QDateTime &when, int attempt = 1);

// Renames whatever is at path (a file, a link or a folder) within its folder to the first free
// name of nameFor(1), nameFor(2), ... Returns the new path; nothing when nothing is at path or
// it could not be moved. Nothing is ever replaced.
std::optional<QString> moveToFreeName(const QString &path,
                                      const std::function<QString(int attempt)> &nameFor);

// Moves whatever is at path (a file, a link or a folder) aside under the first free kept name.
// Returns the new path; nothing when nothing is at path or it could not be moved.
std::optional<QString> moveAside(const QString &path, const QDateTime &when);

} // namespace ProjectSetAside
