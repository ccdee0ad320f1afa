#pragma once

#include "export/ExportRequest.h"
#include "model/SkinRegion.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The export's reference design, with its input files in one folder: a 4032 × 3024 JPEG photo
// tagged with EXIF orientation 6 (so it arrives as a 3024 × 4032 portrait), gridLayout(24) with
// every other region a circle, eight regions with their own 3000 × 2000 JPEG pictures and a
// 4000 × 3000 PNG library still. All pictures are photo-like.
struct ReferenceDesign
{
    QString dir;
    QString photoPath;
    QStringList regionPicturePaths;
    QString libraryStillPath;
    QList<SkinRegion> regions;

    // The design whose files lie in dir (nothing is read or written).
    static ReferenceDesign at(const QString &dir);

    // Writes the input files (in parallel); false when one could not be written.
    bool generate() const;

    // The export of the design with the photo and the library still as decoded by the caller.
    ExportRequest request(const QImage &photo, const QImage &libraryStill,
                          const QString &exportRoot) const;

    // The design as a project file for the self-test (which has no library still).
    QByteArray projectJson() const;
    // Writes projectJson() to path; false when it cannot be written.
    bool writeProject(const QString &path) const;
};
