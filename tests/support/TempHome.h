#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the home folder and the preferences file at a fresh temporary folder for the lifetime
// of the object, and restores the previous environment afterwards.
class TempHome
{
public:
    TempHome();
    ~TempHome();

    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    // The temporary root; home() is a folder inside it.
    QString root() const { return m_dir.path(); }
    QString home() const;
    QString settingsFile() const;
    // A path inside the root (parents are created).
    QString path(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldSettings;
    bool m_hadHome = false;
    bool m_hadSettings = false;
};

// A gtest fixture that gives every test its own TempHome.
class TempHomeTest : public ::testing::Test
{
protected:
    TempHome m_home;
};

// Writes bytes to a file, creating its folder; returns the path.
QString writeTestFile(const QString &path, const QByteArray &bytes);
