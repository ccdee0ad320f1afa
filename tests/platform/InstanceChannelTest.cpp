/*
 * Tests the local socket through which a second instance passes a file path to the one already
 * running. Both sides derive the socket name from the lock path, so a test needs only that path to
 * pair them or keep them apart. The channel lives on the test's thread and answers from its event
 * loop, so the client runs on another thread or is polled while spinUntil turns the loop. Raw
 * clients check what is refused, and a signal spy counts what was delivered.
 */
#include "platform/InstanceChannel.h"

#include "TempHome.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A bound far beyond any delivery on a loaded machine; nothing waits for it to pass.
constexpr int patienceMs = 60000;

// Runs the event loop until done() holds or the bound passes.
template <typename Done> bool spinUntil(Done done)
{
    const QDeadlineTimer deadline(patienceMs);
    while (!done()) {
        // The condition is tested before the deadline, so a result that arrived in the last round
        // still counts as success.
        if (deadline.hasExpired()) {
            return false;
        }
        // This returns as soon as nothing is pending, and after about 20 ms under a steady flow of
        // events, so done() is looked at often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class InstanceChannelTest : public TempHomeTest
{
protected:
    QString lockPath(const QString &home = QStringLiteral("home")) const
    {
        return m_home.path(home + QStringLiteral("/Lumeshade/vellacor.lock"));
    }

    // The second instance's hand-over, run on a thread of its own while this one serves.
    bool handOver(const QString &lock, const QString &path, int timeoutMs = patienceMs)
    {
        bool accepted = false;
        std::unique_ptr<QThread> thread(
            QThread::create([&] { accepted = InstanceChannel::handOver(lock, path, timeoutMs); }));
        thread->start();
        EXPECT_TRUE(spinUntil([&] { return thread->isFinished(); }));
        // The join makes the thread's write to accepted visible here, and the thread has to be
        // over before its object is destroyed and the captured locals go away.
        thread->wait();
        return accepted;
    }

    // Sends raw bytes as a misbehaving client would; what came back once the channel hung up.
    QByteArray sendRaw(const QString &lock, const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(InstanceChannel::serverName(lock));
        EXPECT_TRUE(socket.waitForConnected(patienceMs));
        socket.write(bytes);
        socket.flush();
        QByteArray answer;
        EXPECT_TRUE(spinUntil([&] {
            answer += socket.readAll();
            return socket.state() == QLocalSocket::UnconnectedState;
        }));
        // Bytes that came in together with the hang-up can still sit in the buffer, so it is read
        // once more.
        return answer + socket.readAll();
    }

    QString existingFile()
    {
        // The space and the Chinese characters in the name make each delivery check the UTF-8
        // coding of the path as well.
        return writeTestFile(m_home.path(QStringLiteral("in/交接 工程.skinproj")), "{}");
    }
};

TEST_F(InstanceChannelTest, AnAbsolutePathToAnExistingFileIsDeliveredAndAcknowledged)
{
    InstanceChannel channel(lockPath());
    ASSERT_TRUE(channel.listen());
    QSignalSpy handed(&channel, &InstanceChannel::fileHandedOver);
    const QString file = existingFile();

    EXPECT_TRUE(handOver(lockPath(), file));
    // The client's acknowledgement and the signal are awaited separately, so the test does not
    // depend on which comes first.
    ASSERT_TRUE(spinUntil([&] { return handed.count() > 0; }));
    // Taking the entry out empties the spy, so the next count above zero can only come from the
    // second hand-over.
    EXPECT_EQ(handed.takeFirst().at(0).toString(), file);

    // The channel keeps listening for the next one.
    EXPECT_TRUE(handOver(lockPath(), file));
    EXPECT_TRUE(spinUntil([&] { return handed.count() > 0; }));
}

TEST_F(InstanceChannelTest, JunkLongRelativeAndMissingMessagesAreIgnored)
{
    InstanceChannel channel(lockPath());
    ASSERT_TRUE(channel.listen());
    QSignalSpy handed(&channel, &InstanceChannel::fileHandedOver);
    const QByteArray file = existingFile().toUtf8();

    const struct
    {
        const char *what;
        // One case has no line end at all: maxMessageSize slashes. The channel has to hang up
        // without ever seeing a newline, or sendRaw would wait until its bound.
        QByteArray bytes;
    } cases[] = {
        {"junk bytes", QByteArray("\xff\xfe\x80\x01", 4) + '\n'},
        {"an invalid UTF-8 tail on a real path", file + "\xc3\n"},
        {"a control character", file + "\x01\n"},
        {"a NUL inside", QByteArray(file).insert(1, '\0') + '\n'},
        {"an empty line", "\n"},
        {"a path longer than a message may be", QByteArray(InstanceChannel::maxMessageSize, '/')},
        {"an over-long line", '/' + QByteArray(InstanceChannel::maxMessageSize, 'a') + '\n'},
        {"a relative path", "in/p.skinproj\n"},
        {"a missing file", file + ".gone\n"},
        {"a folder", QDir(m_home.root()).absolutePath().toUtf8() + '\n'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // sendRaw returns once the channel has closed the connection, and an empty answer means
        // the message was not acknowledged.
        EXPECT_TRUE(sendRaw(lockPath(), c.bytes).isEmpty());
    }
    // Runs whatever is still queued, so a late delivery would show up in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(handed.count(), 0);

    // The second instance learns that nothing was taken.
    EXPECT_FALSE(handOver(lockPath(), QString::fromUtf8(file) + QStringLiteral(".gone")));
    EXPECT_FALSE(handOver(lockPath(), QStringLiteral("relative.skinproj")));
    EXPECT_EQ(handed.count(), 0);

    // After all that a good message still gets through.
    EXPECT_TRUE(handOver(lockPath(), QString::fromUtf8(file)));
    // The count covers the whole test, so exactly one also shows that none of the refused messages
    // was delivered late.
    EXPECT_TRUE(spinUntil([&] { return handed.count() == 1; }));
}

TEST_F(InstanceChannelTest, AcceptedPathsAreCleanedAbsoluteExistingFiles)
{
    const QString file = existingFile();
    const QString folder = QFileInfo(file).absolutePath();
    // The path in/./../in/name cleans to in/name, which has to equal the plain spelling.
    const QString dotted = folder + QStringLiteral("/./../in/") + QFileInfo(file).fileName();
    EXPECT_EQ(InstanceChannel::acceptedPath(file.toUtf8()), file);
    EXPECT_EQ(InstanceChannel::acceptedPath(dotted.toUtf8()), file);
    EXPECT_EQ(InstanceChannel::acceptedPath(folder.toUtf8()), std::nullopt);
    EXPECT_EQ(InstanceChannel::acceptedPath(QByteArray()), std::nullopt);
}

TEST_F(InstanceChannelTest, TwoHomesNeverReachEachOther)
{
    const QString other = lockPath(QStringLiteral("other"));
    EXPECT_NE(InstanceChannel::serverName(lockPath()), InstanceChannel::serverName(other));
    // The same folder by another spelling is the same channel.
    EXPECT_EQ(InstanceChannel::serverName(lockPath()),
              InstanceChannel::serverName(m_home.root() +
                                          QStringLiteral("/home/../home/Lumeshade/vellacor.lock")));

    InstanceChannel channel(lockPath());
    ASSERT_TRUE(channel.listen());
    QSignalSpy handed(&channel, &InstanceChannel::fileHandedOver);
    // The bound is short because a hand-over that fails may use all of it, and the default is a
    // full minute.
    EXPECT_FALSE(handOver(other, existingFile(), 300));
    QCoreApplication::processEvents();
    EXPECT_EQ(handed.count(), 0);

    // Nobody listens: the hand-over gives up at its bound.
    EXPECT_FALSE(handOver(lockPath(QStringLiteral("nobody")), existingFile(), 300));
}

TEST_F(InstanceChannelTest, TheChannelIsTheUsersOwn)
{
    InstanceChannel channel(lockPath());
    ASSERT_TRUE(channel.listen());
    // On Unix, QLocalServer places a socket with a plain name in the temporary folder, so the file
    // can be found there.
    const QString socketPath =
        QDir::cleanPath(QDir::tempPath()) + '/' + InstanceChannel::serverName(lockPath());
    ASSERT_TRUE(QFile::exists(socketPath));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    // Only the group and other bits are compared; the owner's bits may be whatever the system
    // sets.
    EXPECT_EQ(QFile::permissions(socketPath) & others, QFileDevice::Permissions());
}

TEST_F(InstanceChannelTest, TheNameLeftByAKilledInstanceIsTakenOver)
{
    // What a killed instance leaves: a bound socket file nobody listens on.
    const QByteArray socketPath = QFile::encodeName(QDir::cleanPath(QDir::tempPath()) + '/' +
                                                    InstanceChannel::serverName(lockPath()));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less leaves room for the closing zero byte, which the zeroed structure already
    // supplies after the copied path.
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
    // Closing a bound socket does not remove its file, so the name is still occupied when the
    // channel starts to listen.
    ASSERT_TRUE(QFile::exists(QString::fromLocal8Bit(socketPath)));

    InstanceChannel channel(lockPath());
    ASSERT_TRUE(channel.listen());
    QSignalSpy handed(&channel, &InstanceChannel::fileHandedOver);
    EXPECT_TRUE(handOver(lockPath(), existingFile()));
    EXPECT_TRUE(spinUntil([&] { return handed.count() == 1; }));
}

} // namespace
