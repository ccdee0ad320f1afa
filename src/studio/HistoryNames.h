#pragma once

#include "studio/EditedRegions.h"

#include "model/SkinRegion.h"

#include <QList>
#include <QString>

// The names of the undo steps, as the status line shows them after "已撤销：" and "已重做：".
// A region is named by its title, or by its key without one.
namespace HistoryNames {

QString addRegion();
QString deleteRegion();
// "锁定「name」" or "解锁「name」" for the region at index.
QString lock(const EditedRegions &regions, int index, bool locked);
// A canvas drag of region index: "调整「name」大小" when its size differs from where the drag
// began, otherwise "移动「name」".
QString drag(const EditedRegions &start, int index, const QList<SkinRegion> &canvasRegions);
QString regionPicture(const EditedRegions &regions, int index);
QString clearRegionPicture(const EditedRegions &regions, int index);

QString backgroundOpacity();
// A background partition's picture and opacity (the library partition is the library
// background).
QString slotPicture(const QString &key);
QString clearSlotPicture(const QString &key);
QString slotOpacity(const QString &key);
QString libraryTransform();
QString resetLibraryTransform();
QString photo();
QString clearPhoto();

QString skinName();
QString icons();
QString openProject();

} // namespace HistoryNames
