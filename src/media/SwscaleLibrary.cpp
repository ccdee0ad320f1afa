/*
 * Fills a table of scaler function pointers from libraries opened at run time, kept for the
 * process by load() or handed to the caller by openFrom().
 */
#include "SwscaleLibrary.h"

#include "media/FfmpegLibrary.h"
#include "media/RuntimeLibraries.h"

#include <array>

namespace {

// The major versions are those of the headers compiled against, which also give the function
// pointers their types.
const std::array<RuntimeLibraries::Name, 2> libraries = {{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
}};

bool resolveAll(SwscaleLibrary &functions, const RuntimeLibraries &opened)
{
    bool complete = true;
    VELLACOR_SWSCALE_FUNCTIONS(VELLACOR_RESOLVE_FUNCTION)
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
    // The static keeps ownership, so callers must not delete the result.
    return library.get();
}
