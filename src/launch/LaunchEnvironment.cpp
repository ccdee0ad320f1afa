#include "LaunchEnvironment.h"

LaunchEnvironment LaunchEnvironment::systemDefault()
{
    LaunchEnvironment environment;
    environment.pkill = QStringLiteral("/usr/bin/pkill");
    environment.pgrep = QStringLiteral("/usr/bin/pgrep");
#ifdef Q_OS_MACOS
    environment.launchctl = QStringLiteral("/bin/launchctl");
    environment.open = QStringLiteral("/usr/bin/open");
#endif
    return environment;
}
