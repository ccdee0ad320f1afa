#pragma once

#include "platform/WorkerPool.h"

#include <QThreadPool>

// Limits the shared worker pool to `threads` for as long as it lives.
class PoolLimit
{
public:
    explicit PoolLimit(int threads)
        : m_before(WorkerPool::shared().maxThreadCount())
    {
        WorkerPool::shared().setMaxThreadCount(threads);
    }
    ~PoolLimit() { WorkerPool::shared().setMaxThreadCount(m_before); }
    PoolLimit(const PoolLimit &) = delete;
    PoolLimit &operator=(const PoolLimit &) = delete;

private:
    int m_before;
};
