/*
 * Checks how an unreadable project is moved out of the way: keptName builds the new name from the
 * file name, a time and an attempt number, and moveAside renames within the same folder and
 * returns the new path. Nothing kept earlier may be replaced, so a clash raises the attempt
 * number. An empty result means that nothing was moved.
 */
#include "store/ProjectSetAside.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime when(QDate(2024, 5, 1), QTime(9, 30, 7));

// Gives a marker text when the file cannot be opened, so a missing file does not look like an
// empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ProjectSetAsideTest, KeptNames)
{
    struct Case
    {
        QString fileName;
        int attempt;
        QString expected;
    };
    // The first attempt carries no number; from the second on it follows the time. The .skinproj
    // ending is written even when the name had none, as for notes.
    const QList<Case> cases = {
        {"slot3.skinproj", 1, "slot3.unreadable-20240501-093007.skinproj.bak"},
        {"slot3.skinproj", 2, "slot3.unreadable-20240501-093007-2.skinproj.bak"},
        {"slot20.skinproj", 12, "slot20.unreadable-20240501-093007-12.skinproj.bak"},
        {"我的.skinproj", 1, "我的.unreadable-20240501-093007.skinproj.bak"},
        {"notes", 1, "notes.unreadable-20240501-093007.skinproj.bak"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        EXPECT_EQ(ProjectSetAside::keptName(c.fileName, when, c.attempt), c.expected);
    }
}

TEST(ProjectSetAsideTest, MovesTheFileAsideWithoutReplacingAnything)
{
    QTemporaryDir dir;
    const QString path = writeTestFile(dir.filePath("slot3.skinproj"), "first");

    const std::optional<QString> first = ProjectSetAside::moveAside(path, when);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, dir.filePath("slot3.unreadable-20240501-093007.skinproj.bak"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(contents(*first), "first");

    // The same second again: the first kept file stays, the second gets the next name.
    writeTestFile(path, "second");
    const std::optional<QString> second = ProjectSetAside::moveAside(path, when);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, dir.filePath("slot3.unreadable-20240501-093007-2.skinproj.bak"));
    EXPECT_EQ(contents(*first), "first");
    EXPECT_EQ(contents(*second), "second");

    // A folder in the project's place is kept with what it holds.
    ASSERT_TRUE(QDir().mkpath(path));
    writeTestFile(path + "/inside", "x");
    const std::optional<QString> third = ProjectSetAside::moveAside(path, when);
    ASSERT_TRUE(third);
    EXPECT_EQ(contents(*third + "/inside"), "x");

    EXPECT_FALSE(ProjectSetAside::moveAside(path, when)) << "nothing left to move";
    EXPECT_FALSE(ProjectSetAside::moveAside(dir.filePath("missing.skinproj"), when));
}
