#include "app/CommandLine.h"
#include "app/SelfTest.h"
#include "model/RegionPalette.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
    Q_UNUSED(parameters);
    std::fputs("vellacor: the editor is not part of this build; run with --selftest\n", stderr);
    return 1;
}
