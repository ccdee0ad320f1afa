#pragma once

#include <functional>

class QThreadPool;

// The one pool for the program's own parallel work (decoding and encoding pictures, converting
// video frames): a thread per core and one more, whatever asks for work at the same time. While
// a thread waits (for the disk, or for the last part of work it shared out) the spare one keeps
// its core busy: pinned to two cores the self-test runs about 5 % faster with it, and with all
// cores no slower. Qt's global pool is never used, so the work of libraries and of the export
// worker stays apart.
// A task in this pool never waits for another task of this pool: only the thread that handed the
// work over waits for it, so a full pool can never stop itself. Work that a task hands on is
// shared out by runAcrossIdleThreads, where the task does whatever no free thread takes;
// QtConcurrent's map functions queue their work, so they are called from outside the pool only.
namespace WorkerPool {

// The shared pool, made on first use with QThread::idealThreadCount() + 1 threads at most.
QThreadPool &shared();

// Runs task(0) … task(count − 1) and returns when all have run: the calling thread runs them in
// turn, and threads of the shared pool join in, those idle at the call and those that become free
// while it runs. It waits only for indices a thread has taken, never for a thread that has not
// started, so a task of the pool may call it too. A task that throws does not stop the others;
// once all have run, the first exception caught is thrown here.
void runAcrossIdleThreads(int count, const std::function<void(int index)> &task);

// Runs task(first, last) for bands of rows that together cover rows 0 … rows − 1 once, each
// band at most maxBandRows high and the bands about equally high, across the pool's threads as
// runAcrossIdleThreads does.
void runOverRowBands(int rows, int maxBandRows,
                     const std::function<void(int first, int last)> &task);

} // namespace WorkerPool
