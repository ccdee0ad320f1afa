#pragma once

#include <QLockFile>
#include <QString>

// Lets only one windowed Vellacor work on the skins of one home folder at a time: two would
// load and save the same slots, and the last to quit would silently win.
//
// The lock is a file in the kit folder holding the owner's process id. A lock left behind by a
// process that no longer runs (a crash, a kill) is taken over at once; a lock whose owner still
// runs is never taken, however old it is.
class InstanceLock
{
public:
    // path defaults to defaultPath().
    explicit InstanceLock(const QString &path = defaultPath());

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock without waiting (creating its folder); false when another running process
    // holds it or the file cannot be made.
    bool tryLock();
    bool isLocked() const { return m_lock.isLocked(); }

    // home/Lumeshade/vellacor.lock
    static QString defaultPath();

private:
    QString m_path;
    QLockFile m_lock;
};
