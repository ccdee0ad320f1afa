#include "WorkerPool.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

class SizedPool : public QThreadPool
{
public:
    SizedPool() { setMaxThreadCount(QThread::idealThreadCount()); }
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
    struct Shared
    {
        std::atomic<int> next = 0;
        QSemaphore done;
    };
    const auto shared = std::make_shared<Shared>();
    const auto runAll = [count, &task](Shared &state) {
        for (int i = state.next++; i < count; i = state.next++) {
            task(i);
        }
    };
    int joined = 0;
    while (joined + 1 < count && shared->next.load() < count) {
        // A joined thread ends by releasing, after its last use of task: waiting for every
        // release keeps task alive for as long as any thread needs it.
        if (!WorkerPool::shared().tryStart([shared, &runAll] {
                runAll(*shared);
                shared->done.release();
            })) {
            break;
        }
        ++joined;
    }
    runAll(*shared);
    shared->done.acquire(joined);
}

} // namespace WorkerPool
