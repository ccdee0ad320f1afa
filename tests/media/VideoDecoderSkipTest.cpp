#include "FfmpegClips.h"

#include "media/VideoDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

// Every frame the decoder gives, by time, as converted pictures.
std::map<double, QImage> decodeAll(const QString &clip, const std::vector<double> &wanted,
                                   double tolerance)
{
    std::map<double, QImage> frames;
    const std::unique_ptr<VideoDecoder> decoder = VideoDecoder::open(clip);
    if (!decoder || !decoder->hasVideo()) {
        ADD_FAILURE() << "cannot open " << clip.toStdString();
        return frames;
    }
    decoder->setWantedTimes(wanted, tolerance);
    DecodedFrame frame;
    while (decoder->decodeNext(frame)) {
        frames.emplace(frame.time(), decoder->image(frame, 1000));
    }
    return frames;
}

// The time of the frame the conversion takes for t, from the frames right before and after it:
// the nearer one within the tolerance (the later one of two as near), else the one on screen
// then, else the first one after t; -1 when there is none.
double chosenTime(const std::map<double, QImage> &frames, double t, double tolerance)
{
    const auto after = frames.lower_bound(t);
    const double next = after != frames.end() ? after->first : -1;
    const double previous = after != frames.begin() ? std::prev(after)->first : -1;
    double best = -1;
    double bestDistance = tolerance;
    for (const double time : {previous, next}) {
        if (time >= 0 && std::abs(time - t) <= bestDistance) {
            best = time;
            bestDistance = std::abs(time - t);
        }
    }
    if (best >= 0) {
        return best;
    }
    return previous >= 0 ? previous : next;
}

} // namespace

// Frames that no wanted time takes and that no other frame refers to are passed over; every
// frame that comes out is the full decode's frame of that time, and every time still gets the
// frame it gets from a full decode.
TEST(VideoDecoderSkipTest, FramesNoWantedTimeTakesAreLeftUndecoded)
{
    FfmpegClips clips;
    // 30 frames a second with B-frames, of which the outer ones of each group are referred to by
    // no other frame (x264's pyramid keeps the middle one as a reference).
    const QString clip = clips.get(
        QStringLiteral("bframes.mp4"),
        lavfi(QStringLiteral("testsrc2=size=160x90:rate=30"),
              {QStringLiteral("-t"), QStringLiteral("3")},
              {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
               QStringLiteral("veryfast"), QStringLiteral("-bf"), QStringLiteral("3"),
               QStringLiteral("-g"), QStringLiteral("45"), QStringLiteral("-pix_fmt"),
               QStringLiteral("yuv420p")}));
    ASSERT_FALSE(clip.isEmpty());
    const std::map<double, QImage> full = decodeAll(clip, {}, 0);
    ASSERT_EQ(full.size(), 90u);

    struct Case
    {
        const char *name;
        double interval; // between wanted times, from 0 to the end
        double tolerance;
        bool fewer; // whether some frames must be left out
    };
    const Case cases[] = {
        {"five a second", 0.2, 0.04, true},
        {"two a second", 0.5, 0.04, true},
        {"every frame", 1.0 / 30, 0.04, false},
        {"ten a second, wide tolerance", 0.1, 0.1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> wanted;
        for (int i = 0; i * c.interval < 3 - 1e-9; ++i) {
            wanted.push_back(std::round(i * c.interval * 600) / 600);
        }
        const std::map<double, QImage> kept = decodeAll(clip, wanted, c.tolerance);
        if (c.fewer) {
            EXPECT_LT(kept.size(), full.size());
        } else {
            EXPECT_EQ(kept.size(), full.size());
        }
        for (const auto &[time, image] : kept) {
            const auto same = full.find(time);
            ASSERT_NE(same, full.end()) << time;
            EXPECT_EQ(image, same->second) << time;
        }
        for (const double t : wanted) {
            EXPECT_EQ(chosenTime(kept, t, c.tolerance), chosenTime(full, t, c.tolerance)) << t;
        }
    }
}
