/*
 * Gives the fuzz targets their shared plumbing. A target wraps the raw input, writes it to a
 * scratch file when a reader needs a path, and reports a broken rule through fail, which ends the
 * process.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

void setUp()
{
    qInstallMessageHandler(quiet);
}

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

QList<QByteArray> split(const QByteArray &input, const QByteArray &separator)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    // The separator needs at least one byte, because from advances by its length. With a comma,
    // "a,b," gives "a", "b" and an empty last part.
    for (qsizetype at = input.indexOf(separator); at >= 0; at = input.indexOf(separator, from)) {
        parts.append(input.mid(from, at - from));
        from = at + separator.size();
    }
    parts.append(input.mid(from));
    return parts;
}

QString scratchDir()
{
    static const QTemporaryDir dir;
    if (!dir.isValid()) {
        fail("no temporary folder");
    }
    return dir.path();
}

QString writeScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = scratchDir() + QLatin1Char('/') + name;
    QFile file(path);
    // The file closes on return, so its bytes are written out before a caller reads the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        fail("cannot write a scratch file");
    }
    return path;
}

void fail(const char *what)
{
    std::fprintf(stderr, "fuzz target invariant broken: %s\n", what);
    std::abort();
}

} // namespace FuzzSupport
