#pragma once

#include <QSize>
#include <QString>

#include <optional>

// Texts of the main window that are built from numbers and names.
namespace DisplayText {

// A file size in decimal units (1 KB = 1000 bytes): "999 bytes", "12 KB", "2.4 MB", "1.25 GB".
QString fileSize(qint64 bytes);

// round(zoom × 100), halves away from zero.
int zoomPercent(double zoom);
// "125%" and "预览 125%".
QString zoomText(int percent);
QString previewZoomText(int percent);

// The line under the canvas: the photo file with its pixel size, the zoom and the file size;
// else the library picture's pixel size and the zoom; else "未打开照片" and the zoom.
struct PhotoLabelInput
{
    std::optional<QString> photoPath;
    QSize photoPixels; // empty: no photo image
    qint64 photoFileBytes = 0;
    QSize libraryPixels; // empty: no library picture on the canvas
    int zoomPercent = 100;
};
QString photoLabel(const PhotoLabelInput &input);

} // namespace DisplayText
