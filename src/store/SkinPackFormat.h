#pragma once

#include <QString>
#include <QtGlobal>

// The layout of a skin pack (.skinpack): a zip archive holding pack.json, project.skinproj and
// the folder pictures/ with every picture the design uses. Shared by the writer and the reader.
namespace SkinPackFormat {

inline const QString infoEntry = QStringLiteral("pack.json");
inline const QString projectEntry = QStringLiteral("project.skinproj");
inline const QString picturesFolder = QStringLiteral("pictures");
inline const QString fileExtension = QStringLiteral("skinpack");

// The pack.json format this program writes and the newest it reads.
inline constexpr int formatVersion = 1;

// What a reader unpacks at most, counted in bytes actually unpacked; the writer writes nothing
// larger. Every entry of the archive counts, files and folders alike.
inline constexpr qint64 maxUnpackedBytes = qint64(4) * 1024 * 1024 * 1024;
inline constexpr qsizetype maxEntries = 10000;
// Unpacked bytes of one entry per byte it takes in the archive.
inline constexpr qint64 maxExpansion = 200;

// A frame folder carried from a skin directory keeps its name, and the skin directory's frame
// rate file goes beside it under its own name, as in the skin directory.
inline const QString framesFolderName = QStringLiteral("bg_library_frames");
inline const QString frameRateFileName = QStringLiteral("bg_library.fps");

// "pictures/" + name
QString picturePath(const QString &name);

// A file name fit for the pack: "\", ":" and control characters become "_"; an empty name, "."
// and ".." become "_".
QString cleanName(const QString &name);

// True when a path written in a pack points outside it: it starts with "/" or a drive letter
// ("C:"), or one of its parts separated by "/" or "\" is "..".
bool pointsOutside(const QString &path);

// True when a project picture path in a pack is one the pack can hold: relative, under
// "pictures/", without ".." parts.
bool isPicturePath(const QString &path);

} // namespace SkinPackFormat
