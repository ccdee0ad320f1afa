/*
 * Turns an export's state into the short texts the user sees: a refusal while another export runs,
 * a start line naming the skin, and a title recomputed from each progress snapshot, with no state
 * kept here.
 */
#include "studio/WorkflowTexts.h"

#include "studio/ExportFlow.h"

namespace WorkflowTexts {

QString exportBusy()
{
    return QStringLiteral("正在导出，请等待当前导出完成");
}

QString exporting(const QString &name)
{
    return QStringLiteral("正在导出「") + name + QStringLiteral("」…");
}

QString exportProgress(const ExportProgress::Snapshot &progress)
{
    const QString &busy = ExportFlow::busyButtonTitle;
    switch (progress.stage) {
    case ExportProgress::Stage::Pictures:
        return busy;
    case ExportProgress::Stage::VideoFrames:
        // Without a planned total a count would read like "0/0", so the plain busy title stands;
        // 12 of 300 frames appends " 视频帧 12/300".
        if (progress.framesTotal <= 0) {
            return busy;
        }
        return busy +
               QStringLiteral(" 视频帧 %1/%2").arg(progress.framesDone).arg(progress.framesTotal);
    case ExportProgress::Stage::Writing:
        return QStringLiteral("写入中…");
    }
    return busy;
}

} // namespace WorkflowTexts
