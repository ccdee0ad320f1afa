/*
 * Gives one still picture for a path: the first frame of a folder of frames, the frame at position
 * 0 of a video, or the image file itself. A folder without a matching frame gives a null image.
 */
#include "LibraryPreview.h"

#include "model/CodePointOrder.h"

#include "export/ImageLoader.h"
#include "media/VideoToFrames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace LibraryPreview {

namespace {

// The first frame file of a frames folder: f*.jpg in code-point order.
std::optional<QString> firstFrame(const QString &dir)
{
    QStringList frames;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        // The f must be lower case but the suffix may be either: f1.JPG counts, F1.jpg does not.
        if (name.startsWith(QLatin1Char('f')) &&
            QFileInfo(name).suffix().toLower() == QLatin1String("jpg")) {
            frames.append(name);
        }
    }
    if (frames.isEmpty()) {
        return std::nullopt;
    }
    // The order is by character, not by number: f10.jpg comes before f2.jpg.
    return dir + QLatin1Char('/') +
           *std::min_element(frames.begin(), frames.end(), CodePointOrder::less);
}

bool isVideo(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("mp4") || suffix == QLatin1String("mov") ||
           suffix == QLatin1String("m4v");
}

} // namespace

QImage libraryPreviewImage(const QString &path)
{
    // Folders go first, so one named like a video is still searched for frames.
    if (QFileInfo(path).isDir()) {
        const std::optional<QString> frame = firstFrame(path);
        return frame ? Exporter::loadCGImage(*frame) : QImage();
    }
    if (isVideo(path)) {
        return VideoToFrames::frameAt(path, 0, videoMaxSide);
    }
    return Exporter::loadCGImage(path);
}

bool isFramesFolder(const QString &path)
{
    return QFileInfo(path).isDir() && firstFrame(path).has_value();
}

} // namespace LibraryPreview
