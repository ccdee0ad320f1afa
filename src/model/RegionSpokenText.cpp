/*
 * Builds the texts that describe regions from a name, a place in whole canvas points and marks for
 * locked or circular ones. The place text also serves as the measure of change: two region lists
 * are compared through it to choose the region to report.
 */
#include "model/RegionSpokenText.h"

#include "model/PhotoTransform.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

int wholePoints(double fraction, double side)
{
    // Clamped before the cast because converting a double beyond int's range is undefined; NaN and
    // infinity give 0.
    const double value = std::round(fraction * side);
    return std::isfinite(value) ? int(std::clamp(value, -1e9, 1e9)) : 0;
}

QString marks(const SkinRegion &region)
{
    QString text;
    if (region.locked) {
        text += QStringLiteral("，已锁定");
    }
    if (region.isCircle) {
        text += QStringLiteral("，圆形");
    }
    return text;
}

} // namespace

namespace RegionSpokenText {

QString name(const SkinRegion &region)
{
    if (region.title.isEmpty() || region.title == region.key) {
        return region.key;
    }
    return region.title + QLatin1Char(' ') + region.key;
}

QString place(const SkinRegion &region)
{
    constexpr double width = PhotoTransform::canvasWidth;
    constexpr double height = PhotoTransform::canvasHeight;
    const QStringList parts = {
        QStringLiteral("x %1").arg(wholePoints(region.x, width)),
        QStringLiteral("y %1").arg(wholePoints(region.y, height)),
        QStringLiteral("宽 %1").arg(wholePoints(region.w, width)),
        QStringLiteral("高 %1").arg(wholePoints(region.h, height)),
    };
    return parts.join(QStringLiteral("，"));
}

QString description(const SkinRegion &region)
{
    return place(region) + marks(region);
}

QString settledPlace(const SkinRegion &region)
{
    return QStringLiteral("「") + name(region) + QStringLiteral("」") + place(region);
}

QString movedPlace(const QList<SkinRegion> &before, const QList<SkinRegion> &after, int selected)
{
    QList<int> moved;
    for (int i = 0; i < after.size(); ++i) {
        const SkinRegion &now = after.at(i);
        const auto old = std::find_if(before.cbegin(), before.cend(),
                                      [&](const SkinRegion &r) { return r.key == now.key; });
        // Matching by key ignores reordering and skips new regions. Comparing texts ignores shifts
        // lost in rounding: x from 0.1 to 0.1001 reads 151 both times, but a resize counts.
        if (old != before.cend() && place(*old) != place(now)) {
            moved.append(i);
        }
    }
    // The selected region takes precedence. An index of -1 is never in the list, so at() gets
    // valid indices only.
    if (moved.contains(selected)) {
        return settledPlace(after.at(selected));
    }
    // Several moved regions without the selected one give an empty text, as none does.
    return moved.size() == 1 ? settledPlace(after.at(moved.first())) : QString();
}

QString rowName(const SkinRegion &region)
{
    return name(region) + marks(region);
}

} // namespace RegionSpokenText
