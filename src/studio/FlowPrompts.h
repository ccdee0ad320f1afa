#pragma once

#include "studio/StudioResult.h"

#include "platform/Alert.h"

#include <functional>

// Asks a warning-style question and returns the index of the button pressed (the first button
// goes on), or -1 when the question was dismissed.
using AskQuestion = std::function<int(const Question &)>;

// The modal side of an operation that has to show something before it can go on. The window
// answers through its dialogs, a test through a script; each is called at the moment the
// operation reaches that step, so dialogs appear in the operation's own order.
struct FlowPrompts
{
    // An alert with one button "好".
    std::function<void(const Alert &)> alert;
    AskQuestion ask;
    // The design's skin name was rewritten: the name field must show StudioDesign::skinName()
    // now, before the next dialog.
    std::function<void()> skinNameChanged;
};
