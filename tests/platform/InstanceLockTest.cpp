/*
 * Tests the lock file that keeps a second instance out, through its default path in the temporary
 * home's kit folder. A lock stays valid while its owner runs and is taken over once that process
 * has ended. The owner is read back from the file to show who holds it.
 */
#include "platform/InstanceLock.h"
#include "platform/AppPaths.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

#include <gtest/gtest.h>

namespace {

using InstanceLockTest = TempHomeTest;

// The first line of a lock file: its owner's process id.
qint64 owner(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No process has the id -1, so an unreadable file can't match an expected owner.
        return -1;
    }
    return file.readLine().trimmed().toLongLong();
}

// The id of a process that has ended.
qint64 endedProcess()
{
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    EXPECT_TRUE(process.waitForStarted());
    // QProcess forgets the id when the process finishes, so it is read before the wait.
    const qint64 id = process.processId();
    EXPECT_TRUE(process.waitForFinished());
    return id;
}

TEST_F(InstanceLockTest, LivesInTheKitFolderAndKeepsASecondHolderOut)
{
    EXPECT_EQ(InstanceLock::defaultPath(), AppPaths::kitDir() + QStringLiteral("/vellacor.lock"));
    {
        InstanceLock first;
        // The kit folder need not exist yet.
        ASSERT_TRUE(first.tryLock());
        EXPECT_EQ(owner(InstanceLock::defaultPath()), QCoreApplication::applicationPid());

        // The holder runs: its lock is never stale, however old.
        QFile file(InstanceLock::defaultPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
        file.close();
        InstanceLock second;
        EXPECT_FALSE(second.tryLock());
        EXPECT_FALSE(second.isLocked());
    }
    // Leaving the scope releases the first lock and removes its file, which lets the next holder
    // in.
    EXPECT_FALSE(QFileInfo::exists(InstanceLock::defaultPath()));
    InstanceLock after;
    EXPECT_TRUE(after.tryLock());
}

TEST_F(InstanceLockTest, TheLockOfAProcessThatEndedIsTakenOver)
{
    const QString path = InstanceLock::defaultPath();
    const qint64 dead = endedProcess();
    // The host name has to be this machine's, since a process id can only be checked where the
    // process ran.
    writeTestFile(path, QByteArray::number(dead) + "\nvellacor\n" +
                            QSysInfo::machineHostName().toUtf8() + '\n');

    InstanceLock lock;
    EXPECT_TRUE(lock.tryLock());
    EXPECT_EQ(owner(path), QCoreApplication::applicationPid());
}

} // namespace
