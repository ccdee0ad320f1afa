/*
 * Turns each region into an encoded PNG on pool threads and hands it either to its file or to a
 * waiting list, depending on a flag guarded by the mutex. Jobs pass through run, which encodes and
 * then calls write itself or parks the result; allowWrites raises the flag and sends the parked
 * pictures through write. Failures travel as values paired with the region index until finish
 * picks one, so it has to come after allowWrites.
 */
#include "RegionPictureWrites.h"

#include "export/ExportError.h"
#include "export/Exporter.h"
#include "export/PngWriter.h"
#include "export/Raster.h"
#include "export/RegionArtwork.h"
#include "export/SkinDirFormat.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace Exporter {

RegionPictureWrites::RegionPictureWrites(const QList<SkinRegion> &regions, const QImage &canvas,
                                         const QString &dir)
    : m_regions(regions)
    , m_canvas(canvas)
    , m_dir(dir)
{
    QSet<QString> targets = {SkinDirFormat::backgroundPng};
    std::vector<Job> jobs;
    jobs.reserve(size_t(regions.size()));
    // Walking backwards makes the last region with a given file name the one that is kept.
    for (int i = int(regions.size()) - 1; i >= 0; --i) {
        const SkinRegion &region = regions.at(i);
        if (targets.contains(SkinDirFormat::regionPictureName(region.key))) {
            continue; // a later job writes this file
        }
        targets.insert(SkinDirFormat::regionPictureName(region.key));
        jobs.push_back({i, RegionArtwork::pixelRect(region, canvas.width(), canvas.height())});
    }
    // Back in design order, so that the stable sort leaves regions of equal area in that order.
    std::reverse(jobs.begin(), jobs.end());
    const auto pixels = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    std::stable_sort(jobs.begin(), jobs.end(), [&pixels](const Job &a, const Job &b) {
        return pixels(a.rect) > pixels(b.rect);
    });
    // Started last, because the jobs use the regions, the canvas and the mutex through this from
    // the moment they are mapped.
    m_outcomes = QtConcurrent::mapped(&WorkerPool::shared(), std::move(jobs),
                                      [this](const Job &job) { return run(job); });
}

RegionPictureWrites::~RegionPictureWrites()
{
    // The tasks hold this, so no member may go away while one is still running.
    m_outcomes.waitForFinished();
    m_waitedOutcomes.waitForFinished();
}

void RegionPictureWrites::allowWrites()
{
    std::vector<Encoded> waiting;
    {
        // Raising the flag and taking the list under one lock means a picture is either in the
        // list taken here or sees the flag and is written by its own job, never both and never
        // neither.
        const QMutexLocker lock(&m_mutex);
        m_writing = true;
        waiting.swap(m_waiting);
    }
    m_waitedOutcomes =
        QtConcurrent::mapped(&WorkerPool::shared(), std::move(waiting),
                             [this](const Encoded &picture) { return write(picture); });
}

void RegionPictureWrites::finish()
{
    QList<Outcome> outcomes = m_outcomes.results();
    outcomes.append(m_waitedOutcomes.results());
    const Outcome *first = nullptr;
    for (const Outcome &outcome : std::as_const(outcomes)) {
        // Results come in job order, largest picture first, so the indexes must be compared: if
        // regions 5 and 2 fail, the error of 2 is thrown.
        if (outcome.second && (!first || outcome.first < first->first)) {
            first = &outcome;
        }
    }
    if (first) {
        std::rethrow_exception(first->second);
    }
}

RegionPictureWrites::Outcome RegionPictureWrites::write(const Encoded &picture) const
{
    // Caught here so that the error keeps its region index, which finish needs to choose among
    // several.
    try {
        writeEncodedPNG(picture.png, m_dir + QLatin1Char('/') + picture.name);
        return {picture.index, nullptr};
    } catch (...) {
        return {picture.index, std::current_exception()};
    }
}

RegionPictureWrites::Outcome RegionPictureWrites::run(const Job &job)
{
    try {
        const SkinRegion &region = m_regions.at(job.index);
        const QRect &r = job.rect;
        if (r.width() < 1 || r.height() < 1) {
            throw ExportError::cropFailed(region.key);
        }
        const QImage picture =
            region.imagePath
                ? RegionArtwork::imageLayer(region, QRectF(r), RegionArtwork::Decoding::Reduced)
                : m_canvas.copy(r);
        if (picture.isNull()) {
            throw ExportError::cropFailed(region.key);
        }
        QImage reduced = scaled(picture, maxSide);
        // A layer from imageLayer is already cut to its ellipse; only a cut-out of the canvas
        // still needs the mask.
        if (!region.imagePath && region.isCircle) {
            if (std::optional<QImage> masked = circularMasked(reduced)) {
                reduced = *masked;
            }
        }
        Encoded encoded{job.index, SkinDirFormat::regionPictureName(region.key),
                        encodePNG(reduced)};
        {
            // Held only for the check and the hand-over; encoding and writing happen outside it,
            // so the workers do not wait for each other.
            const QMutexLocker lock(&m_mutex);
            if (!m_writing) {
                m_waiting.push_back(std::move(encoded));
                return {job.index, nullptr};
            }
        }
        return write(encoded);
    } catch (...) {
        return {job.index, std::current_exception()};
    }
}

} // namespace Exporter
