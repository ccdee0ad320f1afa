#pragma once

#include <functional>

// The single-shot timer of the recovery writer, apart so that tests decide when it ends.
class RecoveryTimer
{
public:
    virtual ~RecoveryTimer() = default;

    // Calls onTimeout once, delayMs from now, unless stopped first; a running timer starts anew.
    virtual void start(int delayMs, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};
