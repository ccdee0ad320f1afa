#pragma once

#include <QFunctionPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>
#include <vector>

class QLibrary;

// One step of a resolveAll function for RuntimeLibraries::openFirst, for each entry of an X-macro
// list of functions: takes the function called name from the libraries `opened` into
// `functions.name`, and clears `complete` when it is missing.
#define VELLACOR_RESOLVE_FUNCTION(name)                                                            \
    functions.name = reinterpret_cast<decltype(&::name)>(opened.resolve(#name));                   \
    complete = complete && functions.name != nullptr;

// A set of shared libraries opened at run time rather than linked, all from one folder, so that
// starting the program does not load them. The libraries stay open until the process ends (a
// QLibrary does not close its library when it is destroyed): their functions may be used until
// then.
class RuntimeLibraries
{
public:
    struct Name
    {
        const char *name;
        // The major version the headers were written for, so that a library of another,
        // incompatible version is never taken. QLibrary makes the platform's file name of each
        // (libavutil.so.57, libavutil.57.dylib).
        int major;
    };

    // Where such libraries are looked for: the folder of the program's own libraries (a macOS
    // bundle keeps them in Contents/Frameworks), the folder the build found them in when given,
    // then an empty entry that stands for the system's own search.
    static QStringList folders(const QString &buildFolder);

    // The libraries from folder, each after the libraries it needs; nothing when one cannot be
    // opened, and then those opened before it are closed again. An empty folder leaves the
    // search to the system.
    static std::optional<RuntimeLibraries> openIn(const QString &folder,
                                                  std::span<const Name> names);

    // The symbol from the first library that has it; null when none does.
    QFunctionPointer resolve(const char *symbol) const;
    // Closes the libraries, for a set whose functions turned out incomplete.
    void unload();

    // The functions from the first folder whose libraries open and give every one of them:
    // resolveAll fills them in from the libraries and says whether it found all. Null when no
    // folder does.
    template <typename Functions>
    static std::unique_ptr<Functions>
    openFirst(const QStringList &folders, std::span<const Name> names,
              bool (*resolveAll)(Functions &functions, const RuntimeLibraries &libraries))
    {
        for (const QString &folder : folders) {
            std::optional<RuntimeLibraries> opened = openIn(folder, names);
            if (!opened) {
                continue;
            }
            auto functions = std::make_unique<Functions>();
            if (resolveAll(*functions, *opened)) {
                return functions;
            }
            opened->unload();
        }
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<QLibrary>> m_libraries;
};
