#include "LaunchEnvironment.h"

LaunchEnvironment LaunchEnvironment::systemDefault()
{
    LaunchEnvironment environment;
    environment.pgrep = QStringLiteral("/usr/bin/pgrep");
    environment.kill = QStringLiteral("/bin/kill");
#ifdef Q_OS_MACOS
    environment.launchctl = QStringLiteral("/bin/launchctl");
    environment.open = QStringLiteral("/usr/bin/open");
#endif
    return environment;
}
