/*
 * Carries one export from start() to the worker and back to the owner's thread. A filled m_task
 * marks the runner as busy, and deliver() empties it and emits the outcome. Both the watcher's
 * finished signal and waitForFinished() lead to deliver(); whichever comes second finds m_task
 * empty and returns. In between, the timer polls the progress object shared with the worker.
 */
#include "studio/ExportRunner.h"

#include "studio/WaitForReport.h"
#include "studio/WorkflowTexts.h"

#include "export/Exporter.h"
#include "platform/OperationError.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// Runs on the worker: the request is the worker's own copy.
ExportOutcome runExport(const ExportRequest &request, ExportProgress *progress)
{
    ExportOutcome outcome;
    // An exception that got past these handlers would be stored in the future and thrown again by
    // result() in deliver(), so each one becomes a text here.
    try {
        outcome.result = Exporter::exportSkin(request, progress);
    } catch (const OperationError &error) {
        outcome.error = error.message();
    } catch (const std::exception &error) {
        outcome.error = QString::fromLocal8Bit(error.what());
    } catch (...) {
        outcome.error = QStringLiteral("未知错误");
    }
    return outcome;
}

} // namespace

ExportRunner::ExportRunner(QObject *parent)
    : QObject(parent)
{
    // One export at a time; the Exporter spreads its own picture work over the global pool.
    m_pool.setMaxThreadCount(1);
    connect(&m_watcher, &QFutureWatcher<ExportOutcome>::finished, this, &ExportRunner::deliver);
    m_progressTimer.setInterval(progressInterval);
    connect(&m_progressTimer, &QTimer::timeout, this, &ExportRunner::pollProgress);
}

ExportRunner::~ExportRunner()
{
    // From here on the watcher cannot call deliver(), so the wait below ends without a report.
    m_watcher.disconnect(this);
    m_progressTimer.stop();
    m_pool.waitForDone();
}

bool ExportRunner::start(ExportTask task, const QString &savedButtonTitle)
{
    if (m_task) {
        return false;
    }
    m_savedButtonTitle = savedButtonTitle;
    // Taken before the move below; the lambda captures this copy, so the worker never reads
    // m_task.
    const ExportRequest request = task.job.request;
    m_task = std::move(task);
    m_progress = std::make_shared<ExportProgress>();
    m_progressText = WorkflowTexts::exportProgress(m_progress->snapshot());
    const std::shared_ptr<ExportProgress> progress = m_progress;
    m_watcher.setFuture(QtConcurrent::run(
        &m_pool, [request, progress] { return runExport(request, progress.get()); }));
    m_progressTimer.start();
    emit exportRunningChanged(true);
    return true;
}

bool ExportRunner::waitForFinished()
{
    if (!m_task) {
        return false;
    }
    waitForReport(
        this, &ExportRunner::exportRunningChanged, [this] { return m_task.has_value(); },
        [this] {
            m_watcher.waitForFinished();
            deliver();
        });
    return true;
}

void ExportRunner::deliver()
{
    if (!m_task) {
        return;
    }
    m_progressTimer.stop();
    // The worker is done: its last progress, so that the stage it ended in is seen.
    pollProgress();
    m_progress.reset();
    // Task and outcome go into locals and m_task is emptied before the two emits, so a slot of
    // finished() can call start() again without changing what is being reported.
    const ExportTask task = std::move(*m_task);
    m_task.reset();
    const ExportOutcome outcome = m_watcher.result();
    emit exportRunningChanged(false);
    emit finished(task, outcome);
}

void ExportRunner::pollProgress()
{
    if (!m_progress) {
        return;
    }
    const QString text = WorkflowTexts::exportProgress(m_progress->snapshot());
    if (text != m_progressText) {
        m_progressText = text;
        emit progressChanged(text);
    }
}
