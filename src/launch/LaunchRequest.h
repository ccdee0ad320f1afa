#pragma once

#include "launch/SeratoApp.h"

#include <QString>

#include <optional>

// Everything a launch with the engine reads, gathered before it starts.
struct LaunchRequest
{
    // The picked bundle (SeratoSelection::selectedSeratoApp()).
    std::optional<SeratoApp> app;
    // The engine library (AppPaths::dylib()).
    std::optional<QString> engine;
    // The skin to launch (SkinLookup::launchSkinName).
    QString skinName;
    // AppPaths::exportRoot() and AppPaths::defaultExportRoot() (home/Lumeshade/skins).
    QString exportRoot;
    QString homeSkinsRoot;

    // The request for the picked bundle and the edited skin name from the current engine,
    // default skin and export root preferences.
    static LaunchRequest current(const std::optional<SeratoApp> &app, const QString &skinNameField);
};
