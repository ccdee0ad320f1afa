/*
 * Composes the inspector's messages from fixed phrases and the values passed in. Status texts show
 * a region's bare key, while step names put the region through quoted(), which leaves the naming
 * to DesignHistory. No function changes or remembers anything.
 */
#include "studio/InspectorTexts.h"

#include "studio/DesignHistory.h"

#include "model/SkinFontColor.h"

namespace {

QString quoted(const SkinRegion &region)
{
    return DesignHistory::quotedRegionName(&region);
}

} // namespace

namespace InspectorTexts {

QString keyTaken(const QString &wanted, const QString &key)
{
    // wanted is the refused name and key the one that stays: "B" and "A" give "名称 B 已被其他区域使用，保留原名
    // A".
    return QStringLiteral("名称 ") + wanted + QStringLiteral(" 已被其他区域使用，保留原名 ") + key;
}

QString renamed(const QString &oldKey, const QString &newKey)
{
    return QStringLiteral("区域 ") + oldKey + QStringLiteral(" 已改名为 ") + newKey;
}

QString geometryLocked()
{
    return QStringLiteral("区域已锁定，请先解锁再移动或改大小");
}

QString alreadyFront(const QString &key)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已在最上层");
}

QString alreadyBack(const QString &key)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已在最下层");
}

QString movedForward(const QString &key)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已前移一层");
}

QString movedBackward(const QString &key)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已后移一层");
}

QString pictureTransformReset(const QString &key)
{
    // The scale and offsets are fixed text, not read from a region, so a change to the reset
    // values must be repeated here and in photoTransformReset().
    return QStringLiteral("区域 ") + key +
           QStringLiteral(" 的图片已重置：缩放 1.00 / 水平 0 / 垂直 0（铺满区域）");
}

QString fontColorSet(const QColor &color)
{
    return QStringLiteral("视频面板字体颜色：") + SkinFontColor::hex(color) +
           QStringLiteral("（保存皮肤后生效）");
}

QString photoTransformReset()
{
    return QStringLiteral("整窗照片已重置：缩放 1.00 / 水平 0 / 垂直 0（铺满画布）");
}

QString renameStep(const SkinRegion &region)
{
    // The name is taken from the region as it is at the call, so calling before or after the
    // rename decides whether the old or the new name shows.
    return QStringLiteral("重命名") + quoted(region);
}

QString geometryStep(const SkinRegion &region)
{
    return QStringLiteral("修改") + quoted(region) + QStringLiteral("的位置");
}

QString opacityStep(const SkinRegion &region)
{
    return QStringLiteral("修改") + quoted(region) + QStringLiteral("的不透明度");
}

QString circleStep(const SkinRegion &region, bool circle)
{
    // circle selects the shape that the step is named after: true gives "圆形" before the quoted
    // region, false "矩形".
    return (circle ? QStringLiteral("圆形") : QStringLiteral("矩形")) + quoted(region);
}

QString forwardStep(const SkinRegion &region)
{
    return QStringLiteral("前移") + quoted(region);
}

QString backwardStep(const SkinRegion &region)
{
    return QStringLiteral("后移") + quoted(region);
}

QString pictureTransformStep(const SkinRegion &region)
{
    return QStringLiteral("修改") + quoted(region) + QStringLiteral("的图片缩放");
}

QString fontColorStep()
{
    return QStringLiteral("修改字体颜色");
}

QString photoTransformStep()
{
    return QStringLiteral("修改照片缩放");
}

} // namespace InspectorTexts
