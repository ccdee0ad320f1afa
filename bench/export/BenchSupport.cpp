/*
 * Changes the environment, CPU affinity and global thread pool of the whole process for the life
 * of a scope object, whose destructor writes the saved values back. As this state is shared,
 * objects of one kind must end in reverse order of their creation. The processor list is text
 * because taskset and CoreLimit both read it.
 */
#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>

namespace Internal {

// Applies mask to every thread of the process.
void setProcessAffinity(const cpu_set_t &mask)
{
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Linux keeps affinity per thread, so pool threads already running would keep their old mask
    // if only the caller's changed.
    for (const QString &task : tasks) {
        sched_setaffinity(pid_t(task.toInt()), sizeof(mask), &mask);
    }
}

} // namespace Internal

QString firstCpus(int cores)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return QString();
    }
    QStringList cpus;
    // Takes the set bits in ascending order: with processors 2, 3 and 5 allowed and cores 2, the
    // result is "2,3".
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < cores; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpus.append(QString::number(cpu));
        }
    }
    return cpus.join(QLatin1Char(','));
}

ScopedHome::ScopedHome()
    : m_oldHome(qgetenv("VELLACOR_HOME"))
    , m_oldSettings(qgetenv("VELLACOR_SETTINGS"))
{
    QDir().mkpath(home());
    qputenv("VELLACOR_HOME", home().toUtf8());
    qputenv("VELLACOR_SETTINGS", settings().toUtf8());
}

ScopedHome::~ScopedHome()
{
    qputenv("VELLACOR_HOME", m_oldHome);
    qputenv("VELLACOR_SETTINGS", m_oldSettings);
}

CoreLimit::CoreLimit(int cores)
{
    CPU_ZERO(&m_original);
    if (cores <= 0 || sched_getaffinity(0, sizeof(m_original), &m_original) != 0) {
        return;
    }
    m_cpuList = firstCpus(cores);
    const QStringList cpus = m_cpuList.split(QLatin1Char(','));
    cpu_set_t limited;
    CPU_ZERO(&limited);
    for (const QString &cpu : cpus) {
        CPU_SET(cpu.toInt(), &limited);
    }
    Internal::setProcessAffinity(limited);
    QThreadPool *pool = QThreadPool::globalInstance();
    m_oldThreads = pool->maxThreadCount();
    pool->setMaxThreadCount(int(cpus.size()));
    m_active = true;
}

CoreLimit::~CoreLimit()
{
    if (!m_active) {
        return;
    }
    QThreadPool::globalInstance()->setMaxThreadCount(m_oldThreads);
    Internal::setProcessAffinity(m_original);
}
