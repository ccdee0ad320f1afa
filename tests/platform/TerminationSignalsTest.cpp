/*
 * Raises real termination signals in the test process and checks that TerminationSignals turns
 * them into a Qt signal delivered by the event loop. Handlers belong to the whole process, so each
 * watcher has to be gone before the next can install its own.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

// Runs the event loop until watcher emits received, or gives up after a generous bound so a
// handler that never delivers fails the test instead of hanging it.
std::optional<int> nextDelivered(TerminationSignals &watcher)
{
    std::optional<int> delivered;
    QEventLoop loop;
    // With the loop as context, the connection ends when the loop is destroyed, so the lambda
    // can't run later with dangling references.
    QObject::connect(&watcher, &TerminationSignals::received, &loop, [&](int number) {
        delivered = number;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return delivered;
}

void (*currentHandler(int number))(int)
{
    // Passing no new action makes sigaction only report the present one, so looking changes
    // nothing.
    struct sigaction action = {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationSignalsTest, EachSignalReachesTheEventLoopInsteadOfEndingTheProcess)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        TerminationSignals watcher;
        ASSERT_TRUE(watcher.isInstalled());

        // Without the handler the default action would end this test program here.
        ASSERT_EQ(std::raise(number), 0);

        // Connecting after the raise is early enough, because the watcher emits only when the
        // event loop runs.
        EXPECT_EQ(nextDelivered(watcher), number);
    }
}

TEST(TerminationSignalsTest, ASignalWaitsWhileDisabledAndArrivesOnceEnabled)
{
    TerminationSignals watcher;
    ASSERT_TRUE(watcher.isInstalled());
    int deliveries = 0;
    QObject::connect(&watcher, &TerminationSignals::received, [&](int) { ++deliveries; });
    watcher.setEnabled(false);

    ASSERT_EQ(std::raise(SIGTERM), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 0);

    watcher.setEnabled(true);
    EXPECT_EQ(nextDelivered(watcher), SIGTERM);
    // The counter was connected before the slot in nextDelivered, so it has already run when the
    // loop quits.
    EXPECT_EQ(deliveries, 1);
}

TEST(TerminationSignalsTest, TheEarlierHandlersComeBackAndOnlyOneObjectHoldsTheSignals)
{
    const auto before = currentHandler(SIGHUP);
    {
        TerminationSignals first;
        ASSERT_TRUE(first.isInstalled());
        EXPECT_NE(currentHandler(SIGHUP), before);

        TerminationSignals second;
        EXPECT_FALSE(second.isInstalled());
    }
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        EXPECT_EQ(currentHandler(number), SIG_DFL) << number;
    }
    EXPECT_EQ(currentHandler(SIGHUP), before);

    // The first object's end frees the signals, so a new watcher can install itself.
    TerminationSignals again;
    EXPECT_TRUE(again.isInstalled());
}

} // namespace
