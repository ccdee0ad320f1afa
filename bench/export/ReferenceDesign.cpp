/*
 * Describes one fixed export workload and produces its inputs. at() only computes paths and region
 * settings, and the other methods read the fields it filled, so it comes first. generate() encodes
 * synthetic pictures and writes them to those paths; nothing here creates the folder, so it must
 * already exist. request() and projectJson() express the same design as an in-memory export
 * request and as a project file.
 */
#include "ReferenceDesign.h"

#include "PhotoLike.h"

#include "model/SkinFontColor.h"
#include "store/ProjectFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentMap>
#include <QtEndian>

#include <functional>

namespace Internal {

constexpr int regionPictureCount = 8;
constexpr int regionCount = 24;
// Every third region has its own picture: rectangles and circles alike.
constexpr int pictureEvery = 3;

QByteArray bigEndian16(quint16 v)
{
    QByteArray bytes(2, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

QByteArray bigEndian32(quint32 v)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(v, bytes.data());
    return bytes;
}

// A JPEG APP1 segment with an EXIF block (big-endian TIFF) holding only the orientation tag.
// Qt's JPEG writer cannot tag a file (it turns the pixels instead), so the segment is spliced in
// after the start-of-image marker.
QByteArray exifOrientationSegment(int orientation)
{
    // The 8 is the offset of the single directory, right after the eight header bytes: one entry,
    // tag 0x0112, type 3 (16-bit), count 1. The value fills the first half of a four-byte field,
    // hence the zero padding after it, and the final zero says that no directory follows.
    const QByteArray tiff = QByteArray("MM\0*", 4) + bigEndian32(8) + bigEndian16(1) +
                            bigEndian16(0x0112) + bigEndian16(3) + bigEndian32(1) +
                            bigEndian16(quint16(orientation)) + bigEndian16(0) + bigEndian32(0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    // The length counts its own two bytes but not the marker: 26 TIFF bytes and the 6-byte prefix
    // make 32, so 34 is written.
    return QByteArray("\xff\xe1", 2) + bigEndian16(quint16(payload.size() + 2)) + payload;
}

QByteArray encoded(const QImage &picture, const char *format, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(picture) ? buffer.data() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Empty bytes, which is how encoded() reports failure, are refused before the open, so an
    // existing file is not truncated. flush() brings out errors of writes still buffered.
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size() && file.flush();
}

} // namespace Internal

ReferenceDesign ReferenceDesign::at(const QString &dir)
{
    ReferenceDesign design;
    design.dir = dir;
    design.photoPath = dir + QStringLiteral("/photo.jpg");
    design.libraryStillPath = dir + QStringLiteral("/library.png");
    design.regions = SkinRegion::gridLayout(Internal::regionCount);
    for (int i = 0; i < design.regions.size(); ++i) {
        SkinRegion &region = design.regions[i];
        region.isCircle = i % 2 == 1;
        // Indices 0, 3 and so on to 21 give exactly eight pictures. Files are numbered by picture,
        // not by region: index 3 gets region2.jpg.
        if (i % Internal::pictureEvery == 0 &&
            design.regionPicturePaths.size() < Internal::regionPictureCount) {
            const QString path =
                dir + QStringLiteral("/region%1.jpg").arg(design.regionPicturePaths.size() + 1);
            design.regionPicturePaths.append(path);
            region.imagePath = path;
        }
    }
    return design;
}

bool ReferenceDesign::generate() const
{
    using namespace Internal;
    QList<std::function<bool()>> jobs;
    jobs.append([this] {
        // Stored landscape; orientation 6 turns it a quarter clockwise for display.
        QByteArray jpeg = encoded(photoLike(4032, 3024, 1), "jpeg", 90);
        // The emptiness check must come first: inserting the segment into a failed encode would
        // hand writeFile() non-empty bytes and hide the failure.
        return !jpeg.isEmpty() && writeFile(photoPath, jpeg.insert(2, exifOrientationSegment(6)));
    });
    for (int i = 0; i < regionPicturePaths.size(); ++i) {
        jobs.append([this, i] {
            return writeFile(regionPicturePaths.at(i),
                             encoded(photoLike(3000, 2000, quint32(100 + i)), "jpeg", 90));
        });
    }
    jobs.append([this] {
        // An opaque photo saved as a PNG is 24-bit RGB, with the writer's default compression.
        const QImage still = photoLike(4000, 3000, 2).convertToFormat(QImage::Format_RGB32);
        return writeFile(libraryStillPath, encoded(still, "png", -1));
    });
    // Blocks until the jobs are done, so the captured this and the local list outlive the workers.
    // Each job writes its own path and needs no lock.
    const QList<bool> written = QtConcurrent::blockingMapped<QList<bool>>(
        jobs, [](const std::function<bool()> &job) { return job(); });
    return !written.contains(false);
}

ExportRequest ReferenceDesign::request(const QImage &photo, const QImage &libraryStill,
                                       const QString &exportRoot) const
{
    ExportRequest request;
    request.image = photo;
    request.regions = regions;
    request.fontColor = SkinFontColor::defaultColor();
    if (!libraryStill.isNull()) {
        request.slotImages.insert(QStringLiteral("library"), libraryStill);
    }
    request.skinName = QStringLiteral("reference");
    request.exportRoot = exportRoot;
    request.protectedPaths = {photoPath, libraryStillPath};
    return request;
}

QByteArray ReferenceDesign::projectJson() const
{
    ProjectFile project;
    project.skinName = QStringLiteral("reference");
    project.photoPath = photoPath;
    project.backgroundOpacity = 0.35;
    for (const SkinRegion &region : regions) {
        project.regions.append(ProjectRegion::fromSkinRegion(region));
    }
    return project.encode();
}

bool ReferenceDesign::writeProject(const QString &path) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(projectJson()) >= 0;
}
