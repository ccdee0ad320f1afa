#pragma once

#include <QStringList>

class QIODevice;

// The headless export: builds a design from the arguments (and optionally a project file),
// exports it, lists and checks the written skin directory. Progress and check lines go to out,
// complaints, the usage text and fatal messages to err, every line UTF-8 and ended by a line
// feed. Returns the exit status: 0 after a finished export (even when a check printed FAIL),
// 1 when the project, the photo or the export fails, 2 when no photo is known.
//
// args are the arguments after "--selftest". Needs no display and no window system.
int runSelfTest(const QStringList &args, QIODevice &out, QIODevice &err);

// The same, writing to the process's standard output and standard error.
int runSelfTest(const QStringList &args);
