#include "FfmpegLibrary.h"

#include <array>
#include <cstdlib>
#include <memory>

#include <dlfcn.h>

namespace {

// The libraries by the major version the headers were written for, so a library of another,
// incompatible version is never taken.
#define VELLACOR_SONAME(library, major) "lib" library ".so." AV_STRINGIFY(major)
const std::array<const char *, 5> sonames = {
    VELLACOR_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
    VELLACOR_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
    VELLACOR_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    VELLACOR_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
    VELLACOR_SONAME("avfilter", LIBAVFILTER_VERSION_MAJOR),
};
#undef VELLACOR_SONAME

std::unique_ptr<FfmpegLibrary> open()
{
    std::array<void *, sonames.size()> handles{};
    for (size_t i = 0; i < sonames.size(); ++i) {
        // The handles are never closed: the functions are used until the process ends.
        handles[i] = dlopen(sonames[i], RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            return nullptr;
        }
    }
    const auto find = [&handles](const char *name) -> void * {
        for (void *handle : handles) {
            if (void *symbol = dlsym(handle, name)) {
                return symbol;
            }
        }
        return nullptr;
    };
    auto library = std::make_unique<FfmpegLibrary>();
    bool complete = true;
#define VELLACOR_FFMPEG_RESOLVE(name)                                                              \
    library->name = reinterpret_cast<decltype(&::name)>(find(#name));                              \
    complete = complete && library->name != nullptr;
    VELLACOR_FFMPEG_FUNCTIONS(VELLACOR_FFMPEG_RESOLVE)
#undef VELLACOR_FFMPEG_RESOLVE
    return complete ? std::move(library) : nullptr;
}

} // namespace

const FfmpegLibrary *FfmpegLibrary::load()
{
    static const std::unique_ptr<FfmpegLibrary> library = open();
    return library.get();
}

const FfmpegLibrary &FfmpegLibrary::loaded()
{
    const FfmpegLibrary *library = load();
    if (!library) {
        std::abort();
    }
    return *library;
}
