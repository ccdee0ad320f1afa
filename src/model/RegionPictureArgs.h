#pragma once

#include <QString>

// A picture for the region with this key, as given at start-up ("key=path"); the path is not
// checked.
struct RegionImageArg
{
    QString key;
    QString path;

    bool operator==(const RegionImageArg &) const = default;
};

// A picture transform for the region with this key, as given at start-up
// ("key=scale,offsetX,offsetY"), unclamped.
struct RegionTransformArg
{
    QString key;
    double scale = 1;
    double offsetX = 0;
    double offsetY = 0;

    bool operator==(const RegionTransformArg &) const = default;
};
