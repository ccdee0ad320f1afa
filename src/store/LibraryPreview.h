#pragma once

#include <QImage>
#include <QString>

namespace LibraryPreview {

inline constexpr int videoMaxSide = 1200;

// One picture for the canvas from the library media at path: for a folder the first f*.jpg
// (extension case-insensitive) in plain code-point order; for an mp4, mov or m4v file the
// upright frame at time zero within 1200 x 1200; otherwise the decoded file (a GIF's first
// frame). A null image when there is nothing to show.
QImage libraryPreviewImage(const QString &path);

// A folder of frames as an export writes them (bg_library_frames): it holds at least one f*.jpg.
bool isFramesFolder(const QString &path);

} // namespace LibraryPreview
