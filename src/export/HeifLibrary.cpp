/*
 * Opens libheif at run time and fills a table with its function pointers; load() has
 * openAndInitialise() do this once and call heif_init before the table is handed out.
 */
#include "HeifLibrary.h"

#include "media/RuntimeLibraries.h"

#include <array>

namespace {

// The major version sits in the top byte: 1.17.0 is 0x01110000, and shifting by 24 leaves 1.
const std::array<RuntimeLibraries::Name, 1> libraries = {{
    {"heif", LIBHEIF_NUMERIC_VERSION >> 24},
}};

bool resolveAll(HeifLibrary &functions, const RuntimeLibraries &opened)
{
    bool complete = true;
    // Expands once per name in the header's list, so a function added there is resolved here too.
    VELLACOR_HEIF_FUNCTIONS(VELLACOR_RESOLVE_FUNCTION)
    return complete;
}

std::unique_ptr<HeifLibrary> openAndInitialise()
{
    std::unique_ptr<HeifLibrary> library = HeifLibrary::openFrom(HeifLibrary::folders());
    if (library) {
        // Registers the built-in codecs; kept for the life of the process.
        library->heif_init(nullptr);
    }
    return library;
}

} // namespace

QStringList HeifLibrary::folders()
{
#ifdef VELLACOR_HEIF_LIBDIR
    return RuntimeLibraries::folders(QStringLiteral(VELLACOR_HEIF_LIBDIR));
#else
    return RuntimeLibraries::folders(QString());
#endif
}

std::unique_ptr<HeifLibrary> HeifLibrary::openFrom(const QStringList &folders)
{
    return RuntimeLibraries::openFirst<HeifLibrary>(folders, libraries, resolveAll);
}

const HeifLibrary *HeifLibrary::load()
{
    // A static local's initialiser runs once even when threads race, and a null result is kept as
    // well.
    static const std::unique_ptr<HeifLibrary> library = openAndInitialise();
    return library.get();
}
