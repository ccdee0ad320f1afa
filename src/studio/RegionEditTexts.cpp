/*
 * Builds the status texts from the keys passed in and the undo step names from the selected
 * region. The wording keeps two actions apart: 复制 is duplicating on the canvas, 拷贝 is copying to
 * the clipboard.
 */
#include "studio/RegionEditTexts.h"

#include "studio/DesignHistory.h"

namespace {

// Reads the selection at the moment of the call, so a step that removes or changes the selection
// must be named beforehand.
QString selectedName(const EditedRegions &regions)
{
    return DesignHistory::quotedRegionName(regions.selectedRegion());
}

} // namespace

namespace RegionEditTexts {

QString moveLocked()
{
    return QStringLiteral("区域已锁定，请先解锁再移动");
}

QString regionDuplicated(const QString &key, const QString &copyKey)
{
    return QStringLiteral("已复制区域 ") + key + QStringLiteral(" 为 ") + copyKey;
}

QString regionCopied(const QString &key)
{
    return QStringLiteral("已拷贝区域 ") + key;
}

QString regionCut(const QString &key)
{
    return QStringLiteral("已剪切区域 ") + key;
}

QString regionPasted(const QString &key)
{
    return QStringLiteral("已粘贴区域 ") + key;
}

QString nothingToPaste()
{
    return QStringLiteral("剪贴板里没有可粘贴的区域");
}

QString nudgeStep(const EditedRegions &regions)
{
    return QStringLiteral("移动") + selectedName(regions);
}

QString duplicateStep(const EditedRegions &regions)
{
    return QStringLiteral("复制") + selectedName(regions);
}

QString cutStep(const EditedRegions &regions)
{
    return QStringLiteral("剪切") + selectedName(regions);
}

QString pasteStep()
{
    // Takes no regions, since the selection before a paste is not what gets pasted.
    return QStringLiteral("粘贴区域");
}

} // namespace RegionEditTexts
