#include "app/CommandLine.h"
#include "app/EditorHandOff.h"
#include "app/SelfTest.h"
#include "model/RegionPalette.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// The self-test's standard error carries its own lines only; what Qt and the picture plugins
// would say about a damaged file is dropped.
void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

// The program: the self-test runs here, headless; everything else is the editor's, which takes
// over the process with the same arguments.
int main(int argc, char **argv)
{
    if (const std::optional<QStringList> selfTest =
            CommandLine::selfTestArguments(CommandLine::arguments(argc, argv))) {
        // The palette is filled first, as the editor does, so both see the same colours.
        regionPalette();
        // Headless: no window system is touched and no instance lock taken. The application
        // object gives the picture plugins and the program's own folder.
        qInstallMessageHandler(dropMessage);
        QCoreApplication app(argc, argv);
        const int status = runSelfTest(*selfTest);
        // Everything is written and waited for by now. The process ends without tearing down
        // the picture caches and the pool's threads one by one: the system frees them at once,
        // and with all cores that teardown took a sixteenth of the run.
        std::fflush(nullptr);
        std::_Exit(status);
    }

    // The application object only finds the program's folder: it is given the program's name
    // alone, so the editor receives the arguments exactly as they came.
    int ownCount = 1;
    char *own[] = {argv[0], nullptr};
    const QCoreApplication app(ownCount, own);
    return EditorHandOff::replaceProcessWithEditor(QCoreApplication::applicationDirPath(), argv);
}
