#pragma once

#include "store/ProjectFile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The files that keep a slot's unsaved edits safe from a crash. The recovery file of slot n is
// a project document beside the slot's project, "slot<n>.skinproj.recovery": the slot scan takes
// only what comes before the last dot for a slot name, and "slot<n>.skinproj" is none.
//
// Edits the user chose not to recover are kept in the same folder as
// "slot<n>.unrecovered-<yyyyMMdd-HHmmss>.skinproj" ("-2", "-3", ... after the time when that name
// is taken): "打开工程" opens them, the slot scan never reads them as a slot, and only the newest
// keptPerSlot of a slot stay. A slot project replaced by recovered edits is kept as
// "slot<n>.replaced-<yyyyMMdd-HHmmss>.skinproj.bak", never deleted.
namespace RecoveryFiles {

inline constexpr int keptPerSlot = 5;

// A recovery file found in the projects folder and the slot number its name gives.
struct Found
{
    int slot = 0;
    QString path;

    bool operator==(const Found &) const = default;
};

// projectsDir()/slot<n>.skinproj.recovery
QString path(int n);
// The recovery files in the projects folder, by slot number; names with a number that is not a
// positive integer are not recovery files.
QList<Found> list();

// Writes the document to slot n's recovery file atomically, making the folder. Returns the
// user's error text, empty on success.
QString write(int n, const ProjectFile &project);
// The document in the file at path; nothing when it cannot be read or does not decode.
std::optional<ProjectFile> read(const QString &path);
// Removes slot n's recovery file, a file or a link directly in the projects folder; nothing else.
void remove(int n);

// The name under which the edits of slot n not recovered are kept; attempt k > 1 ends the time
// with "-k".
QString keptName(int n, const QDateTime &when, int attempt = 1);
// Moves the file at path (a recovery file of slot n) aside under the first free kept name in its
// own folder, then removes all but the newest keptPerSlot kept copies of slot n. Returns the new
// path; nothing when nothing is at path or it could not be moved.
std::optional<QString> keepAside(const QString &path, int n, const QDateTime &when);

// The name of slot n's project once recovered edits replace it.
QString replacedName(int n, const QDateTime &when, int attempt = 1);
// Moves slot n's project aside under the first free replaced name. Returns the new path;
// nothing when there is no project or it could not be moved.
std::optional<QString> moveProjectAside(int n, const QDateTime &when);

} // namespace RecoveryFiles
