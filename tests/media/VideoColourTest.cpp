/*
 * Checks that frames taken from video keep their colours when the clip is scaled down or tone
 * mapped from HDR. Both tests build clips from a generated row of flat patches, convert them with
 * VideoToFrames into a temporary folder and read the first JPEG back. The mean colour of each
 * patch is then held against the same patch of a picture that FfmpegClips makes from the same
 * clip, with a filter chain spelled out in the test. Neutral patches must also have nearly equal
 * channels, which needs no reference.
 */
#include "media/VideoToFrames.h"

#include "FfmpegClips.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Flat patches side by side: neutrals among saturated colours, so that a fault in how chroma is
// sampled or filtered near colour edges shows as a cast on the neutral ones.
struct Patch
{
    const char *colour;
    bool neutral;
};
// The order is the position in the picture: patchGraph joins the patches in it and patchMean finds
// them by index. The number of patches sets the clip's width too, 8 × 240 = 1920, so adding one
// changes the frame sizes the tests expect.
constexpr std::array<Patch, 8> patches = {{
    {"white", true},
    {"0x3c3c3c", true},
    {"red", false},
    {"0x808080", true},
    {"0x00ff00", false},
    {"0xe0ac88", false},
    {"blue", false},
    {"0xc8c8c8", true},
}};

// An lavfi graph of the patches, each width × height, joined left to right.
QString patchGraph(int width, int height, const QString &rate = QStringLiteral("10"))
{
    QString graph;
    QString inputs;
    for (size_t i = 0; i < patches.size(); ++i) {
        // At the default 10 frames per second, 0.3 s makes three pictures, the count both tests
        // expect from convert.
        graph += QStringLiteral("color=c=%1:s=%2x%3:r=%4:d=0.3[p%5];")
                     .arg(QLatin1String(patches[i].colour))
                     .arg(width)
                     .arg(height)
                     .arg(rate)
                     .arg(i);
        inputs += QStringLiteral("[p%1]").arg(i);
    }
    // Two patches would give color=...[p0];color=...[p1];[p0][p1]hstack=inputs=2. The output
    // carries no label, so callers can append more filters after a comma.
    return graph + inputs + QStringLiteral("hstack=inputs=%1").arg(patches.size());
}

struct Mean
{
    double r = 0;
    double g = 0;
    double b = 0;
};

// The mean colour of the middle of patch `index` of an image that shows the patches left to
// right across its width (or top to bottom when `vertical`).
Mean patchMean(const QImage &image, size_t index, bool vertical = false)
{
    const int along = vertical ? image.height() : image.width();
    const int across = vertical ? image.width() : image.height();
    const double size = double(along) / patches.size();
    // Take the middle 40 % of the patch, clear of the edges where scaling and shared chroma mix
    // neighbours. At 900 pixels a patch is 112.5 wide, so index 1 covers columns 147 to 190.
    const int from = int(std::ceil((index + 0.3) * size));
    const int to = int(std::floor((index + 0.7) * size));
    Mean mean;
    int count = 0;
    for (int a = from; a < to; ++a) {
        for (int c = across / 4; c < across * 3 / 4; ++c) {
            const QRgb pixel = vertical ? image.pixel(c, a) : image.pixel(a, c);
            mean.r += qRed(pixel);
            mean.g += qGreen(pixel);
            mean.b += qBlue(pixel);
            ++count;
        }
    }
    // A null image gives no samples, and the mean then stays at zero instead of being divided by
    // it.
    if (count > 0) {
        mean.r /= count;
        mean.g /= count;
        mean.b /= count;
    }
    return mean;
}

// Largest channel minus smallest: 0 for a pure grey of any brightness, 3 for (128, 127, 130).
double spread(const Mean &m)
{
    return std::max({m.r, m.g, m.b}) - std::min({m.r, m.g, m.b});
}

// The largest difference in one channel, so a limit on it holds for red, green and blue alike:
// (200, 100, 50) against (203, 98, 50) gives 3.
double distance(const Mean &a, const Mean &b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

} // namespace

class VideoColourTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_clips = std::make_unique<FfmpegClips>(); }
    static void TearDownTestSuite() { s_clips.reset(); }

    QString framesDir() const { return m_out.filePath(QStringLiteral("skin/bg_library_frames")); }
    // Numbers start at 1. A file that is missing or cannot be read gives a null image, which the
    // size checks in the tests then reject.
    QImage frame(int number) const
    {
        return QImage(framesDir() + QString::asprintf("/f%04d.jpg", number));
    }

    static std::unique_ptr<FfmpegClips> s_clips;
    QTemporaryDir m_out;
};

std::unique_ptr<FfmpegClips> VideoColourTest::s_clips;

TEST_F(VideoColourTest, ScaledDownClipsKeepNeutralAreasNeutral)
{
    // A low CRF keeps the encoder's own error small against the limits below, and 4:2:0 chroma
    // makes neighbouring pixels share colour samples at the patch edges.
    const QStringList x264 = {QStringLiteral("-c:v"),     QStringLiteral("libx264"),
                              QStringLiteral("-crf"),     QStringLiteral("4"),
                              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const QStringList x265 = {QStringLiteral("-c:v"),         QStringLiteral("libx265"),
                              QStringLiteral("-crf"),         QStringLiteral("4"),
                              QStringLiteral("-pix_fmt"),     QStringLiteral("yuv420p"),
                              QStringLiteral("-x265-params"), QStringLiteral("log-level=none")};
    struct Case
    {
        const char *name;
        int patchWidth;
        int height;
        QString filters; // after the patches, before the encoder
        QStringList codec;
        QSize expected;
        bool vertical;
    };
    const Case cases[] = {
        {"h264-1080p.mp4", 240, 1080, QString(), x264, QSize(900, 506), false},
        {"hevc-1080p.mp4", 240, 1080, QString(), x265, QSize(900, 506), false},
        {"h264-720p.mp4", 160, 720, QString(), x264, QSize(900, 506), false},
        // 1440 × 1080 stored, shown 1920 × 1080.
        {"anamorphic.mp4", 180, 1080, QStringLiteral(",setsar=4/3"), x264, QSize(900, 506), false},
        // 1080 × 1920 with the patches top to bottom.
        {"portrait.mp4", 240, 1080, QStringLiteral(",transpose=1"), x264, QSize(506, 900), true},
    };
    for (const Case &c : cases) {
        const QString graph = patchGraph(c.patchWidth, c.height) + c.filters;
        const QString clip = s_clips->get(QString::fromLatin1(c.name), lavfi(graph, {}, c.codec));
        ASSERT_FALSE(clip.isEmpty()) << c.name;
        ASSERT_EQ(VideoToFrames::convert(clip, framesDir()), 3) << c.name;
        const QImage ours = frame(1);
        ASSERT_EQ(ours.size(), c.expected) << c.name;
        // Scaling straight to the expected size also gives the anamorphic clip its displayed
        // shape, 1440 × 1080 stored becoming 900 × 506, and setsar=1 marks the result as square
        // pixels.
        const QImage reference = s_clips->reference(
            clip, QStringLiteral("scale=%1:%2:flags=bicubic+accurate_rnd+full_chroma_int,setsar=1")
                      .arg(c.expected.width())
                      .arg(c.expected.height()));
        ASSERT_EQ(reference.size(), c.expected) << c.name;
        for (size_t i = 0; i < patches.size(); ++i) {
            const Mean got = patchMean(ours, i, c.vertical);
            const Mean want = patchMean(reference, i, c.vertical);
            if (patches[i].neutral) {
                EXPECT_LE(spread(got), 1.5) << c.name << " " << patches[i].colour << ": " << got.r
                                            << ", " << got.g << ", " << got.b;
            }
            // JPEG at quality 0.6 moves saturated patches by a few levels.
            EXPECT_LE(distance(got, want), patches[i].neutral ? 2.0 : 6.0)
                << c.name << " " << patches[i].colour << ": " << got.r << ", " << got.g << ", "
                << got.b << " against " << want.r << ", " << want.g << ", " << want.b;
        }
    }
}

TEST_F(VideoColourTest, HighDynamicRangeClipsAreToneMappedLikeTheFfmpegCommand)
{
    // The patches turned into HDR signals by zscale and tagged as such, 1280 × 720 so that the
    // frames are also scaled down.
    struct Case
    {
        const char *name;
        const char *transfer; // zscale's and the container's name of it
        const char *encoder;
    };
    const Case cases[] = {
        {"hlg-hevc.mp4", "arib-std-b67", "libx265"},
        {"pq-hevc.mp4", "smpte2084", "libx265"},
        {"hlg-h264.mp4", "arib-std-b67", "libx264"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString transfer = QString::fromLatin1(c.transfer);
        // zscale converts the pixel values; these options tag the stream to match, which is how a
        // decoder can tell that it holds HDR.
        QStringList codec = {QStringLiteral("-c:v"),
                             QString::fromLatin1(c.encoder),
                             QStringLiteral("-crf"),
                             QStringLiteral("4"),
                             QStringLiteral("-color_primaries"),
                             QStringLiteral("bt2020"),
                             QStringLiteral("-color_trc"),
                             transfer,
                             QStringLiteral("-colorspace"),
                             QStringLiteral("bt2020nc")};
        if (QString::fromLatin1(c.encoder) == QStringLiteral("libx265")) {
            codec += {QStringLiteral("-x265-params"), QStringLiteral("log-level=none")};
        }
        // tin and pin state what the generated colours are, BT.709, so that zscale has a defined
        // start for the conversion to BT.2020 and the HDR curve.
        const QString graph =
            patchGraph(160, 720) +
            QStringLiteral(",format=gbrp,zscale=tin=bt709:pin=bt709:t=%1:p=bt2020:m=bt2020nc:"
                           "r=tv:npl=100,format=yuv420p10le")
                .arg(transfer);
        const QString clip = s_clips->get(QString::fromLatin1(c.name), lavfi(graph, {}, codec));
        ASSERT_FALSE(clip.isEmpty());
        ASSERT_EQ(VideoToFrames::convert(clip, framesDir()), 3);
        const QImage ours = frame(1);
        ASSERT_EQ(ours.size(), QSize(900, 506));
        // tonemap works on linear light in floating point, so the transfer curve is undone and the
        // format widened before it, and the BT.709 curve is applied after it. Scaling comes last.
        const QImage reference = s_clips->reference(
            clip, QStringLiteral("zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,"
                                 "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,"
                                 "format=yuv420p,scale=900:506:flags=bicubic+accurate_rnd+"
                                 "full_chroma_int"));
        ASSERT_EQ(reference.size(), ours.size());
        double total = 0;
        for (size_t i = 0; i < patches.size(); ++i) {
            const Mean got = patchMean(ours, i);
            const Mean want = patchMean(reference, i);
            total += distance(got, want);
            EXPECT_LE(distance(got, want), 6.0)
                << patches[i].colour << ": " << got.r << ", " << got.g << ", " << got.b
                << " against " << want.r << ", " << want.g << ", " << want.b;
            if (patches[i].neutral) {
                EXPECT_LE(spread(got), 1.5) << patches[i].colour;
            }
        }
        // The average catches a shift shared by the whole picture: every patch off by 5 would pass
        // the limit of 6 above but fail here.
        EXPECT_LE(total / patches.size(), 3.0);
    }
}
