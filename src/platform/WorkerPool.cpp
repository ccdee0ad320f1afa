#include "WorkerPool.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace {

class SizedPool : public QThreadPool
{
public:
    SizedPool() { setMaxThreadCount(QThread::idealThreadCount() + 1); }
};

} // namespace

namespace WorkerPool {

QThreadPool &shared()
{
    static SizedPool pool;
    return pool;
}

void runAcrossIdleThreads(int count, const std::function<void(int index)> &task)
{
    // The helpers share this with the caller for as long as any of them exists. task is only
    // reached through it for an index below count: once next has passed count a helper that
    // starts late finds nothing to do and never touches task, which may be gone by then.
    struct Shared
    {
        explicit Shared(const std::function<void(int)> &work)
            : task(work)
        {}
        const std::function<void(int)> &task;
        std::atomic<int> next = 0;
        QSemaphore doneByHelpers;
        QMutex mutex;
        std::exception_ptr failure;

        // An exception must not leave a pool thread, and the caller may not leave while a
        // helper still runs a task: the first one is kept for the caller to throw at the end.
        void run(int index)
        {
            try {
                task(index);
            } catch (...) {
                const QMutexLocker lock(&mutex);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    const auto shared = std::make_shared<Shared>(task);
    for (int helper = 1; helper < count; ++helper) {
        WorkerPool::shared().start([shared, count] {
            for (int i = shared->next++; i < count; i = shared->next++) {
                shared->run(i);
                shared->doneByHelpers.release();
            }
        });
    }
    int doneHere = 0;
    for (int i = shared->next++; i < count; i = shared->next++) {
        shared->run(i);
        ++doneHere;
    }
    // Every index is taken; the ones a helper took are running on a thread, never waiting in
    // the queue.
    shared->doneByHelpers.acquire(std::max(count, 0) - doneHere);
    if (shared->failure) {
        std::rethrow_exception(shared->failure);
    }
}

void runOverRowBands(int rows, int maxBandRows,
                     const std::function<void(int first, int last)> &task)
{
    if (rows <= 0) {
        return;
    }
    const int bands = (rows + std::max(maxBandRows, 1) - 1) / std::max(maxBandRows, 1);
    const int rowsPerBand = (rows + bands - 1) / bands;
    runAcrossIdleThreads(bands, [&](int band) {
        const int first = band * rowsPerBand;
        task(first, std::min(first + rowsPerBand, rows));
    });
}

} // namespace WorkerPool
