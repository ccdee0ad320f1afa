#include "WorkerPool.h"

#include <QThread>
#include <QThreadPool>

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

} // namespace WorkerPool
