#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include "ChildProcess.h"

#include <sched.h>

// Helpers the export benchmarks share: a private home folder, a limit on the cores the process
// may use, and the peak memory of the process.

// The first `cores` processors this process may use, as taskset's list ("0,1").
QString firstCpus(int cores);

// Points VELLACOR_HOME and VELLACOR_SETTINGS at a temporary folder while it lives, so no
// benchmark reads or writes the user's own kit folder and preferences.
class ScopedHome
{
public:
    ScopedHome();
    ~ScopedHome();

    ScopedHome(const ScopedHome &) = delete;
    ScopedHome &operator=(const ScopedHome &) = delete;

    QString home() const { return m_dir.path() + QStringLiteral("/home"); }
    QString settings() const { return m_dir.path() + QStringLiteral("/prefs.ini"); }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldSettings;
};

// While it lives, every thread of the process (and every thread started meanwhile) runs on the
// first `cores` processors the process may use, and the global thread pool has `cores` threads,
// as on a machine of that many cores. 0 leaves everything as it is.
class CoreLimit
{
public:
    explicit CoreLimit(int cores);
    ~CoreLimit();

    CoreLimit(const CoreLimit &) = delete;
    CoreLimit &operator=(const CoreLimit &) = delete;

    // The processors in use, as taskset's list ("0,1"); empty when there is no limit.
    QString cpuList() const { return m_cpuList; }

private:
    bool m_active = false;
    cpu_set_t m_original;
    int m_oldThreads = 0;
    QString m_cpuList;
};
