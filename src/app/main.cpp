#include "app/CommandLine.h"
#include "app/SelfTest.h"
#include "model/RegionPalette.h"
#include "ui/AppDelegate.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

namespace Internal {

// The delegate's copy of the launch parameters.
StartupParameters startupParameters(const LaunchParameters &parameters)
{
    StartupParameters startup;
    startup.initialPhotoPath = parameters.photoPath;
    startup.initialTransform = parameters.transform;
    startup.previewDemo = parameters.previewDemo;
    startup.previewDemoRegions = parameters.demoRegions;
    for (const RegionImageArg &image : parameters.regionImages) {
        startup.regionImages.append({image.key, image.path});
    }
    for (const RegionTransformArg &transform : parameters.regionTransforms) {
        startup.regionTransforms.append(
            {transform.key, transform.scale, transform.offsetX, transform.offsetY});
    }
    startup.launchSlotID = parameters.slot;
    return startup;
}

} // namespace Internal

int main(int argc, char **argv)
{
    // The palette is filled before anything else so every mode sees the same colours.
    regionPalette();

    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }

    if (const std::optional<QStringList> selfTest = CommandLine::selfTestArguments(arguments)) {
        // Headless: no window system is touched. The application object gives the picture
        // plugins and the program's own folder.
        QCoreApplication app(argc, argv);
        return runSelfTest(*selfTest);
    }

    const LaunchParameters parameters = parseLaunchArguments(arguments);

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vellacor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELLACOR_VERSION));
    AppDelegate::applyApplicationLook(app);

    QtDialogs dialogs;
    AppDelegate delegate(dialogs);
    delegate.setStartupParameters(Internal::startupParameters(parameters));
    delegate.installMainMenu();
    QObject::connect(&delegate, &AppDelegate::quitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // The editor comes up once the event loop runs, so files handed over by the platform at
    // launch arrive first.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return app.exec();
}
