#pragma once

#include <QString>

// The launcher's own texts: alerts, status pieces and the top-bar controls.
namespace LaunchTexts {

// Top-bar controls.
inline const QString seratoLabel = QStringLiteral("Serato");
inline const QString noSeratoItem = QStringLiteral("未找到 Serato");
inline const QString rescanButton = QStringLiteral("↻");
inline const QString rescanTooltip = QStringLiteral("重新扫描 /Applications 里的 Serato");
inline const QString engineButton = QStringLiteral("引擎…");
inline const QString engineTooltip = QStringLiteral("手动指定注入引擎 bin/lumeshade.dylib");
inline const QString launchButton = QStringLiteral("启动 Serato");
inline const QString launchTooltip = QStringLiteral("用默认皮肤注入启动 Serato");
inline const QString restoreButton = QStringLiteral("恢复原版");
inline const QString restoreTooltip = QStringLiteral("关闭 Serato 并以原版方式重新打开");

// Alerts.
inline const QString noSeratoTitle = QStringLiteral("没有可用的 Serato");
inline const QString noSeratoMessage = QStringLiteral("在 /Applications 里没有找到 Serato*.app。");
inline const QString noSeratoCancelMessage =
    QStringLiteral("在 /Applications 里没有找到 Serato*.app。已清除默认皮肤设置。");
inline const QString noEngineTitle = QStringLiteral("缺少注入引擎");
inline const QString noEngineMessage =
    QStringLiteral("未找到 bin/lumeshade.dylib。\n可点顶部「引擎…」手动指定路径。");
inline const QString notSavedTitle = QStringLiteral("还没有保存皮肤");
inline const QString notSavedPrefix = QStringLiteral("找不到默认皮肤目录：\n");
inline const QString notSavedSuffix =
    QStringLiteral("\n\n请先点顶部「保存皮肤」（成功后会设为默认皮肤），或点「取消自定义（用默认皮"
                   "肤）」以原版启动。");
inline const QString nothingVisibleTitle = QStringLiteral("这个皮肤没有可见内容");
inline const QString nothingVisiblePrefix =
    QStringLiteral("导出的皮肤目录里没有区域、全屏底图或原生背景图。\n\n请先载入歌单背景并保存皮肤"
                   "，或添加区域后重新导出。\n\n目录：");
inline const QString noBinaryTitle = QStringLiteral("找不到可执行文件");
inline const QString noBinarySuffix =
    QStringLiteral("/Contents/MacOS 里没有可执行的 Serato 二进制。");
inline const QString launchFailedTitle = QStringLiteral("启动失败");
inline const QString restoreFailedTitle = QStringLiteral("恢复失败");
inline const QString untouchedFailedTitle = QStringLiteral("启动原版失败");
// The message of those three when the system has no open tool (only macOS has one).
inline const QString noOpenToolMessage =
    QStringLiteral("这台电脑上没有 /usr/bin/open（只有 macOS 提供），无法启动 Serato。");
inline const QString invalidEngineTitle = QStringLiteral("不是有效路径");

// Status line.
inline const QString launchedPrefix = QStringLiteral("已启动 ");
inline const QString launchedSkinPiece = QStringLiteral("，皮肤：");
inline const QString restoredPrefix = QStringLiteral("已以原版方式启动 ");
inline const QString untouchedPrefix = QStringLiteral("已清除默认皮肤，并以原版方式启动 ");
inline const QString untouchedSuffix = QStringLiteral("（未注入）");
inline const QString engineChosenPrefix = QStringLiteral("已指定注入引擎：");

// Engine picker and engine state.
inline const QString enginePanelTitle = QStringLiteral("选择注入引擎（lumeshade.dylib）");
inline const QString enginePanelPrompt = QStringLiteral("使用");
inline const QString engineMissingText = QStringLiteral("未找到 lumeshade.dylib");
inline const QString engineMissingTooltip =
    QStringLiteral("点「引擎…」手动指定 bin/lumeshade.dylib");
inline const QString engineReadyText = QStringLiteral("引擎已就绪");

} // namespace LaunchTexts
