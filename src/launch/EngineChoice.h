#pragma once

#include "platform/Alert.h"

#include <QString>

#include <optional>

// Pointing the program at the skin engine by hand, and how the top bar shows the engine.
namespace EngineChoice {

// What the engine picker shows.
struct PanelRequest
{
    QString title;    // "选择注入引擎（lumeshade.dylib）"
    QString prompt;   // "使用"
    QString startDir; // AppPaths::enginePickerStartDir()
    bool allowFiles = true;
    bool allowFolders = true;
};
PanelRequest panelRequest();

// The engine file a picked path stands for: the path itself, or path/bin/lumeshade.dylib for a
// folder.
QString candidatePath(const QString &chosenPath);

struct Outcome
{
    // The path to store under "engineDylibPath"; nothing when nothing was found.
    std::optional<QString> storedPath;
    QString status;
    std::optional<Alert> alert;
};

// The decision for a picked path, without storing anything: the candidate when something
// exists there ("已指定注入引擎：" + path), else the alert "不是有效路径".
Outcome decide(const QString &chosenPath);

// decide(), then stores the found path under AppPaths::keyEnginePath. The caller refreshes the
// engine state afterwards.
Outcome chooseEngine(const QString &chosenPath);

// The theme colours the engine indicator uses.
enum class ThemeColor { Warn, AccentBright, TextDim };

// The engine dot, its text and the launch button for an engine path (AppPaths::dylib()).
struct EngineState
{
    bool found = false;
    bool launchEnabled = false;
    ThemeColor dotColor = ThemeColor::Warn;
    QString text;
    ThemeColor textColor = ThemeColor::Warn;
    QString tooltip;

    bool operator==(const EngineState &) const = default;
};
EngineState refreshEngineState(const std::optional<QString> &enginePath, bool haveSerato);

} // namespace EngineChoice
