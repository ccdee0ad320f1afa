#include "app/CommandLine.h"
#include "app/EditorHandOff.h"
#include "app/SelfTest.h"
#include "model/RegionPalette.h"

#include <QCoreApplication>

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
        return runSelfTest(*selfTest);
    }

    // The application object only finds the program's folder: it is given the program's name
    // alone, so the editor receives the arguments exactly as they came.
    int ownCount = 1;
    char *own[] = {argv[0], nullptr};
    const QCoreApplication app(ownCount, own);
    return EditorHandOff::replaceProcessWithEditor(QCoreApplication::applicationDirPath(), argv);
}
