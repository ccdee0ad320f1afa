/*
 * Tests the shared thread pool and the two ways of splitting work over it: by index and by bands
 * of rows. The calling thread takes part in the work, so a call finishes even when every pool
 * thread is busy, and helpers join as threads become free. Atomic counters record how often each
 * index or row ran, and the checks read them after the work has returned.
 */
#include "platform/WorkerPool.h"
#include "PoolBlockers.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(WorkerPool, IsOnePoolOfItsOwnWithAThreadPerCoreAndASpare)
{
    QThreadPool &pool = WorkerPool::shared();
    EXPECT_EQ(&WorkerPool::shared(), &pool);
    EXPECT_NE(&pool, QThreadPool::globalInstance());
    EXPECT_EQ(pool.maxThreadCount(), QThread::idealThreadCount() + 1);
}

TEST(WorkerPool, SharedWorkRunsEachIndexOnceAlsoFromInsideAFullPool)
{
    constexpr int outer = 64;
    constexpr int inner = 16;
    std::vector<std::atomic<int>> runs(outer * inner);
    QThreadPool &pool = WorkerPool::shared();
    for (int o = 0; o < outer; ++o) {
        pool.start([o, &runs] {
            // The call is made from a pool thread. If it only waited for helpers, a pool full of
            // such callers would never finish. Each pair has its own counter at o * 16 + i, from 0
            // to 1023.
            WorkerPool::runAcrossIdleThreads(inner, [o, &runs](int i) { ++runs[o * inner + i]; });
        });
    }
    pool.waitForDone();
    for (const std::atomic<int> &count : runs) {
        EXPECT_EQ(count.load(), 1);
    }
}

TEST(WorkerPool, AThreadThatBecomesFreeJoinsWorkAlreadyUnderWay)
{
    PoolBlockers blockers;
    std::atomic<bool> secondTaken = false;
    QSemaphore secondStarted;
    std::thread freeOne;
    Qt::HANDLE caller = QThread::currentThreadId();
    Qt::HANDLE secondThread = nullptr;
    WorkerPool::runAcrossIdleThreads(2, [&](int index) {
        if (index == 0) {
            // Every pool thread is busy: a thread freed now must take the second index while
            // this one still runs.
            freeOne = std::thread([&blockers] { blockers.releaseOne(); });
            // Index 0 holds its thread until index 1 has started, so only another thread can take
            // index 1. The bound of ten seconds turns a missing helper into a failure instead of a
            // hang.
            EXPECT_TRUE(secondStarted.tryAcquire(1, 10000));
        } else {
            secondThread = QThread::currentThreadId();
            secondTaken = true;
            secondStarted.release();
        }
    });
    freeOne.join();
    EXPECT_TRUE(secondTaken);
    EXPECT_NE(secondThread, caller);
}

TEST(WorkerPool, HelpersThatStartAfterTheWorkIsDoneRunNothing)
{
    std::atomic<int> runs = 0;
    {
        PoolBlockers blockers;
        // The pool is blocked, so the caller has to run all eight indices itself.
        WorkerPool::runAcrossIdleThreads(8, [&runs](int) { ++runs; });
        EXPECT_EQ(runs.load(), 8);
    } // the queued helpers start here
    EXPECT_EQ(runs.load(), 8);
}

TEST(WorkerPool, ATaskThatThrowsOnAnyThreadIsThrownToTheCallerOnceAllHaveRun)
{
    // Slow enough that the pool's threads take most of the indices; an exception leaving one of
    // them would end the process.
    constexpr int count = 64;
    std::vector<std::atomic<int>> runs(count);
    std::atomic<int> threwAway = 0;
    const Qt::HANDLE caller = QThread::currentThreadId();
    EXPECT_THROW(WorkerPool::runAcrossIdleThreads(count,
                                                  [&](int index) {
                                                      // Counted before the throw, so an index that fails
                                                      // is still recorded as run.
                                                      ++runs[size_t(index)];
                                                      std::this_thread::sleep_for(
                                                          std::chrono::milliseconds(1));
                                                      if (QThread::currentThreadId() != caller) {
                                                          ++threwAway;
                                                      }
                                                      throw std::runtime_error("task failed");
                                                  }),
                 std::runtime_error);
    for (const std::atomic<int> &run : runs) {
        EXPECT_EQ(run.load(), 1);
    }
    // Shows that at least one exception was thrown on a pool thread and did not end the process.
    EXPECT_GT(threwAway.load(), 0);
}

TEST(WorkerPool, RowBandsCoverEveryRowOnceWithinTheirHeight)
{
    const struct
    {
        int rows;
        int maxBandRows;
        // The band count is the rows divided by the height, rounded up: 740 / 64 gives 12 and 932
        // / 128 gives 8. No rows give no bands, and a height of 0 counts as 1, so 7 rows make 7
        // bands.
        int bands;
    } cases[] = {{0, 64, 0},    {1, 64, 1},    {63, 64, 1}, {740, 64, 12},
                 {932, 128, 8}, {932, 932, 1}, {5, 1, 5},   {7, 0, 7}};
    for (const auto &c : cases) {
        std::vector<std::atomic<int>> covered(size_t(c.rows));
        std::atomic<int> bands = 0;
        WorkerPool::runOverRowBands(c.rows, c.maxBandRows, [&](int first, int last) {
            ++bands;
            EXPECT_LE(last - first, std::max(c.maxBandRows, 1)) << c.rows << " rows";
            // The end of a band is exclusive, so neighbouring bands share no row.
            for (int row = first; row < last; ++row) {
                ++covered[size_t(row)];
            }
        });
        EXPECT_EQ(bands.load(), c.bands) << c.rows << " rows";
        for (const std::atomic<int> &count : covered) {
            EXPECT_EQ(count.load(), 1) << c.rows << " rows";
        }
    }
}
