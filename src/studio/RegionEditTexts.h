#pragma once

#include "studio/EditedRegions.h"

#include <QString>

// The status texts and undo step names of the canvas's keyboard and clipboard editing of regions.
namespace RegionEditTexts {

QString moveLocked();
QString regionDuplicated(const QString &key, const QString &copyKey);
QString regionCopied(const QString &key);
QString regionCut(const QString &key);
QString regionPasted(const QString &key);
QString nothingToPaste();

// The names of their undo steps, for the selected region ("移动「顶栏」").
QString nudgeStep(const EditedRegions &regions);
QString duplicateStep(const EditedRegions &regions);
QString cutStep(const EditedRegions &regions);
QString pasteStep();

} // namespace RegionEditTexts
