#pragma once

#include <QString>

#include <optional>

// What a skin card shows for a slot.
struct SlotCardTexts
{
    QString title;
    QString subtitle;
    std::optional<QString> badge;

    bool operator==(const SlotCardTexts &) const = default;
};

// What the status bar shows about the current slot (the zoom part belongs to the canvas).
struct StatusBarTexts
{
    QString skin;
    QString meta;
    bool showDefaultBadge = false;

    bool operator==(const StatusBarTexts &) const = default;
};
