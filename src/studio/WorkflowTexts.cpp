#include "studio/WorkflowTexts.h"

namespace WorkflowTexts {

QString exportBusy()
{
    return QStringLiteral("正在导出，请等待当前导出完成");
}

QString exporting(const QString &name)
{
    return QStringLiteral("正在导出「") + name + QStringLiteral("」…");
}

QString exportDirPanelTitle()
{
    return QStringLiteral("选择导出目录");
}

QString exportDirPanelPrompt()
{
    return QStringLiteral("选择");
}

QString saveProjectPanelTitle()
{
    return QStringLiteral("保存工程");
}

QString openProjectPanelTitle()
{
    return QStringLiteral("打开工程");
}

QString openProjectPanelPrompt()
{
    return QStringLiteral("打开");
}

} // namespace WorkflowTexts
