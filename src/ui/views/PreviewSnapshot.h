/*
 * A plain value that PreviewWindow fills and PreviewView copies and paints from.
 */
#pragma once

#include "model/PhotoTransform.h"
#include "model/SkinRegion.h"

#include <QImage>
#include <QList>
#include <QString>

// Everything the preview draws.
struct PreviewSnapshot
{
    QString skinName = QStringLiteral("我的皮肤");
    QImage photo; // null: no photo
    // Has to change with the photo, as the cached canvas is keyed on it.
    int photoRevision = 0;
    PhotoTransform transform;
    double bgOpacity = 0.35;
    QList<SkinRegion> regions;
    bool showGuides = false;
};
