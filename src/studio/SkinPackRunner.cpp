/*
 * Runs one pack job on a private one-thread pool and hands the outcome back through signals. m_job
 * marks the span from start() to deliver(), which is reached from the watcher's finished signal or
 * from waitForFinished(). Whichever comes first clears m_job, so the other returns without
 * reporting twice.
 */
#include "studio/SkinPackRunner.h"

#include "studio/WaitForReport.h"

#include "platform/OperationError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

SkinPackRunner::SkinPackRunner(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<SkinPackOutcome>::finished, this, &SkinPackRunner::deliver);
}

SkinPackRunner::~SkinPackRunner()
{
    // Disconnected before the wait, so that a job ending now cannot call deliver() on an object
    // being destroyed.
    m_watcher.disconnect(this);
    m_pool.waitForDone();
}

SkinPackOutcome SkinPackRunner::run(const SkinPackJob &job)
{
    SkinPackOutcome outcome;
    try {
        if (job.kind == SkinPackJob::Kind::Export) {
            outcome.written =
                SkinPackWriter::write(job.project, job.skinName, job.packPath, job.limits);
        } else {
            outcome.contents = SkinPackReader::unpack(job.packPath, job.unpackDir, job.limits);
        }
    } catch (const OperationError &error) {
        outcome.error = error.message();
    } catch (const std::exception &error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    } catch (...) {
        outcome.error = QStringLiteral("未知错误");
    }
    // Also covers an exception with an empty message, which would otherwise leave neither a result
    // nor a reason.
    if (outcome.error.isEmpty() && !outcome.written && !outcome.contents) {
        outcome.error = QStringLiteral("未知错误");
    }
    return outcome;
}

bool SkinPackRunner::start(SkinPackJob job)
{
    if (m_job) {
        return false;
    }
    m_job = std::move(job);
    const SkinPackJob copy = *m_job;
    m_watcher.setFuture(QtConcurrent::run(&m_pool, [copy] { return run(copy); }));
    emit runningChanged(true);
    return true;
}

bool SkinPackRunner::waitForFinished()
{
    if (!m_job) {
        return false;
    }
    waitForReport(
        this, &SkinPackRunner::runningChanged, [this] { return m_job.has_value(); },
        [this] {
            m_watcher.waitForFinished();
            deliver();
        });
    return true;
}

void SkinPackRunner::deliver()
{
    if (!m_job) {
        return;
    }
    const SkinPackJob job = std::move(*m_job);
    m_job.reset();
    // Taken before the signals: with m_job empty a listener may call start(), and setFuture()
    // would replace this future.
    const SkinPackOutcome outcome = m_watcher.result();
    emit runningChanged(false);
    emit finished(job, outcome);
}
