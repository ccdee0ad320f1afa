#include "app/CommandLine.h"
#include "model/RegionPalette.h"
#include "platform/InstanceChannel.h"
#include "platform/InstanceLock.h"
#include "platform/QtTranslations.h"
#include "platform/TerminationSignals.h"
#include "ui/AppDelegate.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

const QString alreadyRunningTitle = QStringLiteral("Vellacor 已在运行");
const QString alreadyRunningMessage =
    QStringLiteral("另一个 Vellacor 窗口正在编辑这些皮肤，请先退出它。");

// A second windowed instance would load and save the same slots as the first: it says so and
// ends. A termination signal closes the alert as its button does.
int refuseSecondInstance(QtDialogs &dialogs, TerminationSignals &terminationSignals)
{
    QObject::connect(&terminationSignals, &TerminationSignals::received, qApp,
                     &QApplication::closeAllWindows);
    terminationSignals.setEnabled(true);
    CommandLine::printErrorLine(alreadyRunningTitle + QStringLiteral("：") + alreadyRunningMessage);
    dialogs.alert(alreadyRunningTitle, alreadyRunningMessage);
    return 1;
}

// The delegate's copy of the launch parameters.
StartupParameters startupParameters(const LaunchParameters &parameters)
{
    StartupParameters startup;
    startup.initialPhotoPath = parameters.photoPath;
    startup.initialTransform = parameters.transform;
    startup.previewDemo = parameters.previewDemo;
    startup.previewDemoRegions = parameters.demoRegions;
    startup.regionImages = parameters.regionImages;
    startup.regionTransforms = parameters.regionTransforms;
    startup.launchSlotID = parameters.slot;
    return startup;
}

} // namespace

// The editor, started by the program with its arguments (the self-test never comes here).
int main(int argc, char **argv)
{
    // The palette is filled before anything else so every mode sees the same colours.
    regionPalette();

    // Paths are kept absolute: the slot project that stores them is used from anywhere.
    const LaunchParameters parameters = CommandLine::withAbsolutePaths(
        parseLaunchArguments(CommandLine::arguments(argc, argv)), QDir::currentPath());

    QApplication app(argc, argv);
    // Qt's own dialogs and buttons speak Chinese as the rest of the program does.
    QtTranslations::installChinese();
    QCoreApplication::setApplicationName(QStringLiteral("Vellacor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLACOR_VERSION));
    AppDelegate::applyApplicationLook(app);

    QtDialogs dialogs;

    // From here on SIGTERM, SIGINT and SIGHUP wait for the event loop instead of ending the
    // program on the spot; they are delivered once the editor is up.
    TerminationSignals terminationSignals;
    terminationSignals.setEnabled(false);

    InstanceLock lock;
    if (!lock.tryLock()) {
        // A file to open goes to the running instance, which opens it as its own --open would;
        // this one then ends without a word. Without an answer the alert stays.
        if (parameters.openPath &&
            InstanceChannel::handOver(InstanceLock::defaultPath(), *parameters.openPath)) {
            return 0;
        }
        return refuseSecondInstance(dialogs, terminationSignals);
    }

    AppDelegate delegate(dialogs);
    // Files handed over by a second instance; without the channel the program still works, a
    // second instance then says that this one runs.
    InstanceChannel channel(InstanceLock::defaultPath());
    QObject::connect(
        &channel, &InstanceChannel::fileHandedOver, &delegate,
        [&delegate](const QString &path) { delegate.openFilesFromAnotherInstance({path}); });
    channel.listen();
    delegate.setStartupParameters(startupParameters(parameters));
    // A file handed over by a file manager waits with the files the platform hands over.
    if (parameters.openPath) {
        delegate.openFiles({*parameters.openPath});
    }
    delegate.installMainMenu();
    QObject::connect(&delegate, &AppDelegate::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A termination signal quits exactly as the menu's quit does, saving the slot.
    QObject::connect(&terminationSignals, &TerminationSignals::received, &delegate,
                     &AppDelegate::quit);
    // The editor comes up once the event loop runs, so files handed over by the platform at
    // launch arrive first.
    QTimer::singleShot(0, &delegate, [&delegate, &terminationSignals] {
        delegate.applicationDidFinishLaunching();
        terminationSignals.setEnabled(true);
    });
    return app.exec();
}
