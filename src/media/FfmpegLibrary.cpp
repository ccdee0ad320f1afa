#include "FfmpegLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

struct LibraryName
{
    const char *name;
    int major;
};

// The libraries by the major version the headers were written for, so a library of another,
// incompatible version is never taken. QLibrary makes the platform's file name of each
// (libavcodec.so.59, libavcodec.59.dylib). Each comes after the libraries it needs.
const std::array<LibraryName, 5> libraries = {{
    {"avutil", LIBAVUTIL_VERSION_MAJOR},
    {"swscale", LIBSWSCALE_VERSION_MAJOR},
    {"avcodec", LIBAVCODEC_VERSION_MAJOR},
    {"avformat", LIBAVFORMAT_VERSION_MAJOR},
    {"avfilter", LIBAVFILTER_VERSION_MAJOR},
}};

// The five libraries from one folder, or nothing; a library opened before a later one failed is
// closed again.
std::unique_ptr<FfmpegLibrary> openIn(const QString &folder)
{
    std::vector<std::unique_ptr<QLibrary>> opened;
    const auto closeAll = [&opened] {
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
            (*it)->unload();
        }
    };
    for (const LibraryName &library : libraries) {
        const QString name = QString::fromLatin1(library.name);
        auto handle = std::make_unique<QLibrary>(
            folder.isEmpty() ? name : QDir(folder).filePath(name), library.major);
        if (!handle->load()) {
            closeAll();
            return nullptr;
        }
        opened.push_back(std::move(handle));
    }
    const auto find = [&opened](const char *name) -> QFunctionPointer {
        for (const std::unique_ptr<QLibrary> &handle : opened) {
            if (QFunctionPointer symbol = handle->resolve(name)) {
                return symbol;
            }
        }
        return nullptr;
    };
    auto functions = std::make_unique<FfmpegLibrary>();
    bool complete = true;
#define VELLACOR_FFMPEG_RESOLVE(name)                                                              \
    functions->name = reinterpret_cast<decltype(&::name)>(find(#name));                            \
    complete = complete && functions->name != nullptr;
    VELLACOR_FFMPEG_FUNCTIONS(VELLACOR_FFMPEG_RESOLVE)
#undef VELLACOR_FFMPEG_RESOLVE
    if (!complete) {
        closeAll();
        return nullptr;
    }
    // The libraries stay open until the process ends (a QLibrary does not close its library when
    // it is destroyed): the functions are used until then.
    return functions;
}

} // namespace

QStringList FfmpegLibrary::folders()
{
    QStringList result;
    if (QCoreApplication::instance()) {
#ifdef Q_OS_MACOS
        result << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../Frameworks"));
#else
        result << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                  QStringLiteral("/../lib"));
#endif
    }
#ifdef VELLACOR_FFMPEG_LIBDIR
    result << QStringLiteral(VELLACOR_FFMPEG_LIBDIR);
#endif
    result << QString();
    result.removeDuplicates();
    return result;
}

std::unique_ptr<FfmpegLibrary> FfmpegLibrary::openFrom(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!folder.isEmpty() && !QDir(folder).exists()) {
            continue;
        }
        if (std::unique_ptr<FfmpegLibrary> found = openIn(folder)) {
            return found;
        }
    }
    return nullptr;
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
