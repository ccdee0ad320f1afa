#pragma once

#include <QString>

// A picture transform for the region with this key, as given at start-up (unclamped).
struct RegionTransformEntry
{
    QString key;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;
};

// A picture for the region with this key, as given at start-up (the path is not checked).
struct RegionImageEntry
{
    QString key;
    QString path;
};
