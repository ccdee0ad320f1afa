#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// What one export wrote.
struct ExportResult
{
    // The skin directory written.
    QString dir;
    // Region lines written (at most Exporter::engineMaxRegions).
    int regionCount = 0;
    // Icon template files written.
    int iconCount = 0;
    // Soft problems, in the order they arose.
    QStringList warnings;
    // Pixel size of the rendered canvas.
    QSize canvasPixels;
};
