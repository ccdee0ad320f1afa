#pragma once

#include <atomic>
#include <cstdint>

// How far a running export has come. The export writes into it from its own threads while
// another thread reads it at any moment; every call is lock-free and never blocks the export.
class ExportProgress
{
public:
    // The stages in the order an export passes through them.
    enum class Stage {
        // The canvas, the region pictures and background.png.
        Pictures,
        // Converting the library video to frames.
        VideoFrames,
        // The library background's remaining files, regions.txt and the icons.
        Writing,
    };

    struct Snapshot
    {
        Stage stage = Stage::Pictures;
        // Video frames written or skipped out of the frames planned; 0 of 0 until the converter
        // knows the total.
        int framesDone = 0;
        int framesTotal = 0;

        bool operator==(const Snapshot &) const = default;
    };

    void setStage(Stage stage);
    // done is limited to 0…total.
    void setFrames(int done, int total);
    // A consistent pair of frame counts, with the stage at about the same moment.
    Snapshot snapshot() const;

private:
    std::atomic<int> m_stage{int(Stage::Pictures)};
    // The total in the upper 32 bits, the frames done in the lower: both change at once.
    std::atomic<std::uint64_t> m_frames{0};
};
