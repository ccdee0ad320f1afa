/*
 * Checks which folders and engine library AppPaths chooses, with a temporary home standing in for
 * the user's own. The engine and export cases put a value in Preferences or a file on disk and
 * then ask AppPaths again, so a lookup has to follow the present state.
 */
#include "platform/AppPaths.h"
#include "platform/Preferences.h"

#include "TempHome.h"

#include <QDir>

#include <gtest/gtest.h>

using AppPathsTest = TempHomeTest;

TEST_F(AppPathsTest, OutsideABundleTheContainerIsTheWorkingDirectory)
{
    const QString work = m_home.path(QStringLiteral("w/x"));
    QDir().mkpath(work);
    const QString old = QDir::currentPath();
    QDir::setCurrent(work);
    // The system reports the working directory with symbolic links resolved, so the expected path
    // has to be canonical too.
    EXPECT_EQ(AppPaths::containerDir(), QDir(work).canonicalPath());
    EXPECT_FALSE(AppPaths::resourcesDir());
    EXPECT_EQ(AppPaths::iconDirs().first(),
              QDir(work).canonicalPath() + QStringLiteral("/skins/default"));
    // The working directory belongs to the whole process, so it is put back for later tests.
    QDir::setCurrent(old);
}

TEST_F(AppPathsTest, EngineCandidates)
{
    EXPECT_FALSE(AppPaths::dylib());
    const QString folder = m_home.path(QStringLiteral("kit"));
    writeTestFile(folder + QStringLiteral("/bin/lumeshade.dylib"), "x");
    // A stored kit folder gives the same engine path with or without its trailing slash, never a
    // doubled one.
    for (const QString &stored : {folder, folder + QLatin1Char('/')}) {
        Preferences::setText(AppPaths::keyEnginePath, stored);
        EXPECT_EQ(AppPaths::dylib(), folder + QStringLiteral("/bin/lumeshade.dylib"));
    }
    const QString file = writeTestFile(m_home.path(QStringLiteral("opt/kit/engine.dylib")), "x");
    Preferences::setText(AppPaths::keyEnginePath, file);
    EXPECT_EQ(AppPaths::dylib(), file);
    EXPECT_EQ(AppPaths::enginePickerStartDir(), m_home.path(QStringLiteral("opt/kit")));
    // The home kit wins over the stored choice.
    const QString homeEngine =
        writeTestFile(AppPaths::kitDir() + QStringLiteral("/bin/lumeshade.dylib"), "x");
    EXPECT_EQ(AppPaths::dylib(), homeEngine);
}

TEST_F(AppPathsTest, ExportRootPreference)
{
    EXPECT_EQ(AppPaths::exportRoot(), m_home.home() + QStringLiteral("/Lumeshade/skins"));
    Preferences::setText(AppPaths::keyExportRoot, QString());
    // An empty stored text counts as no choice, not as an empty path.
    EXPECT_EQ(AppPaths::exportRoot(), AppPaths::defaultExportRoot());
    Preferences::setText(AppPaths::keyExportRoot, QStringLiteral("/tmp/elsewhere"));
    EXPECT_EQ(AppPaths::exportRoot(), QStringLiteral("/tmp/elsewhere"));
}
