#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>

// Short clips made with the ffmpeg command, once per name, in a temporary folder.
class FfmpegClips
{
public:
    // The clip made by `ffmpeg <args> <name>` in the clip folder; empty (and a test failure)
    // when the command fails.
    QString get(const QString &name, const QStringList &args);

    // A copy of `source` tagged as turned by 90 degrees (display-matrix side data, no re-encode).
    QString rotated(const QString &name, const QString &source);

    QString dir() const { return m_dir.path(); }

    // Runs the ffmpeg command with the given arguments after "-v error -y"; false (and a test
    // failure) when it fails.
    static bool run(const QStringList &args);

    // The first frame of `video` as the ffmpeg command decodes it with the filter graph `filters`
    // (RGB, 8 bits a channel); null (and a test failure) when that fails.
    QImage reference(const QString &video, const QString &filters);

private:
    QTemporaryDir m_dir;
    std::map<QString, QString> m_paths;
    int m_references = 0;
};

// "-f lavfi -i graph", then `more`, then the codec options (MPEG-4 part 2 at high quality unless
// `codec` names others).
QStringList lavfi(const QString &graph, const QStringList &more = {},
                  const QStringList &codec = {});
