/*
 * Exercises the file helpers against real files in a temporary home: atomic replacement, path
 * containment and bounded reading. Writes report an error text, empty on success, while reads
 * return an optional that is empty when the content can't be had whole. The reading cases use
 * writeAtomically to put a known content in place first.
 */
#include "platform/FileOps.h"

#include "TempHome.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using FileOpsTest = TempHomeTest;

TEST_F(FileOpsTest, AtomicWriteReplacesAndReportsFailure)
{
    const QString file = m_home.path(QStringLiteral("a/b.txt"));
    EXPECT_TRUE(FileOps::writeAtomically(file, "one").isEmpty());
    EXPECT_TRUE(FileOps::writeAtomically(file, "two").isEmpty());
    EXPECT_EQ(FileOps::readAll(file), QByteArray("two"));
    EXPECT_FALSE(FileOps::writeAtomically(
                     m_home.path(QStringLiteral("missing/dir")) + QStringLiteral("/x/y"), "z")
                     .isEmpty());
}

TEST_F(FileOpsTest, Containment)
{
    const QString root = m_home.path(QStringLiteral("root"));
    QDir().mkpath(root + QStringLiteral("/skin"));
    EXPECT_TRUE(FileOps::isSameOrInside(root + QStringLiteral("/skin"), root));
    // The target skin/new does not exist, so containment has to work for a path that is still to
    // be created.
    EXPECT_TRUE(FileOps::isSameOrInside(root + QStringLiteral("/skin/../skin/new"), root));
    EXPECT_FALSE(FileOps::isSameOrInside(root + QStringLiteral("/.."), root));
    // The sibling "rootx" begins with the same text as "root", so a bare prefix comparison would
    // wrongly accept it.
    EXPECT_FALSE(FileOps::isSameOrInside(root + QStringLiteral("x"), root));
}

TEST_F(FileOpsTest, ReadAllRefusesWhatIsNotARegularFile)
{
    // A FIFO would block the reader forever.
    const QString fifo = m_home.path(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(FileOps::readAll(fifo));
    EXPECT_FALSE(FileOps::readAll(m_home.root()));
    const QString big = writeTestFile(m_home.path(QStringLiteral("big")), QByteArray(100, 'x'));
    EXPECT_FALSE(FileOps::readAll(big, 99));
    // The bound is inclusive: 100 bytes are refused at 99 and read at 100.
    EXPECT_EQ(FileOps::readAll(big, 100)->size(), 100);
}

TEST_F(FileOpsTest, ReadAllReadsAFileWholeOrNotAtAll)
{
    const QByteArray content(1000, 'p');
    const QString path = m_home.path(QStringLiteral("read.bin"));
    ASSERT_TRUE(FileOps::writeAtomically(path, content).isEmpty());
    EXPECT_EQ(FileOps::readAll(path, 1 << 20), std::optional<QByteArray>(content));
    EXPECT_FALSE(FileOps::readAll(path, content.size() - 1)) << "larger than the bound";
    EXPECT_FALSE(FileOps::readAll(m_home.path(QStringLiteral("missing.bin")), 1 << 20));

    // The file changes between taking its size and reading it: a synced folder replacing it.
    const struct
    {
        const char *what;
        qint64 sizeWhenRead;
    } changes[] = {{"shrunk", content.size() / 2}, {"emptied", 0}, {"grew", content.size() + 10}};
    for (const auto &change : changes) {
        ASSERT_TRUE(FileOps::writeAtomically(path, content).isEmpty());
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ASSERT_GE(fd, 0);
        // ftruncate both shortens and extends, so one call makes all three cases: 500, 0 and 1010
        // bytes. The read offset stays at the start.
        ASSERT_EQ(::ftruncate(fd, off_t(change.sizeWhenRead)), 0);
        // readOpen is told the outdated size of 1000. Even the grown file is refused, since its
        // first 1000 bytes would be only part of it.
        EXPECT_FALSE(FileOps::readOpen(fd, content.size(), 1 << 20)) << change.what;
        ::close(fd);
    }
}
