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

} // namespace WorkflowTexts
