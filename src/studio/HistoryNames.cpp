/*
 * Builds the Chinese undo step names from fixed phrases and the name of what was changed. Region
 * steps get that name through regionAt(), partition steps quote the key itself, except for
 * libraryKey, which has wording of its own. Nothing is stored, so a name depends on the arguments
 * alone.
 */
#include "studio/HistoryNames.h"

#include "studio/DesignHistory.h"

namespace {

const QString libraryKey = QStringLiteral("library");

QString quoted(const QString &name)
{
    return QStringLiteral("「") + name + QStringLiteral("」");
}

QString regionAt(const QList<SkinRegion> &list, int index)
{
    // An index outside the list becomes a null region instead of a read past the end, so
    // quotedRegionName() has to accept null.
    return DesignHistory::quotedRegionName(index >= 0 && index < list.size() ? &list.at(index)
                                                                             : nullptr);
}

} // namespace

namespace HistoryNames {

QString addRegion()
{
    return QStringLiteral("添加区域");
}

QString deleteRegion()
{
    return QStringLiteral("删除区域");
}

QString lock(const EditedRegions &regions, int index, bool locked)
{
    return (locked ? QStringLiteral("锁定") : QStringLiteral("解锁")) +
           regionAt(regions.list(), index);
}

QString drag(const EditedRegions &start, int index, const QList<SkinRegion> &canvasRegions)
{
    const QList<SkinRegion> &list = start.list();
    // The index is checked against both lists because the canvas may hold fewer regions than the
    // start; without a counterpart the step counts as a move.
    if (index >= 0 && index < list.size() && index < canvasRegions.size()) {
        const SkinRegion &before = list.at(index);
        const SkinRegion &after = canvasRegions.at(index);
        // Only the size decides: going from x 10, w 100 to x 5, w 120 is named as a resize
        // although the position changed too.
        if (before.w != after.w || before.h != after.h) {
            return QStringLiteral("调整") + regionAt(list, index) + QStringLiteral("大小");
        }
    }
    return QStringLiteral("移动") + regionAt(list, index);
}

QString regionPicture(const EditedRegions &regions, int index)
{
    return QStringLiteral("更换") + regionAt(regions.list(), index) + QStringLiteral("的图片");
}

QString clearRegionPicture(const EditedRegions &regions, int index)
{
    return QStringLiteral("清除") + regionAt(regions.list(), index) + QStringLiteral("的图片");
}

QString backgroundOpacity()
{
    return QStringLiteral("背景不透明度");
}

QString slotPicture(const QString &key)
{
    // The match is exact: "library" gives "更换曲库背景", while a key "a" gives "更换「a」底图".
    return key == libraryKey ? QStringLiteral("更换曲库背景")
                             : QStringLiteral("更换") + quoted(key) + QStringLiteral("底图");
}

QString clearSlotPicture(const QString &key)
{
    return key == libraryKey ? QStringLiteral("清除曲库背景")
                             : QStringLiteral("清除") + quoted(key) + QStringLiteral("底图");
}

QString slotOpacity(const QString &key)
{
    return key == libraryKey ? QStringLiteral("曲库背景不透明度")
                             : quoted(key) + QStringLiteral("底图不透明度");
}

QString libraryTransform()
{
    return QStringLiteral("调整曲库背景");
}

QString resetLibraryTransform()
{
    return QStringLiteral("重置曲库背景");
}

QString photo()
{
    return QStringLiteral("更换照片");
}

QString clearPhoto()
{
    return QStringLiteral("清除照片");
}

QString skinName()
{
    return QStringLiteral("修改皮肤名称");
}

QString icons()
{
    return QStringLiteral("更换图标");
}

QString openProject()
{
    return QStringLiteral("打开工程");
}

} // namespace HistoryNames
