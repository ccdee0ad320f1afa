/*
 * Swaps the running process image for the editor with execv, so what follows that call runs only
 * after a failure, prints the system's reason and yields exit status 1.
 */
#include "EditorHandOff.h"

#include "app/CommandLine.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace EditorHandOff {

int replaceProcessWithEditor(const QString &dir, char **argv)
{
    const QString program = QDir(dir).filePath(QStringLiteral("vellacor-editor"));
    ::execv(QFile::encodeName(program).constData(), argv);
    // Read first, as later calls may overwrite errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    CommandLine::printErrorLine(QStringLiteral("无法启动编辑器：") +
                                QDir::toNativeSeparators(program) + QStringLiteral("（") + reason +
                                QStringLiteral("）"));
    return 1;
}

} // namespace EditorHandOff
