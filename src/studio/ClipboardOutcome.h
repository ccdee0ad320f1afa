#pragma once

#include "studio/StudioResult.h"

#include <QByteArray>

#include <optional>

// What copying or cutting a region gives: what the window has to show, and the bytes for the
// clipboard (nothing when the operation was refused: the clipboard stays as it is).
struct ClipboardOutcome
{
    StudioResult result;
    std::optional<QByteArray> bytes;
};
