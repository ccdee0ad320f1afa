#include "EditorHandOff.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace EditorHandOff {

int replaceProcessWithEditor(const QString &dir, char **argv)
{
    const QString program = QDir(dir).filePath(QStringLiteral("vellacor-editor"));
    ::execv(QFile::encodeName(program).constData(), argv);
    const QString error = QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray line =
        (QStringLiteral("无法启动编辑器：") + QDir::toNativeSeparators(program) +
         QStringLiteral("（") + error + QStringLiteral("）\n"))
            .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace EditorHandOff
