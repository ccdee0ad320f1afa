/*
 * Formats sizes, zoom levels and the photo caption. The small formatters feed photoLabel, which
 * joins their results and picks one of three forms by what the input holds. No state is kept
 * between calls.
 */
#include "ui/DisplayText.h"

#include "model/NumberText.h"

#include <QFileInfo>

#include <cmath>

namespace DisplayText {

QString fileSize(qint64 bytes)
{
    if (bytes < 1000) {
        return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" bytes");
    }
    // The limit sits where rounding would give 1000 KB: 999499 bytes still shows 999 KB, 999500
    // goes on to MB.
    if (bytes < 999500) {
        return QString::number(std::llround(double(bytes) / 1e3)) + QStringLiteral(" KB");
    }
    // Same idea with one decimal: 999950000 bytes is 999.95 MB, which would round up to 1000.0.
    if (bytes < 999950000) {
        return NumberText::fixed(double(bytes) / 1e6, 1) + QStringLiteral(" MB");
    }
    return NumberText::fixed(double(bytes) / 1e9, 2) + QStringLiteral(" GB");
}

int zoomPercent(double zoom)
{
    return int(std::lround(zoom * 100));
}

QString zoomText(int percent)
{
    return QString::number(percent) + QLatin1Char('%');
}

QString previewZoomText(int percent)
{
    return QStringLiteral("预览 ") + zoomText(percent);
}

QString photoLabel(const PhotoLabelInput &input)
{
    const QString zoom = previewZoomText(input.zoomPercent);
    const QString dot = QStringLiteral("  ·  ");
    // Needs both a path and a pixel size; with either missing, the library picture is tried next.
    if (input.photoPath && !input.photoPixels.isEmpty()) {
        return QFileInfo(*input.photoPath).fileName() + dot + QStringLiteral("照片 ") +
               QString::number(input.photoPixels.width()) + QStringLiteral("×") +
               QString::number(input.photoPixels.height()) + dot + zoom + dot +
               fileSize(input.photoFileBytes);
    }
    if (!input.libraryPixels.isEmpty()) {
        return QStringLiteral("歌单底图 ") + QString::number(input.libraryPixels.width()) +
               QStringLiteral("×") + QString::number(input.libraryPixels.height()) + dot + zoom;
    }
    return QStringLiteral("未打开照片") + dot + zoom;
}

} // namespace DisplayText
