/*
 * Composes the Chinese texts the studio shows: status lines, alerts, questions, button labels, the
 * status bar and the export report. The functions keep no state and build each text from their
 * arguments, a few also from limits held by SkinSlots, ProjectFile and Exporter. Alerts are filled
 * as title, then body. Several texts are fragments without a closing stop, because callers join
 * them with "；" or append further text.
 */
#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "model/NumberText.h"
#include "store/ProjectFile.h"
#include "store/SkinSlots.h"

namespace StudioTexts {

QString regionAdded(const QString &key)
{
    return QStringLiteral("已添加区域 ") + key + QStringLiteral("（拖动画布上的色块或改右侧参数）");
}

QString regionLimitReached(qsizetype limit)
{
    return QStringLiteral("区域已达上限 ") + QString::number(limit) +
           QStringLiteral(" 个，无法再添加");
}

QString nothingToDelete()
{
    return QStringLiteral("还没有可删除的区域");
}

QString deleteLocked()
{
    return QStringLiteral("区域已锁定，请先解锁再删除");
}

// The hint for an empty design quotes a button label, so a change to that label has to be repeated
// here.
QString regionDeleted(const QString &key, bool noneLeft)
{
    QString text = QStringLiteral("已删除区域 ") + key;
    if (noneLeft) {
        text += QStringLiteral("，当前没有区域（点「＋ 添加」重新设计）");
    }
    return text;
}

// With key "A", true gives "区域 A 已锁定" and false "区域 A 已解锁".
QString regionLocked(const QString &key, bool locked)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已") +
           (locked ? QStringLiteral("锁定") : QStringLiteral("解锁"));
}

QString regionImageSet(const QString &key, const QString &fileName)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 使用独立图片：") + fileName +
           QStringLiteral("（按区域矩形 aspect-fill，不套用照片变换；可用下方缩放/偏移微调构图）");
}

QString regionImageCleared(const QString &key)
{
    return QStringLiteral("区域 ") + key + QStringLiteral(" 已恢复为跟随全局照片");
}

Alert unreadablePicture(const QString &fileName)
{
    return {QStringLiteral("无法读取图片"),
            QStringLiteral("文件可能不是受支持的图片格式：") + fileName};
}

// The 40MB is written into the text and not taken from a constant, so a change to the size limit
// has to be made here too.
Alert movingPictureTooLarge()
{
    return {QStringLiteral("动态背景偏大"),
            QStringLiteral("这个文件超过 40MB，GIF 是一帧帧位图，太大可能让 Serato 界面掉帧。\n"
                           "建议换更短、分辨率更小的循环素材。")};
}

QString slotMovingLoaded(const QString &fileName)
{
    return QStringLiteral("歌单动态背景已载入：") + fileName +
           QStringLiteral("（保存皮肤后重启 Serato 生效，循环无声播放）");
}

QString slotStillLoaded(const QString &key, const QString &fileName)
{
    return key + QStringLiteral(" 底图已载入：") + fileName;
}

QString slotImageCleared(const QString &key)
{
    return key + QStringLiteral(" 底图已清除，将使用整张底图");
}

// The numbers are fixed text that repeats the neutral transform, scale 1 with no offset.
QString libraryTransformReset()
{
    return QStringLiteral("歌单照片已重置：缩放 1.00 / 水平 0 / 垂直 0（铺满曲库区）");
}

QString canvasFitted()
{
    return QStringLiteral("预览已适应窗口（100%）");
}

// applyProject leaves this alert out when it is told to be quiet, as it is when a slot is loaded.
Alert missingPhoto(const QString &path)
{
    return {QStringLiteral("照片找不到"), QStringLiteral("工程里记录的照片路径不存在：\n") + path};
}

// This and the next two texts put the icon's name before the reason; resolvedIcons collects them
// in its skipped list.
QString iconTemplateGone(const QString &name)
{
    return name + QStringLiteral("（模板已不存在）");
}

// The format number is shown as it is: name "play" with fmt 7 gives "play（不支持 fmt 7）".
QString iconFormatUnsupported(const QString &name, qint64 fmt)
{
    return name + QStringLiteral("（不支持 fmt ") + QString::number(fmt) + QStringLiteral("）");
}

QString iconSourceUnreadable(const QString &name)
{
    return name + QStringLiteral("（源图读不到）");
}

// loadCustomSlot passes the count of regions in the design after loading, and may append a "；" and
// the omitted count.
QString slotLoaded(const QString &name, qsizetype regionCount)
{
    return QStringLiteral("已加载 ") + name + QStringLiteral("（") + QString::number(regionCount) +
           QStringLiteral(" 区域）");
}

// The description forms the whole body: either the write's own error or slotProjectNotReplaced's
// text.
Alert slotSaveFailed(const QString &description)
{
    return {QStringLiteral("槽位保存失败"), description};
}

QString exportDirChosen(const QString &path)
{
    return QStringLiteral("导出目录：") + path + QStringLiteral("（已记住）");
}

QString projectOpened(const QString &path)
{
    return QStringLiteral("已打开工程：") + path;
}

Alert projectOpenFailed(const QString &description)
{
    return {QStringLiteral("打开工程失败"), description};
}

QString projectSaved(const QString &path)
{
    return QStringLiteral("工程已保存：") + path;
}

Alert projectSaveFailed(const QString &description)
{
    return {QStringLiteral("保存失败"), description};
}

// With 200 kept and 5 omitted it reads "只读取了前 200 个，略去 5 个". It has to work both alone, as
// loadFromSkinDir uses it, and after a "；".
QString regionsOmitted(qsizetype keptCount, qsizetype omittedCount)
{
    return QStringLiteral("区域过多，只读取了前 ") + QString::number(keptCount) +
           QStringLiteral(" 个，略去 ") + QString::number(omittedCount) + QStringLiteral(" 个");
}

// To be used only once the file has been moved aside: the text promises that the original still
// exists, unchanged, at keptPath.
Alert slotProjectKeptUnreadable(const QString &name, const QString &reason, const QString &keptPath)
{
    return {QStringLiteral("工程文件读不了"),
            QStringLiteral("「") + name + QStringLiteral("」的工程文件无法读取（") + reason +
                QStringLiteral("）。原文件没有改动，已另存为：\n") + keptPath +
                QStringLiteral("\n这次从导出目录或默认设计载入，之后保存会写入新的工程文件。")};
}

// regionCount is the total in the file, kept plus omitted, so three regions over the limit show as
// maxRegions + 3. The number kept comes from ProjectFile::maxRegions and not from the caller.
Alert slotProjectKeptTooManyRegions(const QString &name, qsizetype regionCount,
                                    const QString &keptPath)
{
    return {QStringLiteral("区域过多"),
            QStringLiteral("「") + name + QStringLiteral("」的工程有 ") +
                QString::number(regionCount) + QStringLiteral(" 个区域，只读取了前 ") +
                QString::number(ProjectFile::maxRegions) +
                QStringLiteral(" 个。完整的原文件没有改动，已另存为：\n") + keptPath};
}

Alert slotProjectNotKept(const QString &name, const QString &path)
{
    return {QStringLiteral("工程文件读不了"),
            QStringLiteral("「") + name +
                QStringLiteral(
                    "」的工程文件无法读取，也无法另存一份。为免覆盖，这个槽位不会保存到：\n") +
                path + QStringLiteral("\n请先移走或修复这个文件。")};
}

// Body for slotSaveFailed when saveCurrentSlot can neither read the old file nor move it aside. A
// silent save gives up without showing it.
QString slotProjectNotReplaced(const QString &path)
{
    return QStringLiteral("原工程文件无法读取，也无法另存一份，为免覆盖没有保存：") + path;
}

QString slotSwitched(const QString &displayName)
{
    return QStringLiteral("已切换到「") + displayName +
           QStringLiteral("」：当前槽位已自动保存，目标槽位已加载");
}

// Shown when SkinSlots::addCustomSlot returns no number. The limit in the text follows
// SkinSlots::maxSlotCount.
Alert slotsFull()
{
    return {QStringLiteral("皮肤数量已满"), QStringLiteral("最多支持 ") +
                                                QString::number(SkinSlots::maxSlotCount) +
                                                QStringLiteral(" 个自定义皮肤。")};
}

QString slotCreated(const QString &name)
{
    return QStringLiteral("已新建「") + name + QStringLiteral("」：调整设计后点「保存皮肤」保存");
}

// Also the answer after the customization was cancelled, when a slot is still current but no card
// is active.
Alert noSlotSelected()
{
    return {QStringLiteral("未选中皮肤"), QStringLiteral("请先在皮肤库里选择一个自定义皮肤。")};
}

// The delete check stops with this when fewer than two slots exist.
Alert lastSlot()
{
    return {QStringLiteral("至少保留一个皮肤"), QStringLiteral("皮肤库至少要保留一个自定义皮肤。")};
}

QString deleteSlotQuestion(const QString &name)
{
    return QStringLiteral("删除「") + name + QStringLiteral("」？");
}

// Names what the user loses, so it has to stay in step with what SkinSlots::removeCustomSlot
// deletes.
QString deleteSlotInformative()
{
    return QStringLiteral("工程文件与导出目录都会被删除，无法撤销。");
}

QString deleteButton()
{
    return QStringLiteral("删除");
}

QString slotDeleted(const QString &name)
{
    return QStringLiteral("已删除「") + name + QStringLiteral("」");
}

QString defaultSkinCleared()
{
    return QStringLiteral("已清除默认皮肤：当前：原版（未换肤）");
}

QString notConfigured()
{
    return QStringLiteral("未配置");
}

// slotCard passes the count SkinSlots reports for the slot, whereas statusMeta gets the count of
// the design being edited.
QString savedWithRegions(int regionCount)
{
    return QStringLiteral("已保存 · ") + QString::number(regionCount) + QStringLiteral(" 区域");
}

QString defaultBadge()
{
    return QStringLiteral("默认");
}

QString statusSkin(const QString &displayName)
{
    return QStringLiteral("皮肤：") + displayName;
}

QString statusMeta(bool configured, qsizetype regionCount)
{
    // The parentheses are needed: + binds tighter than ?:, so without them the count would be
    // added only to the "未配置" branch.
    return (configured ? QStringLiteral("已配置 · ") : QStringLiteral("未配置 · ")) +
           QString::number(regionCount) + QStringLiteral(" 区域");
}

// statusBar shows this together with statusNoDefault when no slot is current or the customization
// was cancelled.
QString statusNoSkin()
{
    return QStringLiteral("当前：原版（未换肤）");
}

QString statusNoDefault()
{
    return QStringLiteral("未设置默认皮肤");
}

Alert missingBase()
{
    return {QStringLiteral("缺少底图"), QStringLiteral("请先载入歌单背景或区域图片后再保存。")};
}

Alert nothingToShow()
{
    return {QStringLiteral("没有可显示的内容"),
            QStringLiteral(
                "当前没有区域、全屏底图或原生背景图。\n请先载入歌单背景，或添加区域后再保存。")};
}

QString backgroundOnlyTitle()
{
    return QStringLiteral("只导出背景图");
}

// The opacity is shown with two decimals, so 0.5 reads "0.50".
QString backgroundOnlyText(double backgroundOpacity)
{
    return QStringLiteral("当前没有区域，将只写入 background.png（底图透明度 ") +
           NumberText::fixed(backgroundOpacity, 2) + QStringLiteral("）。\n确定继续？");
}

QString tooManyRegionsTitle()
{
    return QStringLiteral("区域数量超过引擎上限");
}

// The engine limit concerns only the exported regions.txt. It is separate from
// ProjectFile::maxRegions, which bounds what is read back from a project.
QString tooManyRegionsText(qsizetype regionCount)
{
    const QString limit = QString::number(Exporter::engineMaxRegions);
    return QStringLiteral("引擎最多读取 ") + limit + QStringLiteral(" 行 regions.txt，当前有 ") +
           QString::number(regionCount) + QStringLiteral(" 个区域。\n继续导出只会写前 ") + limit +
           QStringLiteral(" 个区域（工程文件仍会完整保存）。");
}

// Takes its number from the same constant as tooManyRegionsText, so the button and the question
// agree.
QString tooManyRegionsContinue()
{
    return QStringLiteral("继续导出前 ") + QString::number(Exporter::engineMaxRegions) +
           QStringLiteral(" 个");
}

QString continueExport()
{
    return QStringLiteral("继续导出");
}

// Belongs last in a question's buttons, because Escape presses the last one. The delete question
// also makes it the default.
QString cancel()
{
    return QStringLiteral("取消");
}

QString movingLibraryUnreadable(const QString &path)
{
    return QStringLiteral("动态背景读不到，已跳过：") + path;
}

QString stillLibraryUnreadable()
{
    return QStringLiteral("library") + QStringLiteral(" 底图读不到，已跳过");
}

// The notes go on a line of their own, joined by "；". For dir "/s", 3 regions, 800 by 600 and 2
// icons without notes, the second line is "3 个区域 · 画布 800×600 · 2 个图标".
QString exportReport(const QString &dir, int regionCount, int canvasWidth, int canvasHeight,
                     int iconCount, const QStringList &notes)
{
    QString text = QStringLiteral("已导出：") + dir + QStringLiteral("\n") +
                   QString::number(regionCount) + QStringLiteral(" 个区域 · 画布 ") +
                   QString::number(canvasWidth) + QStringLiteral("×") +
                   QString::number(canvasHeight);
    // With no icons the part is left out instead of showing a zero.
    if (iconCount > 0) {
        text += QStringLiteral(" · ") + QString::number(iconCount) + QStringLiteral(" 个图标");
    }
    if (!notes.isEmpty()) {
        text += QStringLiteral("\n") + notes.join(QStringLiteral("；"));
    }
    return text;
}

// Starts with a line break because it continues a text that is already there.
QString defaultSkinLine(const QString &name)
{
    return QStringLiteral("\n已设为默认皮肤：") + name +
           QStringLiteral("（下次打开自动选中当前槽位）");
}

QString skinSaved(const QString &name)
{
    return QStringLiteral("皮肤已保存到列表：") + name +
           QStringLiteral("\n图片和参数已保存，独立皮肤目录已生成。");
}

Alert exportFailed(const QString &message)
{
    return {QStringLiteral("导出失败"), message};
}

QString sharedSkinDirTitle()
{
    return QStringLiteral("皮肤目录重名");
}

// The separator closes one bracket and opens the next, so "A" and "B" become "「A」、「B」". The list
// needs at least one name; an empty one would leave bare brackets.
QString sharedSkinDirText(const QStringList &otherSlots, const QString &dir)
{
    return QStringLiteral("「") + otherSlots.join(QStringLiteral("」、「")) +
           QStringLiteral("」也使用这个皮肤目录：\n") + dir +
           QStringLiteral("\n继续导出会覆盖它的皮肤文件。换一个皮肤名称可以避免冲突。");
}

QString exportAnyway()
{
    return QStringLiteral("仍然导出");
}

} // namespace StudioTexts
