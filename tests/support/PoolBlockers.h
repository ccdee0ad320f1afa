#pragma once

#include "platform/WorkerPool.h"

#include <QSemaphore>
#include <QThreadPool>

// Holds every thread of the shared worker pool busy from construction until released, one at a
// time or, at the latest, all at once when destroyed (which then waits for the pool to be idle).
class PoolBlockers
{
public:
    PoolBlockers()
    {
        QThreadPool &pool = WorkerPool::shared();
        m_count = pool.maxThreadCount();
        for (int i = 0; i < m_count; ++i) {
            pool.start([this] {
                m_started.release();
                m_release.acquire();
            });
        }
        m_started.acquire(m_count);
    }
    ~PoolBlockers()
    {
        m_release.release(m_count - m_released);
        WorkerPool::shared().waitForDone();
    }
    PoolBlockers(const PoolBlockers &) = delete;
    PoolBlockers &operator=(const PoolBlockers &) = delete;

    void releaseOne()
    {
        ++m_released;
        m_release.release();
    }

private:
    int m_count = 0;
    int m_released = 0;
    QSemaphore m_started;
    QSemaphore m_release;
};
