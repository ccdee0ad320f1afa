#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// One coloured rectangle or circle laid over the design canvas. Coordinates are fractions of the
// canvas (x and w of its width, y and h of its height), origin top-left, y growing downwards.
struct SkinRegion
{
    QString key;
    QString title;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double opacity = 1;
    QColor color;
    bool isCircle = false;
    bool locked = false;
    std::optional<QString> imagePath;
    double imageScale = 1.0;
    double imageOffsetX = 0;
    double imageOffsetY = 0;

    static constexpr double imageScaleMin = 0.2;
    static constexpr double imageScaleMax = 3;
    static constexpr double imageOffsetLimit = 1;
    // The smallest width and height a region can be given, as a fraction of the canvas side.
    static constexpr double minSize = 0.02;

    static double clampedImageScale(double v);
    static double clampedImageOffset(double v);

    // True when the region carries a non-empty picture path of its own.
    bool hasOwnImage() const { return imagePath.has_value() && !imagePath->isEmpty(); }

    // The two built-in regions: topbar and library.
    static QList<SkinRegion> defaults();
    // "顶栏" for topbar, "曲库" for library, nothing otherwise.
    static std::optional<QString> knownTitle(const QString &key);
    // A key that is safe as a file name stem and as the first word of a regions.txt line: at most
    // maxKeyBytes bytes of UTF-8, never empty. Cleaning a cleaned key returns it unchanged.
    static QString sanitizeKey(const QString &text);
    static constexpr qsizetype maxKeyBytes = 60;
    // n regions (at least one, at most maxGridCount) in a two-column grid, keyed zone1, zone2, ...
    static QList<SkinRegion> gridLayout(int count);
    // Far beyond any usable grid; the bound keeps an absurd count from exhausting memory.
    static constexpr int maxGridCount = 10000;

    bool operator==(const SkinRegion &) const = default;
};
