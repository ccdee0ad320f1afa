#pragma once

#include <QByteArray>
#include <QString>

// Runs this test program again in a child process, with only the tests whose names match filter,
// the library shim preloaded (LD_PRELOAD) and variable set to value, and expects the child to
// end normally after passing one test. A test that stands for a machine without some library
// runs its other half this way.
void expectChildTestPasses(const QString &filter, const QString &shim, const char *variable,
                           const QString &value);
