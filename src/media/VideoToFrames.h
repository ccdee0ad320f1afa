#pragma once

#include "platform/OperationError.h"

#include <QImage>
#include <QString>

#include <functional>

// A video conversion that could not produce frames. code() is 1 when the video's duration cannot
// be read (damaged file, not a video, missing file, or at most 0.05 s long) and 2 when not a
// single frame could be written.
class VideoToFramesError : public OperationError
{
public:
    static constexpr int noDuration = 1;
    static constexpr int noFrames = 2;

    explicit VideoToFramesError(int code);

    int code() const { return m_code; }
    // The user's text for a code.
    static QString description(int code);

private:
    int m_code;
};

// Turns a video into numbered JPEG frames for the skin engine. Stateless; returns when it is done
// (the caller's thread decodes, tasks of the shared worker pool scale and encode the frames). The
// clip is decoded in one sequential pass and the frames are handed over a bounded few at a time,
// so memory stays at a few decoded frames whatever the clip's length.
namespace VideoToFrames {

// Frames done of the frames planned.
using FrameProgress = std::function<void(int done, int total)>;

// Deletes and recreates outputDir, then writes n frames "f0001.jpg", "f0002.jpg", … taken at the
// times i × d / n from the video's first frame (d the video track's duration, or the file's when
// the track does not tell; n = round(d × fps) limited to 1…maxFrames), each the frame on screen at
// its time (the decoded frame nearest to it within 0.04 s if there is one, else the last frame
// starting before it, else the first one after it), upright, fitted within maxSide × maxSide
// without enlarging, in standard dynamic range (HDR clips are tone-mapped), JPEG quality
// `quality` (0…1). A time for which no frame can be decoded or written, or that lies after the
// last decoded frame has ended, is skipped and its number stays unused. Then writes
// "bg_library.fps" ("%.3f\n" of n / d) into the parent folder of outputDir. Returns the number of
// frames written. Throws VideoToFramesError (codes 1 and 2) or, when outputDir cannot be created,
// OperationError.
//
// progress, when given, is called on the caller's thread with (0, n) once n is known, then after
// each time has been handed to the writer or skipped, and with (n, n) when every frame is done.
int convert(const QString &video, const QString &outputDir, double maxSide = 900, double fps = 10,
            int maxFrames = 300, double quality = 0.6, const FrameProgress &progress = {});

// The decoded frame nearest to `seconds`, upright and fitted within maxSide × maxSide without
// enlarging; a null image when the video cannot be read.
QImage frameAt(const QString &video, double seconds, int maxSide);

} // namespace VideoToFrames
