/*
 * Makes video clips and reference pictures for tests by running the ffmpeg command. get and
 * rotated end in run, which reports a failure to the running test and returns false; the callers
 * turn that into an empty path or a null image. Finished clips are remembered by name, so later
 * requests cost no further run.
 */
#include "FfmpegClips.h"

#include <QProcess>

#include <gtest/gtest.h>

QString FfmpegClips::get(const QString &name, const QStringList &args)
{
    // The name alone is the key: a second call with other arguments gets the first clip back.
    const auto known = m_paths.find(name);
    if (known != m_paths.end()) {
        return known->second;
    }
    const QString path = m_dir.filePath(name);
    if (!run(args + QStringList{path})) {
        return QString();
    }
    // Recorded after success, so a failed clip is tried again at the next request.
    m_paths[name] = path;
    return path;
}

QString FfmpegClips::rotated(const QString &name, const QString &source)
{
    return get(name, {QStringLiteral("-i"), source, QStringLiteral("-c"), QStringLiteral("copy"),
                      QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")});
}

bool FfmpegClips::run(const QStringList &args)
{
    // With -y an existing output file is overwritten; otherwise ffmpeg would ask or give up.
    const QStringList all =
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), all);
    // False after 120 seconds, or when ffmpeg cannot be started. The exit code means something
    // only after a normal exit, so the status is checked before it.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg " << all.join(QLatin1Char(' ')).toStdString() << ": "
                      << ffmpeg.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

QImage FfmpegClips::reference(const QString &video, const QString &filters)
{
    // A new number for each call keeps earlier reference pictures from being overwritten.
    const QString path = m_dir.filePath(QStringLiteral("reference%1.png").arg(++m_references));
    if (!run({QStringLiteral("-i"), video, QStringLiteral("-vf"),
              filters + QStringLiteral(",format=rgb24"), QStringLiteral("-frames:v"),
              QStringLiteral("1"), path})) {
        return QImage();
    }
    const QImage image(path);
    EXPECT_FALSE(image.isNull()) << path.toStdString();
    return image;
}

QStringList lavfi(const QString &graph, const QStringList &more, const QStringList &codec)
{
    const QStringList encoder = codec.isEmpty()
                                    ? QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                                  QStringLiteral("-q:v"), QStringLiteral("2")}
                                    : codec;
    return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), graph} +
           more + encoder;
}
