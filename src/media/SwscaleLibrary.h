#pragma once

#include <QStringList>

#include <memory>

extern "C" {
#include <libswscale/swscale.h>
}

#define VELLACOR_SWSCALE_FUNCTIONS(X)                                                              \
    X(sws_freeContext)                                                                             \
    X(sws_getContext)                                                                              \
    X(sws_scale)

// FFmpeg's scaler alone, libswscale and the libavutil it needs, for reducing pictures. Like the
// video functions (FfmpegLibrary) it is not linked but opened on first use; it leaves out the
// decoders and their dependencies, which cost far more to load, so an export without video does
// not load them.
struct SwscaleLibrary
{
#define VELLACOR_SWSCALE_POINTER(name) decltype(&::name) name = nullptr;
    VELLACOR_SWSCALE_FUNCTIONS(VELLACOR_SWSCALE_POINTER)
#undef VELLACOR_SWSCALE_POINTER

    // The functions, the libraries opened on the first call (thread-safe) from the folders the
    // video functions are looked for in; null when a library or a function is missing, and then
    // for the rest of the process.
    static const SwscaleLibrary *load();
    // The two libraries from the first of the folders that holds both and every function.
    static std::unique_ptr<SwscaleLibrary> openFrom(const QStringList &folders);
};
