#include "platform/WorkerPool.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

TEST(WorkerPool, IsOnePoolOfItsOwnWithAThreadPerCore)
{
    QThreadPool &pool = WorkerPool::shared();
    EXPECT_EQ(&WorkerPool::shared(), &pool);
    EXPECT_NE(&pool, QThreadPool::globalInstance());
    EXPECT_EQ(pool.maxThreadCount(), QThread::idealThreadCount());
}
