#include "platform/FileOps.h"

#include "TempHome.h"

#include <QDir>

#include <sys/stat.h>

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
    EXPECT_TRUE(FileOps::isSameOrInside(root + QStringLiteral("/skin/../skin/new"), root));
    EXPECT_FALSE(FileOps::isSameOrInside(root + QStringLiteral("/.."), root));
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
    EXPECT_EQ(FileOps::readAll(big, 100)->size(), 100);
}
