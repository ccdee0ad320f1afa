/*
 * Drives ExportRunner with real exports into a temporary home and checks when, where and how often
 * the report arrives. A Receiver is connected before the start and notes what it gets. The tests
 * then let the report through in different ways: by running the event loop under a signal spy, by
 * waitForFinished, or by destroying the runner or the receiver while the export is under way.
 */
#include "StudioFixture.h"

#include "studio/ExportRunner.h"

#include "export/SkinDirFormat.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <memory>

namespace {

// A small design's export into root.
ExportTask taskInto(const QString &root, const QString &name = QStringLiteral("跑"))
{
    StudioDesign design;
    design.setSkinName(name);
    ExportTask task{design.prepareExport(), ExportCompletion::Save};
    task.job.request.image = QImage(64, 40, QImage::Format_RGB32);
    task.job.request.image.fill(Qt::darkCyan);
    task.job.request.exportRoot = root;
    return task;
}

// Counts reports and where they arrive.
struct Receiver : QObject
{
    int reports = 0;
    QThread *thread = nullptr;
    std::optional<ExportOutcome> outcome;
    // Starts at a value other than the Save set by taskInto, so a match shows that the report
    // carried the task that was started.
    ExportCompletion completion = ExportCompletion::None;

    void take(ExportRunner &runner)
    {
        // The receiver is the connection's context: the lambda runs on the receiver's thread, and
        // the connection ends with the receiver, which the last test depends on.
        connect(&runner, &ExportRunner::finished, this,
                [this](const ExportTask &task, const ExportOutcome &o) {
                    ++reports;
                    thread = QThread::currentThread();
                    outcome = o;
                    completion = task.completion;
                });
    }
};

} // namespace

using ExportRunnerTest = StudioTest;

TEST_F(ExportRunnerTest, RunsOneExportAtATimeAndReportsOnItsOwnThread)
{
    ExportRunner runner;
    Receiver receiver;
    receiver.take(runner);
    QSignalSpy running(&runner, &ExportRunner::exportRunningChanged);

    EXPECT_FALSE(runner.isExporting());
    ASSERT_TRUE(runner.start(taskInto(m_home.path("skins")), QStringLiteral("保存")));
    EXPECT_TRUE(runner.isExporting());
    EXPECT_EQ(runner.savedButtonTitle(), QStringLiteral("保存"));
    EXPECT_FALSE(runner.start(taskInto(m_home.path("other")))) << "a second export never starts";
    // The refused start passed no title of its own; the title saved by the running export must not
    // be overwritten by it.
    EXPECT_EQ(runner.savedButtonTitle(), QStringLiteral("保存"));

    QSignalSpy finished(&runner, &ExportRunner::finished);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_FALSE(runner.isExporting());
    // Exactly one change to true and one to false: the refused start adds none. Fatal, as the
    // entries are read by index next.
    ASSERT_EQ(running.size(), 2);
    EXPECT_TRUE(running.at(0).at(0).toBool());
    EXPECT_FALSE(running.at(1).at(0).toBool());

    EXPECT_EQ(receiver.reports, 1);
    EXPECT_EQ(receiver.thread, QThread::currentThread());
    EXPECT_EQ(receiver.completion, ExportCompletion::Save);
    ASSERT_TRUE(receiver.outcome && receiver.outcome->succeeded());
    EXPECT_EQ(receiver.outcome->result->dir, m_home.path("skins") + QStringLiteral("/跑"));
    EXPECT_TRUE(
        QFileInfo::exists(receiver.outcome->result->dir + "/" + SkinDirFormat::regionsFile));
    // The refused task left no trace on disk, not even its root directory.
    EXPECT_FALSE(QFileInfo::exists(m_home.path("other")));

    // The runner takes the next export once the first has been reported.
    ASSERT_TRUE(runner.start(taskInto(m_home.path("skins"), "二")));
    // The spy already holds the first report, but wait returns true only for a signal that comes
    // during the call.
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(receiver.reports, 2);
}

TEST_F(ExportRunnerTest, FailureComesBackAsTheErrorsMessage)
{
    // A plain file stands where the root directory should be, so no skin directory can be made
    // below it.
    const QString root = writeTestFile(m_home.path("root-is-a-file"), "x");
    ExportRunner runner;
    Receiver receiver;
    receiver.take(runner);
    ASSERT_TRUE(runner.start(taskInto(root)));
    ASSERT_TRUE(QSignalSpy(&runner, &ExportRunner::finished).wait(30000));
    ASSERT_TRUE(receiver.outcome);
    EXPECT_FALSE(receiver.outcome->succeeded());
    EXPECT_FALSE(receiver.outcome->error.isEmpty());
    EXPECT_FALSE(runner.isExporting());
}

TEST_F(ExportRunnerTest, WaitingForTheReportDeliversItBeforeReturning)
{
    ExportRunner runner;
    EXPECT_FALSE(runner.waitForFinished()) << "nothing runs";

    Receiver receiver;
    receiver.take(runner);
    ASSERT_TRUE(runner.start(taskInto(m_home.path("skins"))));
    // No event loop is run by the test here, so the count of 1 below shows that the call itself
    // delivered the report.
    EXPECT_TRUE(runner.waitForFinished());
    EXPECT_EQ(receiver.reports, 1);
    EXPECT_FALSE(runner.isExporting());

    // Nothing is reported twice once the queue is processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.reports, 1);
}

TEST_F(ExportRunnerTest, DestroyedRunnerOrReceiverIsSkippedAndTheExportStillEndsWhole)
{
    const QString root = m_home.path("skins");
    Receiver kept;
    auto runner = std::make_unique<ExportRunner>();
    kept.take(*runner);
    ASSERT_TRUE(runner->start(taskInto(root)));
    // Destroys the runner right after the start, while its receiver lives on and could still be
    // called.
    runner.reset();
    // The destructor waited for the worker: the directory is complete, and nothing reports.
    EXPECT_TRUE(QFileInfo::exists(root + "/跑/" + SkinDirFormat::regionsFile));
    EXPECT_TRUE(QFileInfo::exists(root + "/跑/" + SkinDirFormat::backgroundPng));
    // Gives a report left in the event queue its chance to arrive before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(kept.reports, 0);

    ExportRunner second;
    auto gone = std::make_unique<Receiver>();
    gone->take(second);
    ASSERT_TRUE(second.start(taskInto(root, "二")));
    gone.reset();
    // The spy has its own connection, so it still sees the report although the receiver is gone.
    ASSERT_TRUE(QSignalSpy(&second, &ExportRunner::finished).wait(30000));
    EXPECT_FALSE(second.isExporting());
}
