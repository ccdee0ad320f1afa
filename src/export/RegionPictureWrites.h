#pragma once

#include "model/SkinRegion.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace Exporter {

// The region pictures of an export, encoded in parallel on the shared pool from construction on
// and written to their files once allowed. The directory's marker is written meanwhile, so the
// encoding does not wait for the disk, and no picture file changes before the marker is there; a
// picture encoded before that waits in memory, not on a thread of the pool.
// Of the regions that write the same file only the last in order runs, and none writes
// background.png, which is always the canvas: sequentially that one would overwrite the others,
// and two encoders may not write one file at once. The largest pictures start first so that a
// long encode does not begin last on a machine with few cores.
class RegionPictureWrites
{
public:
    RegionPictureWrites(const QList<SkinRegion> &regions, const QImage &canvas, const QString &dir);
    // Waits for every encoding and write; without allowWrites no picture is written.
    ~RegionPictureWrites();
    RegionPictureWrites(const RegionPictureWrites &) = delete;
    RegionPictureWrites &operator=(const RegionPictureWrites &) = delete;

    // Lets the pictures be written: those encoded already on the pool, the others as they are.
    // Called once.
    void allowWrites();

    // After allowWrites: waits until every picture is written and throws the error of the first
    // failing region in design order, so the outcome is the same as writing them one after
    // another.
    void finish();

private:
    struct Job
    {
        int index = 0;
        QRect rect; // the region's rectangle in the canvas
    };
    // An encoded picture and the name of its file; no PNG when encoding failed.
    struct Encoded
    {
        int index = 0;
        QString name;
        std::optional<QByteArray> png;
    };
    using Outcome = std::pair<int, std::exception_ptr>;

    Outcome run(const Job &job);
    Outcome write(const Encoded &picture) const;

    QList<SkinRegion> m_regions;
    QImage m_canvas;
    QString m_dir;
    QMutex m_mutex;
    bool m_writing = false;
    std::vector<Encoded> m_waiting;
    QFuture<Outcome> m_outcomes;
    QFuture<Outcome> m_waitedOutcomes;
};

} // namespace Exporter
