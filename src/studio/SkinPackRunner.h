#pragma once

#include "studio/SkinPackJob.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <optional>

// Runs one skin pack job at a time on a worker thread and reports it on the thread that owns
// the runner (the GUI thread), as ExportRunner does for exports. The worker gets the job as a
// value copy and touches nothing else; a runner that was destroyed reports nothing.
class SkinPackRunner : public QObject
{
    Q_OBJECT

public:
    explicit SkinPackRunner(QObject *parent = nullptr);
    // Waits for a running job so that no file is left half-written; reports nothing.
    ~SkinPackRunner() override;

    // From start() until the report has been delivered.
    bool isRunning() const { return m_job.has_value(); }
    // The running job's kind; Export when none runs.
    SkinPackJob::Kind runningKind() const
    {
        return m_job ? m_job->kind : SkinPackJob::Kind::Export;
    }

    // Starts the job and emits runningChanged(true); false while a job runs.
    bool start(SkinPackJob job);

    // For quitting: when a job runs, waits until it has been reported and answers true; events
    // other than user input keep being processed meanwhile. False at once when nothing runs.
    bool waitForFinished();

    // What the worker does with a job (SkinPackFlow::run); here so that tests can run it alone.
    static SkinPackOutcome run(const SkinPackJob &job);

signals:
    // True at start(), false just before finished().
    void runningChanged(bool running);
    // The report stage: hand job and outcome to SkinPackFlow::finish.
    void finished(const SkinPackJob &job, const SkinPackOutcome &outcome);

private:
    void deliver();

    QThreadPool m_pool;
    QFutureWatcher<SkinPackOutcome> m_watcher;
    std::optional<SkinPackJob> m_job;
};
