#pragma once

#include "model/SkinRegion.h"

#include <QColor>
#include <QString>

// The status texts and undo step names of the inspector, the font colour and the whole-window
// photo's transform.
namespace InspectorTexts {

QString keyTaken(const QString &wanted, const QString &key);
QString renamed(const QString &oldKey, const QString &newKey);
QString geometryLocked();
QString alreadyFront(const QString &key);
QString alreadyBack(const QString &key);
QString movedForward(const QString &key);
QString movedBackward(const QString &key);
QString pictureTransformReset(const QString &key);
QString fontColorSet(const QColor &color);
QString photoTransformReset();

// Step names; the region is named as DesignHistory::regionName names it.
QString renameStep(const SkinRegion &region);
QString geometryStep(const SkinRegion &region);
QString opacityStep(const SkinRegion &region);
QString circleStep(const SkinRegion &region, bool circle);
QString forwardStep(const SkinRegion &region);
QString backwardStep(const SkinRegion &region);
QString pictureTransformStep(const SkinRegion &region);
QString fontColorStep();
QString photoTransformStep();

} // namespace InspectorTexts
