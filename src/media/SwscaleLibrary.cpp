#include "SwscaleLibrary.h"

#include "media/FfmpegLibrary.h"
#include "media/RuntimeLibraries.h"

#include <array>

namespace {

const std::array<RuntimeLibraries::Name, 2> libraries = {{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
}};

bool resolveAll(SwscaleLibrary &functions, const RuntimeLibraries &opened)
{
    bool complete = true;
#define VELLACOR_SWSCALE_RESOLVE(name)                                                             \
    functions.name = reinterpret_cast<decltype(&::name)>(opened.resolve(#name));                   \
    complete = complete && functions.name != nullptr;
    VELLACOR_SWSCALE_FUNCTIONS(VELLACOR_SWSCALE_RESOLVE)
#undef VELLACOR_SWSCALE_RESOLVE
    return complete;
}

} // namespace

std::unique_ptr<SwscaleLibrary> SwscaleLibrary::openFrom(const QStringList &folders)
{
    return RuntimeLibraries::openFirst<SwscaleLibrary>(folders, libraries, resolveAll);
}

const SwscaleLibrary *SwscaleLibrary::load()
{
    static const std::unique_ptr<SwscaleLibrary> library = openFrom(FfmpegLibrary::folders());
    return library.get();
}
