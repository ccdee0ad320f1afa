#include "InstanceLock.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

InstanceLock::InstanceLock(const QString &path)
    : m_path(path)
    , m_lock(path)
{
    // Staleness is judged by the owner alone: a running owner keeps its lock for as long as it
    // runs, a dead one loses it at once.
    m_lock.setStaleLockTime(0);
}

bool InstanceLock::tryLock()
{
    if (m_lock.isLocked()) {
        return true;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    return m_lock.tryLock(0);
}

QString InstanceLock::defaultPath()
{
    return AppPaths::kitDir() + QStringLiteral("/vellacor.lock");
}
