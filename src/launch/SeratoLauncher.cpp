#include "SeratoLauncher.h"

#include "export/SkinDirFormat.h"
#include "launch/LaunchTexts.h"
#include "launch/SeratoScanner.h"
#include "launch/SkinLookup.h"
#include "launch/ToolRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <chrono>

namespace {

const QString webEngineResources =
    QStringLiteral("Contents/qt/lib/QtWebEngineCore.framework/Versions/A/Resources");

Alert openFailure(const QString &title, const ToolRunner::Result &run)
{
    return Alert{title, run.error};
}

} // namespace

SeratoLauncher::SeratoLauncher(LaunchEnvironment environment)
    : m_environment(std::move(environment))
{}

const QStringList &SeratoLauncher::processPatterns()
{
    static const QStringList patterns = {
        QStringLiteral("Serato DJ Pro"),
        QStringLiteral("Serato DJ Pro.app"),
        QStringLiteral("Contents/MacOS/Serato"),
    };
    return patterns;
}

QString SeratoLauncher::launchdLabel()
{
    return QStringLiteral("local.lumeshade.serato");
}

QStringList SeratoLauncher::openArguments(const QString &bundlePath, const QString &skinDir,
                                          const QString &enginePath)
{
    const QString bundle = QDir::cleanPath(bundlePath);
    return {
        QStringLiteral("-a"),
        bundle,
        QStringLiteral("--env"),
        QStringLiteral("LUMESHADE_DIR=") + QDir::cleanPath(skinDir),
        QStringLiteral("--env"),
        QStringLiteral("DYLD_INSERT_LIBRARIES=") + QDir::cleanPath(enginePath),
        QStringLiteral("--env"),
        QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
        QStringLiteral("--env"),
        QStringLiteral("QTWEBENGINE_RESOURCES_PATH=") + bundle + QLatin1Char('/') +
            webEngineResources,
    };
}

LaunchOutcome SeratoLauncher::launchSerato(const LaunchRequest &request) const
{
    if (!request.app) {
        return {{}, Alert{LaunchTexts::noSeratoTitle, LaunchTexts::noSeratoMessage}};
    }
    if (!request.engine) {
        return {{}, Alert{LaunchTexts::noEngineTitle, LaunchTexts::noEngineMessage}};
    }
    const QString skinDir =
        SkinLookup::resolveSkinDir(request.skinName, request.exportRoot, request.homeSkinsRoot);
    if (!QFileInfo(skinDir + QLatin1Char('/') + SkinDirFormat::regionsFile).isFile()) {
        return {{},
                Alert{LaunchTexts::notSavedTitle,
                      LaunchTexts::notSavedPrefix + skinDir + LaunchTexts::notSavedSuffix}};
    }
    if (!SkinLookup::hasVisibleContent(skinDir)) {
        return {
            {},
            Alert{LaunchTexts::nothingVisibleTitle, LaunchTexts::nothingVisiblePrefix + skinDir}};
    }
    const QString bundle = QDir::cleanPath(request.app->path);
    if (!SeratoScanner::seratoBinary(bundle)) {
        return {{}, Alert{LaunchTexts::noBinaryTitle, bundle + LaunchTexts::noBinarySuffix}};
    }
    // Without an open tool nothing could be started again, so a running Serato is left alone.
    if (m_environment.open.isEmpty()) {
        return {{}, Alert{LaunchTexts::launchFailedTitle, LaunchTexts::noOpenToolMessage}};
    }

    killSerato();

    const ToolRunner::Result open =
        ToolRunner::run(m_environment.open, openArguments(bundle, skinDir, *request.engine),
                        ToolRunner::Output::Discard);
    if (!open.started) {
        return {{}, openFailure(LaunchTexts::launchFailedTitle, open)};
    }
    if (!open.succeeded()) {
        return {{},
                Alert{LaunchTexts::launchFailedTitle, QStringLiteral("open 返回 ") +
                                                          QString::number(open.exitCode) +
                                                          QStringLiteral("。")}};
    }
    return {LaunchTexts::launchedPrefix + request.app->name() + LaunchTexts::launchedSkinPiece +
                request.skinName,
            std::nullopt};
}

LaunchOutcome SeratoLauncher::restoreSerato(const std::optional<SeratoApp> &app) const
{
    return restartUntouched(app, true);
}

LaunchOutcome SeratoLauncher::cancelCustomSkinRestart(const std::optional<SeratoApp> &app) const
{
    return restartUntouched(app, false);
}

LaunchOutcome SeratoLauncher::restartUntouched(const std::optional<SeratoApp> &app,
                                               bool waitForOpen) const
{
    const QString failedTitle =
        waitForOpen ? LaunchTexts::restoreFailedTitle : LaunchTexts::untouchedFailedTitle;
    if (!app) {
        return {{},
                Alert{LaunchTexts::noSeratoTitle, waitForOpen
                                                      ? LaunchTexts::noSeratoMessage
                                                      : LaunchTexts::noSeratoCancelMessage}};
    }
    if (m_environment.open.isEmpty()) {
        return {{}, Alert{failedTitle, LaunchTexts::noOpenToolMessage}};
    }

    killSerato();

    const QStringList arguments = {QStringLiteral("-a"), QDir::cleanPath(app->path)};
    const ToolRunner::Result open =
        waitForOpen
            ? ToolRunner::run(m_environment.open, arguments, ToolRunner::Output::Inherit)
            : ToolRunner::startDetached(m_environment.open, arguments, ToolRunner::Output::Inherit);
    if (!open.started) {
        return {{}, openFailure(failedTitle, open)};
    }
    if (waitForOpen) {
        return {LaunchTexts::restoredPrefix + app->name(), std::nullopt};
    }
    return {LaunchTexts::untouchedPrefix + app->name() + LaunchTexts::untouchedSuffix,
            std::nullopt};
}

void SeratoLauncher::killSerato() const
{
    ToolRunner::run(m_environment.launchctl, {QStringLiteral("remove"), launchdLabel()},
                    ToolRunner::Output::Discard, m_environment.toolTimeout);
    signalAll(QStringLiteral("-TERM"));
    if (waitUntilStopped(m_environment.stopTimeout)) {
        return;
    }
    signalAll(QStringLiteral("-KILL"));
    // A killed process lingers for a moment; open could hand the new environment to it.
    waitUntilStopped(m_environment.killSettleTimeout);
}

QList<qint64> SeratoLauncher::processIds(const QByteArray &pgrepOutput, qint64 ownPid)
{
    QList<qint64> ids;
    for (const QByteArray &line : pgrepOutput.split('\n')) {
        bool ok = false;
        const qint64 id = line.trimmed().toLongLong(&ok);
        if (ok && id > 0 && id != ownPid && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

QList<qint64> SeratoLauncher::matchingProcesses(const QString &pattern) const
{
    const ToolRunner::Result pgrep =
        ToolRunner::run(m_environment.pgrep, {QStringLiteral("-f"), pattern},
                        ToolRunner::Output::Capture, m_environment.toolTimeout);
    // A pgrep that had to be killed is no match, like one that cannot be started.
    if (!pgrep.succeeded()) {
        return {};
    }
    // Our own command line may hold a pattern, for example in a photo path.
    return processIds(pgrep.standardOutput, QCoreApplication::applicationPid());
}

void SeratoLauncher::signalAll(const QString &signal) const
{
    QList<qint64> ids;
    for (const QString &pattern : processPatterns()) {
        for (const qint64 id : matchingProcesses(pattern)) {
            if (!ids.contains(id)) {
                ids.append(id);
            }
        }
    }
    if (ids.isEmpty()) {
        return;
    }
    QStringList arguments = {signal};
    for (const qint64 id : std::as_const(ids)) {
        arguments.append(QString::number(id));
    }
    ToolRunner::run(m_environment.kill, arguments, ToolRunner::Output::Discard,
                    m_environment.toolTimeout);
}

bool SeratoLauncher::anyRunning() const
{
    for (const QString &pattern : processPatterns()) {
        if (!matchingProcesses(pattern).isEmpty()) {
            return true;
        }
    }
    return false;
}

bool SeratoLauncher::waitUntilStopped(std::chrono::milliseconds timeout) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (!anyRunning()) {
            return true;
        }
        QThread::msleep(qulonglong(m_environment.pollInterval.count()));
    }
    return !anyRunning();
}
