// Runs a fuzz target's entry point once on every file named on the command line (folders are
// walked recursively), for builds without libFuzzer. Fails when no file was found at all, so a
// corpus that went missing does not pass silently.

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

QStringList filesUnder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        return {path};
    }
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    files.sort();
    return files;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// libFuzzer's -rss_limit_mb=N, as a cap on the address space: an input that makes a reader
// allocate more fails its replay instead of passing slowly. AddressSanitizer reserves far more
// address space than it uses, so there the option is ignored.
bool isMemoryLimit(const char *argument)
{
    return QByteArray(argument).startsWith("-rss_limit_mb=");
}

void applyMemoryLimit(const char *argument)
{
    const qint64 megabytes = QByteArray(argument).mid(int(qstrlen("-rss_limit_mb="))).toLongLong();
    if (underAddressSanitizer || megabytes <= 0) {
        return;
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = rlim_t(megabytes) * 1024 * 1024;
    setrlimit(RLIMIT_AS, &limit);
}

} // namespace

int main(int argc, char **argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        if (isMemoryLimit(argv[i])) {
            applyMemoryLimit(argv[i]);
            continue;
        }
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "missing: %s\n", argv[i]);
            return 1;
        }
        for (const QString &file : filesUnder(path)) {
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read: %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray bytes = input.readAll();
            std::fprintf(stderr, "replay %s (%lld bytes)\n", qPrintable(file),
                         static_cast<long long>(bytes.size()));
            // A buffer of exactly the file's size, so a read past its end is seen by ASan.
            const std::vector<uint8_t> exact(bytes.cbegin(), bytes.cend());
            LLVMFuzzerTestOneInput(exact.data(), exact.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input files found\n");
        return 1;
    }
    std::fprintf(stderr, "%d inputs replayed\n", replayed);
    return 0;
}
