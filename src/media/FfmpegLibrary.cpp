#include "FfmpegLibrary.h"

#include "media/RuntimeLibraries.h"

#include <array>
#include <cstdlib>

namespace {

// Each comes after the libraries it needs.
const std::array<RuntimeLibraries::Name, 5> libraries = {{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
    {"avfilter", LIBAVFILTER_VERSION_MAJOR},
}};

bool resolveAll(FfmpegLibrary &functions, const RuntimeLibraries &opened)
{
    bool complete = true;
    VELLACOR_FFMPEG_FUNCTIONS(VELLACOR_RESOLVE_FUNCTION)
    return complete;
}

} // namespace

QStringList FfmpegLibrary::folders()
{
#ifdef VELLACOR_FFMPEG_LIBDIR
    return RuntimeLibraries::folders(QStringLiteral(VELLACOR_FFMPEG_LIBDIR));
#else
    return RuntimeLibraries::folders(QString());
#endif
}

std::unique_ptr<FfmpegLibrary> FfmpegLibrary::openFrom(const QStringList &folders)
{
    return RuntimeLibraries::openFirst<FfmpegLibrary>(folders, libraries, resolveAll);
}

const FfmpegLibrary *FfmpegLibrary::load()
{
    static const std::unique_ptr<FfmpegLibrary> library = openFrom(folders());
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
