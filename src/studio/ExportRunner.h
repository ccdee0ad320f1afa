#pragma once

#include "studio/ExportFlow.h"
#include "studio/ExportTask.h"

#include "export/ExportProgress.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <optional>

// Runs one export at a time on a worker thread and reports it on the thread that owns the
// runner (the GUI thread). The worker gets the task's request as a value copy and touches
// nothing else; the outcome comes back through the runner's own event queue, so a runner that
// was destroyed reports nothing, and receivers connected to its signals that were destroyed are
// simply not called. While an export runs, its progress is read every progressInterval and
// reported as the save button's title when that title changes.
class ExportRunner : public QObject
{
    Q_OBJECT

public:
    // How often a running export's progress is read.
    static constexpr int progressInterval = 100; // ms

    explicit ExportRunner(QObject *parent = nullptr);
    // Waits for a running export so that no file is left half-written; reports nothing.
    ~ExportRunner() override;

    // From start() until the report has been delivered.
    bool isExporting() const { return m_task.has_value(); }

    // Starts the task's export and emits exportRunningChanged(true). savedButtonTitle is the
    // top bar button's title before it became busyButtonTitle, given back for the report. While
    // an export runs nothing happens and the answer is false.
    bool start(ExportTask task, const QString &savedButtonTitle = ExportFlow::defaultButtonTitle);

    // The title remembered by the last start().
    QString savedButtonTitle() const { return m_savedButtonTitle; }

    // The title for the save button that progressChanged() last reported; busyButtonTitle at
    // start().
    QString progressText() const { return m_progressText; }

    // For quitting: when an export runs, waits until it has been reported (finished was emitted
    // and handled) and answers true; events other than user input keep being processed
    // meanwhile, so the window still paints. Answers false at once when nothing runs.
    bool waitForFinished();

signals:
    // True at start(), false just before finished().
    void exportRunningChanged(bool running);
    // The running export's progress (WorkflowTexts::exportProgress) changed. Emitted at most once
    // per progressInterval, and once more with the final progress just before
    // exportRunningChanged(false) when that changed too.
    void progressChanged(const QString &text);
    // The report stage: hand task and outcome to ExportFlow::finish.
    void finished(const ExportTask &task, const ExportOutcome &outcome);

private:
    void deliver();
    void pollProgress();

    QThreadPool m_pool;
    QFutureWatcher<ExportOutcome> m_watcher;
    std::optional<ExportTask> m_task;
    // Shared with the worker, so it lives as long as the export writes into it.
    std::shared_ptr<ExportProgress> m_progress;
    QTimer m_progressTimer;
    QString m_progressText = ExportFlow::busyButtonTitle;
    QString m_savedButtonTitle = ExportFlow::defaultButtonTitle;
};
