#pragma once

#include "platform/Alert.h"

#include <QString>
#include <QStringList>

// What the offer of unsaved edits at start says.
namespace RecoveryTexts {

QString questionTitle();
// "Vellacor 上次没有正常退出。要恢复「name」未保存的修改吗？"
QString questionText(const QString &skinName);
// "恢复" first, then "不恢复".
QStringList buttons();
// The undo step of edits recovered into the current slot.
QString step();
// "已恢复「name」未保存的修改"
QString recovered(const QString &skinName);
// The same, with where the slot's replaced project went.
QString recoveredOther(const QString &skinName, const QString &keptPath);
// "未恢复的修改已另存为：" + path
QString declined(const QString &keptPath);
// "恢复文件无法读取，已另存为：" + path
QString unreadable(const QString &keptPath);
// The recovered edits could not be written as the slot's project; the recovery file stays.
Alert restoreFailed(const QString &skinName, const QString &error);

} // namespace RecoveryTexts
