#pragma once

#include <QImage>
#include <QString>

// Encodes picture as HEIC with the libheif the tests link, tagging it with the EXIF-style
// orientation so that the file's rotation and mirroring boxes say how to display it. False when
// libheif has no HEVC encoder here.
bool writeHeic(const QImage &picture, int orientation, const QString &path);
