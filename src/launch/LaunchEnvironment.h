#pragma once

#include <QString>

#include <chrono>

// What the launcher needs from the system: where applications are installed, the four tools it
// runs and how long it waits for Serato to quit. Tests put a temporary folder, fake tools and
// short timings in place of the real ones.
//
// Serato's processes are found with "pgrep -f <pattern>", which prints one process id a line,
// and signalled by id with "kill -<SIGNAL> <id>...", so that this program's own process is never
// among them even when its command line holds one of the patterns.
//
// An empty tool path means "this system has no such tool": launchctl, pgrep and kill are then
// skipped (nothing to stop, nothing running) and nothing is started without open.
struct LaunchEnvironment
{
    QString applicationsDir = QStringLiteral("/Applications");
    QString launchctl;
    QString pgrep;
    QString kill;
    QString open;

    // How long Serato gets to quit after TERM before it is killed.
    std::chrono::milliseconds stopTimeout{8000};
    // The pause between two checks of whether Serato still runs.
    std::chrono::milliseconds pollInterval{200};
    // How long the launcher waits, after KILL, for the killed processes to disappear before it
    // starts a new copy (checked every pollInterval).
    std::chrono::milliseconds killSettleTimeout{2000};
    // How long one run of launchctl, pgrep or kill may take before the tool is killed; a killed
    // pgrep counts as "no match", a killed launchctl or kill as done. open is never cut short.
    std::chrono::milliseconds toolTimeout{5000};

    // /Applications and the macOS tools /bin/launchctl, /usr/bin/pgrep, /bin/kill and
    // /usr/bin/open. Elsewhere /usr/bin/open is an unrelated program and launchctl does not
    // exist, so only pgrep and kill are kept and open stays empty.
    static LaunchEnvironment systemDefault();
};
