/*
 * Redirects two environment variables into a temporary folder and puts them back on destruction.
 * The constructor saves the old values first, and the destructor uses the saved flags to choose
 * between restoring and unsetting. The folder goes last, when m_dir is destroyed after the
 * destructor's body.
 */
#include "TempHome.h"

#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempHome::TempHome()
{
    m_hadHome = qEnvironmentVariableIsSet("VELLACOR_HOME");
    m_oldHome = qgetenv("VELLACOR_HOME");
    m_hadSettings = qEnvironmentVariableIsSet("VELLACOR_SETTINGS");
    m_oldSettings = qgetenv("VELLACOR_SETTINGS");
    QDir().mkpath(home());
    qputenv("VELLACOR_HOME", home().toUtf8());
    qputenv("VELLACOR_SETTINGS", settingsFile().toUtf8());
    Preferences::reopen();
}

TempHome::~TempHome()
{
    Preferences::reopen();
    if (m_hadHome) {
        qputenv("VELLACOR_HOME", m_oldHome);
    } else {
        qunsetenv("VELLACOR_HOME");
    }
    if (m_hadSettings) {
        qputenv("VELLACOR_SETTINGS", m_oldSettings);
    } else {
        qunsetenv("VELLACOR_SETTINGS");
    }
}

QString TempHome::home() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString TempHome::settingsFile() const
{
    return m_dir.path() + QStringLiteral("/prefs/Vellacor.ini");
}

QString TempHome::path(const QString &relative) const
{
    // Only the parents are made: "a/b.png" creates a, and b.png is left to the caller.
    const QString full = m_dir.path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

QString writeTestFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // The failure is non-fatal, so the path is returned and the test goes on.
        ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    file.write(bytes);
    return path;
}
