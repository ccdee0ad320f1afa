#include "studio/RecoveryWriter.h"

#include "studio/StudioDesign.h"

#include "platform/WorkerPool.h"
#include "store/RecoveryFiles.h"
#include "store/SkinSlots.h"

#include <QThreadPool>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace {

class QtRecoveryTimer : public RecoveryTimer
{
public:
    QtRecoveryTimer() { m_timer.setSingleShot(true); }

    void start(int delayMs, std::function<void()> onTimeout) override
    {
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
        m_timer.start(delayMs);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

struct Snapshot
{
    int slot = 0;
    ProjectFile project;
};

} // namespace

// The writes handed to the pool: at most one runs, at most one waits behind it.
struct RecoveryWriter::Queue
{
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    bool running = false;
    std::optional<Snapshot> waiting;

    void submit(const std::shared_ptr<Queue> &self, Snapshot snapshot)
    {
        {
            const std::lock_guard lock(mutex);
            if (running) {
                waiting = std::move(snapshot);
                return;
            }
            running = true;
        }
        // The task writes what waits behind it as well, so it never waits for another task.
        WorkerPool::shared().start([self, first = std::move(snapshot)]() mutable {
            std::optional<Snapshot> next = std::move(first);
            while (next) {
                // A write that fails leaves the last one in place; the next change tries again.
                RecoveryFiles::write(next->slot, next->project);
                const std::lock_guard lock(self->mutex);
                next = std::exchange(self->waiting, std::nullopt);
                if (!next) {
                    self->running = false;
                    self->idle.notify_all();
                }
            }
        });
    }

    void dropWaiting(int n)
    {
        const std::lock_guard lock(mutex);
        if (waiting && waiting->slot == n) {
            waiting.reset();
        }
    }

    void waitUntilIdle() const
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return !running; });
    }
};

RecoveryWriter::RecoveryWriter(StudioDesign &design, std::unique_ptr<RecoveryTimer> timer)
    : m_design(design)
    , m_timer(timer ? std::move(timer) : std::make_unique<QtRecoveryTimer>())
    , m_queue(std::make_shared<Queue>())
{
    m_design.setChangeListener([this] { designChanged(); });
    m_design.setSlotSettledListener([this](int n) { slotSettled(n); });
}

RecoveryWriter::~RecoveryWriter()
{
    m_design.setChangeListener({});
    m_design.setSlotSettledListener({});
    m_timer->stop();
    waitForWrites();
}

void RecoveryWriter::designChanged()
{
    if (!m_timer->isActive()) {
        m_timer->start(delayMs, [this] { fire(); });
    }
}

void RecoveryWriter::fire()
{
    m_timer->stop();
    const std::optional<int> n = SkinSlots::parse(m_design.currentSlotID());
    if (!n) {
        return;
    }
    m_queue->submit(m_queue, Snapshot{*n, m_design.snapshotProject()});
}

bool RecoveryWriter::isPending() const
{
    return m_timer->isActive();
}

void RecoveryWriter::slotSettled(int n)
{
    // Only the current slot is ever saved or deleted, and a pending change is always its own.
    m_timer->stop();
    m_queue->dropWaiting(n);
    waitForWrites();
}

void RecoveryWriter::waitForWrites() const
{
    m_queue->waitUntilIdle();
}
