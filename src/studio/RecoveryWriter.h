#pragma once

#include "studio/RecoveryTimer.h"

#include <memory>

class StudioDesign;

// Keeps the unsaved edits of the design's slot in the slot's recovery file, so a crash loses at
// most the last delayMs of them. The first change after the last write or save starts the
// timer, which later changes do not restart; when it ends the design as it then stands is
// snapshotted here, on the design's thread, and encoded and written on the shared pool, one
// write at a time, a newer snapshot replacing one still waiting. Nothing is written while nothing
// changes.
//
// While it exists the writer listens to the design: to every change of its content, and to every
// slot whose project was written or which was deleted, whose pending edits it then forgets and
// whose running write it lets finish before the recovery file goes.
class RecoveryWriter
{
public:
    static constexpr int delayMs = 2000;

    // timer defaults to a QTimer on the calling thread's event loop.
    explicit RecoveryWriter(StudioDesign &design, std::unique_ptr<RecoveryTimer> timer = nullptr);
    // Stops listening and waits for the write that runs.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter &) = delete;
    RecoveryWriter &operator=(const RecoveryWriter &) = delete;

    // The design's content changed: the timer starts unless it runs.
    void designChanged();
    // The timer ended: the design is snapshotted and handed to the pool. Nothing when the design
    // belongs to no slot.
    void fire();
    // A change waits for the timer.
    bool isPending() const;
    // Slot n's project holds the design now, or slot n is gone: no change of it waits any more,
    // a waiting snapshot of it is dropped and a running write has finished when this returns.
    void slotSettled(int n);
    // Returns once no write runs or waits.
    void waitForWrites() const;

private:
    struct Queue;

    StudioDesign &m_design;
    std::unique_ptr<RecoveryTimer> m_timer;
    std::shared_ptr<Queue> m_queue;
};
