/*
 * Builds the wording of the recovery offer from fixed Chinese text and the skin name, path or
 * error passed in.
 */
#include "studio/RecoveryTexts.h"

namespace RecoveryTexts {

QString questionTitle()
{
    return QStringLiteral("恢复未保存的修改");
}

QString questionText(const QString &skinName)
{
    return QStringLiteral("Vellacor 上次没有正常退出。要恢复「") + skinName +
           QStringLiteral("」未保存的修改吗？");
}

QStringList buttons()
{
    // The order carries meaning: RecoveryOffer::run takes index 0 as consent and any other answer
    // as a refusal.
    return {QStringLiteral("恢复"), QStringLiteral("不恢复")};
}

QString step()
{
    return QStringLiteral("恢复未保存的修改");
}

QString recovered(const QString &skinName)
{
    return QStringLiteral("已恢复「") + skinName + QStringLiteral("」未保存的修改");
}

QString recoveredOther(const QString &skinName, const QString &keptPath)
{
    // Extends recovered, so a change to that wording shows here too.
    return recovered(skinName) + QStringLiteral("，原来的工程已另存为：") + keptPath;
}

QString declined(const QString &keptPath)
{
    return QStringLiteral("未恢复的修改已另存为：") + keptPath;
}

QString unreadable(const QString &keptPath)
{
    return QStringLiteral("恢复文件无法读取，已另存为：") + keptPath;
}

Alert restoreFailed(const QString &skinName, const QString &error)
{
    // The error comes last, on its own line after the break.
    return {QStringLiteral("恢复失败"),
            QStringLiteral("「") + skinName +
                QStringLiteral("」未保存的修改没能写入皮肤工程，恢复文件留在原处。\n") + error};
}

} // namespace RecoveryTexts
