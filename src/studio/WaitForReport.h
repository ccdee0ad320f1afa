#pragma once

#include <QEventLoop>
#include <QObject>

// Waits until a worker runner has delivered its report through the event queue: a loop runs
// that holds back the user's input, so nothing new is started meanwhile, and ends when the
// runner's running signal says false (the report itself is emitted right after it). Where no
// loop can run (the application is already leaving its event loop), blockAndDeliver waits for
// the worker and reports at once.
template <typename Runner, typename IsRunning, typename BlockAndDeliver>
void waitForReport(Runner *runner, void (Runner::*runningChanged)(bool), IsRunning isRunning,
                   BlockAndDeliver blockAndDeliver)
{
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(runner, runningChanged, &loop, [&loop](bool running) {
            if (!running) {
                loop.quit();
            }
        });
    while (isRunning()) {
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) < 0 && isRunning()) {
            blockAndDeliver();
        }
    }
    QObject::disconnect(done);
}
