#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a quiet Qt, the input as bytes, files in a private temporary
// folder for the readers that only take a path.
namespace FuzzSupport {

// Silences Qt's message handler; safe to call on every input.
void setUp();

// The input without a copy; valid while the input is.
QByteArray bytes(const uint8_t *data, size_t size);

// The input split at every occurrence of separator (so n separators give n + 1 parts).
QList<QByteArray> split(const QByteArray &input, const QByteArray &separator);

// A temporary folder of this process, removed when it ends. Callers overwrite their files.
QString scratchDir();

// Writes bytes to scratchDir()/name, replacing the file, and returns its path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

// A fault that the sanitizers do not see (a broken invariant): prints what and aborts.
[[noreturn]] void fail(const char *what);

} // namespace FuzzSupport
