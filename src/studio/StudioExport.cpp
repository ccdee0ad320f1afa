// Preparing an export of the design and reporting its outcome.

#include "studio/StudioDesign.h"

#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "platform/OperationError.h"
#include "store/ProjectFile.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFileInfo>

namespace Internal {

// One key serves both sides: it finds the library path in the design's slot table and files the
// picture in the export request.
const QString libraryKey = QStringLiteral("library");

// The base picture of an export without photo; null only when it cannot be allocated.
QImage blankBase()
{
    // The pixels of a new QImage are uninitialised, so the fill below is what makes the base
    // black.
    QImage image(StudioDesign::blankBaseWidth, StudioDesign::blankBaseHeight, QImage::Format_RGB32);
    if (!image.isNull()) {
        image.fill(Qt::black);
    }
    return image;
}

// The skin directory that an export of a design with this name writes into.
QString skinDirOf(const QString &exportRoot, const QString &skinName)
{
    // cleanPath() makes equal directories equal as text: root "/Skins/" and name "Neon" join to
    // "/Skins//Neon" and come out as "/Skins/Neon".
    return QDir::cleanPath(exportRoot + QLatin1Char('/') + Exporter::safeSkinName(skinName));
}

// Two spellings of one directory. The Mac's file systems ignore case and compose accents, so
// names that differ only there are one folder.
bool sameDirectory(const QString &a, const QString &b)
{
    // Works on the text alone, so neither directory has to exist. An "é" stored as one character
    // and one stored as "e" plus an accent match after normalisation.
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
}

} // namespace Internal

// True when the top bar or the library has a picture path that still exists on disk. Other
// partitions do not count, and a path whose file has gone is treated as no picture. checkExport()
// uses this to decide whether a design without regions would still show something.
bool StudioDesign::hasNativeBackground() const
{
    for (const QString &key : {QStringLiteral("topbar"), Internal::libraryKey}) {
        const QString path = m_slotImagePaths.value(key);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            return true;
        }
    }
    return false;
}

Precheck StudioDesign::checkExport()
{
    Precheck check;
    // Without a photo the export needs the blank base, so its allocation is tried here and the
    // result thrown away; prepareExport() makes its own. This stop comes before the skin name is
    // touched.
    if (m_photoImage.isNull() && Internal::blankBase().isNull()) {
        check.stop = StudioTexts::missingBase();
        return check;
    }
    // The cleaned name is written back into the design, and the flag is set even when the text was
    // already clean.
    m_skinName = cleanedSkinName();
    check.skinNameChanged = true;

    const bool native = hasNativeBackground();
    if (m_regions.isEmpty()) {
        // With no regions and no native background, an opacity of 0.01 stops the export, while
        // 0.02 or 0.35 only asks whether to export the background alone. With a native background
        // neither happens.
        if (m_bgOpacity < 0.02 && !native) {
            check.stop = StudioTexts::nothingToShow();
        } else if (!native) {
            check.question = Question{StudioTexts::backgroundOnlyTitle(),
                                      StudioTexts::backgroundOnlyText(m_bgOpacity),
                                      {StudioTexts::continueExport(), StudioTexts::cancel()}};
        }
    } else if (m_regions.size() > Exporter::engineMaxRegions) {
        // Too many regions is a question, not a stop, and a count equal to the engine's maximum
        // passes without one. The regions are not cut down here, and prepareExport() hands on the
        // full list.
        check.question = Question{StudioTexts::tooManyRegionsTitle(),
                                  StudioTexts::tooManyRegionsText(m_regions.size()),
                                  {StudioTexts::tooManyRegionsContinue(), StudioTexts::cancel()}};
    }
    return check;
}

// Finds the other custom slots whose skin would land in the directory this design exports to. Each
// slot's directory comes from its saved project, or from its own skin directory when the project
// cannot be read; a slot with neither is left out.
QList<int> StudioDesign::slotsSharingSkinDir() const
{
    const QString target = Internal::skinDirOf(m_exportRoot, cleanedSkinName());
    const std::optional<int> current = SkinSlots::parse(m_currentSlotID);
    QList<int> sharing;
    for (const int n : SkinSlots::customSlotIndices()) {
        // When the current slot ID does not parse to a number, the optional is empty and equals no
        // n, so every custom slot is compared.
        if (n == current) {
            continue;
        }
        QString theirs;
        try {
            const ProjectFile project = ProjectFile::read(SkinSlots::projectPath(n));
            // A project that names no export directory, or an empty one, is taken to use this
            // design's export root.
            const QString root = project.exportDir && !project.exportDir->isEmpty()
                                     ? *project.exportDir
                                     : m_exportRoot;
            theirs = Internal::skinDirOf(root, project.skinName);
        } catch (const OperationError &) {
            // Such a slot is loaded from its own skin directory.
            if (QFileInfo(SkinSlots::customDir(n)).isDir()) {
                theirs = SkinSlots::customDir(n);
            }
        }
        if (!theirs.isEmpty() && Internal::sameDirectory(theirs, target)) {
            sharing.append(n);
        }
    }
    return sharing;
}

std::optional<Question> StudioDesign::sharedSkinDirQuestion() const
{
    const QList<int> sharing = slotsSharingSkinDir();
    if (sharing.isEmpty()) {
        return std::nullopt;
    }
    QStringList names;
    for (const int n : sharing) {
        names.append(SkinSlots::displayName(SkinSlots::slotID(n)));
    }
    // The path shown is built in the same way as the one the slots were compared with, so the
    // question names the directory that is really shared.
    return Question{
        StudioTexts::sharedSkinDirTitle(),
        StudioTexts::sharedSkinDirText(names, Internal::skinDirOf(m_exportRoot, cleanedSkinName())),
        {StudioTexts::exportAnyway(), StudioTexts::cancel()},
        1};
}

// Collects all the exporter needs into one job without changing the design. Trouble with icons or
// the library picture does not end the preparation; it is noted in the job, and finishExport()
// reports it.
ExportJob StudioDesign::prepareExport() const
{
    ExportJob job;
    ExportRequest &request = job.request;
    request.image = m_photoImage.isNull() ? Internal::blankBase() : m_photoImage;
    // The photo and the still library picture reach the export decoded; their files must stay.
    if (m_photoPath && !m_photoPath->isEmpty()) {
        request.protectedPaths.append(*m_photoPath);
    }
    request.transform = m_photoTransform;
    request.regions = m_regions;
    request.backgroundOpacity = m_bgOpacity;
    request.fontColor = m_fontColor;

    job.skippedIcons = resolvedIcons().skipped;

    const QString library = m_slotImagePaths.value(Internal::libraryKey);
    if (!library.isEmpty()) {
        const QFileInfo info(library);
        // A folder or a moving picture is handed over by path and not decoded here, so only its
        // readability is checked. Anything else is decoded now as a still picture; if that fails,
        // the export goes on without it and a note says so.
        if (info.isDir() || isMovingPicture(library)) {
            if (info.isReadable()) {
                request.slotMediaPaths.insert(Internal::libraryKey, library);
            } else {
                job.notes.append(StudioTexts::movingLibraryUnreadable(library));
            }
        } else if (const QImage still = Exporter::loadCGImage(library); !still.isNull()) {
            request.slotImages.insert(Internal::libraryKey, still);
            request.protectedPaths.append(library);
        } else {
            job.notes.append(StudioTexts::stillLibraryUnreadable());
        }
    }

    request.slotOpacity = m_slotOpacities;
    request.slotMid = m_slotMid;
    request.slotLibrary = m_slotLibrary;
    request.libraryScale = m_libraryTransform.scale;
    request.libraryOffsetX = m_libraryTransform.offsetX;
    request.libraryOffsetY = m_libraryTransform.offsetY;
    request.skinName = cleanedSkinName();
    request.exportRoot = m_exportRoot;
    // The slot is fixed in the job, so finishExport() can tell whether the user has moved to
    // another slot since.
    job.slotID = m_currentSlotID;
    return job;
}

StudioResult StudioDesign::finishExport(const ExportJob &job, const ExportResult &result)
{
    // The report lists the exporter's warnings first, then the skipped icons, then the notes from
    // the preparation.
    QStringList notes = result.warnings;
    for (const QString &name : job.skippedIcons) {
        notes.append(QStringLiteral("跳过 ") + name);
    }
    notes.append(job.notes);
    QString report =
        StudioTexts::exportReport(result.dir, result.regionCount, result.canvasPixels.width(),
                                  result.canvasPixels.height(), result.iconCount, notes);

    // Name and slot come from the job, not from the design, which may have been edited since the
    // export was prepared.
    SkinSlots::setDefaultSkinName(job.request.skinName);
    SkinSlots::setActiveSlotID(job.slotID);
    // The exported skin is the default again: its slot's card is the active one.
    if (job.slotID == m_currentSlotID) {
        m_seratoUntouched = false;
    }
    saveCurrentSlot(true);

    // The default name is read back from the store, so the report shows what is kept there; the
    // job's name stands in only when nothing is stored.
    report +=
        StudioTexts::defaultSkinLine(SkinSlots::defaultSkinName().value_or(job.request.skinName));
    return StudioResult::withStatus(report);
}
