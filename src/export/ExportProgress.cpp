/*
 * Keeps the stage and the packed frame counts in two separate relaxed atomics, which order no
 * other memory between threads.
 */
#include "export/ExportProgress.h"

#include <algorithm>

void ExportProgress::setStage(Stage stage)
{
    m_stage.store(int(stage), std::memory_order_relaxed);
}

void ExportProgress::setFrames(int done, int total)
{
    // A negative total becomes 0 first, because std::clamp needs an upper bound of at least 0; 12
    // of 10 becomes 10 of 10.
    const std::uint32_t all = std::uint32_t(std::max(total, 0));
    const std::uint32_t some = std::uint32_t(std::clamp(done, 0, int(all)));
    m_frames.store((std::uint64_t(all) << 32) | some, std::memory_order_relaxed);
}

ExportProgress::Snapshot ExportProgress::snapshot() const
{
    const std::uint64_t frames = m_frames.load(std::memory_order_relaxed);
    Snapshot snapshot;
    snapshot.stage = Stage(m_stage.load(std::memory_order_relaxed));
    snapshot.framesDone = int(frames & 0xffffffffu);
    snapshot.framesTotal = int(frames >> 32);
    return snapshot;
}
