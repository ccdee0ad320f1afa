/*
 * Turns a chosen path into either an engine path to store or an alert to show, and derives the
 * state of the engine display from a path. chooseEngine runs decide, which resolves the path
 * through candidatePath, and is the only function here that writes the preference.
 * refreshEngineState works from its arguments alone.
 */
#include "EngineChoice.h"

#include "launch/LaunchTexts.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFileInfo>

namespace EngineChoice {

PanelRequest panelRequest()
{
    PanelRequest request;
    request.title = LaunchTexts::enginePanelTitle;
    request.prompt = LaunchTexts::enginePanelPrompt;
    request.startDir = AppPaths::enginePickerStartDir();
    return request;
}

QString candidatePath(const QString &chosenPath)
{
    // A path that does not exist is not a directory either, so it passes through cleaned and is
    // turned down later by decide.
    if (QFileInfo(chosenPath).isDir()) {
        return QDir::cleanPath(chosenPath + QLatin1Char('/') + AppPaths::engineRelativePath);
    }
    return QDir::cleanPath(chosenPath);
}

Outcome decide(const QString &chosenPath)
{
    const QString candidate = candidatePath(chosenPath);
    Outcome outcome;
    // Checks only that something exists at the candidate path, not what it contains.
    if (QFileInfo::exists(candidate)) {
        outcome.storedPath = candidate;
        outcome.status = LaunchTexts::engineChosenPrefix + candidate;
    } else {
        outcome.alert = Alert{LaunchTexts::invalidEngineTitle,
                              QStringLiteral("找不到 ") + candidate +
                                  QStringLiteral("\n请选择 lumeshade.dylib，或包含 bin/ 的目录。")};
    }
    return outcome;
}

Outcome chooseEngine(const QString &chosenPath)
{
    Outcome outcome = decide(chosenPath);
    // Set only on success, so a failed choice leaves the stored preference as it was.
    if (outcome.storedPath) {
        Preferences::setText(AppPaths::keyEnginePath, *outcome.storedPath);
    }
    return outcome;
}

EngineState refreshEngineState(const std::optional<QString> &enginePath, bool haveSerato)
{
    EngineState state;
    // Without an engine the remaining fields keep their defaults and haveSerato plays no part.
    if (!enginePath) {
        state.text = LaunchTexts::engineMissingText;
        state.tooltip = LaunchTexts::engineMissingTooltip;
        return state;
    }
    state.found = true;
    state.launchEnabled = haveSerato;
    state.dotColor = ThemeColor::AccentBright;
    state.text = LaunchTexts::engineReadyText;
    state.textColor = ThemeColor::TextDim;
    state.tooltip = *enginePath;
    return state;
}

} // namespace EngineChoice
