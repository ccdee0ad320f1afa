#pragma once

#include "studio/StudioResult.h"

#include <optional>

// The checks before an operation that may stop or need the user's consent: with an alert the
// operation stops (show it); with a question it goes on only when the first button is pressed;
// with neither it goes ahead.
struct Precheck
{
    std::optional<Alert> stop;
    std::optional<Question> question;
    // The skin-name field must show StudioDesign::skinName() again.
    bool skinNameChanged = false;
};
