#pragma once

#include "media/IconTemplate.h"
#include "model/PhotoTransform.h"
#include "model/SkinRegion.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A replacement picture for one icon template.
struct IconReplacement
{
    IconTemplate iconTemplate;
    QImage picture;
};

// Everything one export reads, copied into one value so the export can run on a worker thread.
// Of the three partition maps only the entry "library" is used.
struct ExportRequest
{
    // The whole-window photo; an opaque black picture when the design has none.
    QImage image;
    PhotoTransform transform;
    // In design order.
    QList<SkinRegion> regions;
    double backgroundOpacity = 0.35;
    QColor fontColor;
    // The still library background.
    QMap<QString, QImage> slotImages;
    // A GIF, a video or a folder of frames; wins over slotImages when both carry "library".
    QMap<QString, QString> slotMediaPaths;
    // The library background's opacity; 1 when absent.
    QMap<QString, double> slotOpacity;
    double slotMid = 0.42;
    double slotLibrary = 0.64;
    double libraryScale = 1;
    double libraryOffsetX = 0;
    double libraryOffsetY = 0;
    QList<IconReplacement> icons;
    // Made into the directory name with Exporter::safeSkinName.
    QString skinName;
    // The parent folder of all skin directories.
    QString exportRoot;
    // Files the export must never delete, nor a folder holding one: the sources of pictures the
    // caller decoded itself (the photo, icon pictures, the still library background), which the
    // export receives as images only. Region pictures and library media need no entry here.
    QStringList protectedPaths;
    // Region pictures being decoded ahead (Exporter::prepareRegionPictures); the export waits for
    // them before it checks the pictures itself.
    QFuture<void> regionPicturesPrepared;
};
