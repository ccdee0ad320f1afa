#pragma once

#include <memory>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

namespace HdrToneMapperInternal {
struct GraphFreer
{
    void operator()(AVFilterGraph *graph) const;
};
struct FrameFreer
{
    void operator()(AVFrame *frame) const;
};
} // namespace HdrToneMapperInternal

// Turns high-dynamic-range pictures (PQ or HLG transfer, as phones record by default, usually in
// BT.2020) into standard-range BT.709 pictures, the way the ffmpeg command does with its zscale
// and tonemap filters: to linear light with a nominal peak of 100 cd/m², BT.709 primaries, the
// Hable curve without desaturation, then the BT.709 transfer. Scales in the same pass. The filter
// graph is built for the first picture and rebuilt only when the pictures change shape or
// colours. Not thread-safe; one mapper per thread.
class HdrToneMapper
{
public:
    HdrToneMapper();
    ~HdrToneMapper();

    HdrToneMapper(const HdrToneMapper &) = delete;
    HdrToneMapper &operator=(const HdrToneMapper &) = delete;

    // True when the picture's transfer characteristic is PQ (SMPTE ST 2084) or HLG.
    static bool isHdr(const AVFrame *picture);

    // The picture tone-mapped and scaled to width × height, as 8-bit planar RGB (full range,
    // BT.709 transfer and primaries). Owned by the mapper and valid until the next call; null
    // when the picture cannot be mapped.
    const AVFrame *map(const AVFrame *picture, int width, int height);

private:
    // What the graph was built for.
    struct Shape
    {
        int width = 0;
        int height = 0;
        int format = -1;
        int sarNum = 0;
        int sarDen = 0;
        int transfer = 0;
        int primaries = 0;
        int matrix = 0;
        int range = 0;
        int outWidth = 0;
        int outHeight = 0;
        bool operator==(const Shape &) const = default;
    };
    static Shape shapeOf(const AVFrame *picture, int width, int height);
    bool build(const Shape &shape);

    std::unique_ptr<AVFilterGraph, HdrToneMapperInternal::GraphFreer> m_graph;
    AVFilterContext *m_source = nullptr; // owned by m_graph
    AVFilterContext *m_sink = nullptr;   // owned by m_graph
    std::unique_ptr<AVFrame, HdrToneMapperInternal::FrameFreer> m_input;
    std::unique_ptr<AVFrame, HdrToneMapperInternal::FrameFreer> m_output;
    Shape m_shape;
};
