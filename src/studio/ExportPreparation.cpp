/*
 * Takes a design through an export in stages: checkExport and sharedSkinDirQuestion find what
 * should stop it or be asked, prepareExport copies the design into an ExportJob, and finishExport
 * records the finished job and builds its report. ExportFlow calls them in that order, with the
 * export itself running between the last two. Only checkExport changes the DesignState, by
 * cleaning its skin name; finishExport changes the slots and the stored preferences. Problems with
 * icons or the library picture do not stop an export but travel in the job as notes for the
 * report.
 */
#include "studio/ExportPreparation.h"

#include "studio/StudioTexts.h"

#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "platform/OperationError.h"
#include "store/ProjectFile.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Both the key under which the design keeps its library picture and the one under which the
// request receives it.
const QString libraryKey = QStringLiteral("library");

// The base picture of an export without photo; null only when it cannot be allocated.
QImage blankBase()
{
    QImage image(ExportPreparation::blankBaseWidth, ExportPreparation::blankBaseHeight,
                 QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it must be filled before use.
    if (!image.isNull()) {
        image.fill(Qt::black);
    }
    return image;
}

// The skin directory that an export of a design with this name writes into.
QString skinDirOf(const QString &exportRoot, const QString &skinName)
{
    // cleanPath drops doubled and trailing slashes, so a root of "/a/b/" and one of "/a/b" give
    // the same directory for a name.
    return QDir::cleanPath(exportRoot + QLatin1Char('/') + Exporter::safeSkinName(skinName));
}

// Two spellings of one directory. The Mac's file systems ignore case and compose accents, so
// names that differ only there are one folder.
bool sameDirectory(const QString &a, const QString &b)
{
    // Compares text only: neither directory has to exist, and links are not followed.
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
}

} // namespace

namespace ExportPreparation {

Precheck checkExport(DesignState &state)
{
    Precheck check;
    // The blank base is made here just to learn whether it can be allocated; prepareExport makes
    // its own.
    if (state.backdrop.photoImage().isNull() && blankBase().isNull()) {
        check.stop = StudioTexts::missingBase();
        return check;
    }
    // Cleaned in the state itself, so the name field, the shared-directory check and the export
    // all use one spelling. This happens even if a check below then stops the export.
    state.skinName = Exporter::safeSkinName(state.skinName);
    check.skinNameChanged = true;

    const bool native = state.backdrop.hasNativeBackground();
    if (state.regions.list().isEmpty()) {
        // Without regions, only the background can show. An opacity of 0.01 without a native
        // background stops the export, 0.5 leads to the question, and a native background passes
        // without either.
        if (state.backdrop.backgroundOpacity() < 0.02 && !native) {
            check.stop = StudioTexts::nothingToShow();
        } else if (!native) {
            // The continuing answer comes first in each question's list, because
            // ExportFlow::prepare goes on only when the answer's index is 0.
            check.question =
                Question{StudioTexts::backgroundOnlyTitle(),
                         StudioTexts::backgroundOnlyText(state.backdrop.backgroundOpacity()),
                         {StudioTexts::continueExport(), StudioTexts::cancel()}};
        }
    } else if (state.regions.list().size() > Exporter::engineMaxRegions) {
        check.question = Question{StudioTexts::tooManyRegionsTitle(),
                                  StudioTexts::tooManyRegionsText(state.regions.list().size()),
                                  {StudioTexts::tooManyRegionsContinue(), StudioTexts::cancel()}};
    }
    return check;
}

QList<int> slotsSharingSkinDir(const DesignState &state, const DesignSlots &side)
{
    const QString target = skinDirOf(side.exportRoot(), Exporter::safeSkinName(state.skinName));
    const std::optional<int> current = SkinSlots::parse(side.currentSlotID());
    QList<int> sharing;
    for (const int n : SkinSlots::customSlotIndices()) {
        // The current slot may overwrite its own directory. If current is empty, the comparison is
        // false for each n and no slot is left out.
        if (n == current) {
            continue;
        }
        QString theirs;
        try {
            const ProjectFile project = ProjectFile::read(SkinSlots::projectPath(n));
            // A project that names no export directory, or an empty one, is taken to export under
            // the root in use now.
            const QString root = project.exportDir && !project.exportDir->isEmpty()
                                     ? *project.exportDir
                                     : side.exportRoot();
            theirs = skinDirOf(root, project.skinName);
        } catch (const OperationError &) {
            // Such a slot is loaded from its own skin directory.
            if (QFileInfo(SkinSlots::customDir(n)).isDir()) {
                theirs = SkinSlots::customDir(n);
            }
        }
        // An empty path means that the slot has neither a readable project nor a skin directory,
        // so there is nothing to overwrite.
        if (!theirs.isEmpty() && sameDirectory(theirs, target)) {
            sharing.append(n);
        }
    }
    return sharing;
}

std::optional<Question> sharedSkinDirQuestion(const DesignState &state, const DesignSlots &side)
{
    const QList<int> sharing = slotsSharingSkinDir(state, side);
    if (sharing.isEmpty()) {
        return std::nullopt;
    }
    QStringList names;
    for (const int n : sharing) {
        names.append(SkinSlots::displayName(SkinSlots::slotID(n)));
    }
    return Question{
        StudioTexts::sharedSkinDirTitle(),
        StudioTexts::sharedSkinDirText(
            names, skinDirOf(side.exportRoot(), Exporter::safeSkinName(state.skinName))),
        {StudioTexts::exportAnyway(), StudioTexts::cancel()},
        1};
}

// Reads the design without changing it and returns values, so the editor can go on while the
// worker uses the job. Unlike checkExport, it cannot refuse: what cannot be used is left out and
// noted.
ExportJob prepareExport(const DesignState &state, const DesignSlots &side)
{
    ExportJob job;
    ExportRequest &request = job.request;
    request.image =
        state.backdrop.photoImage().isNull() ? blankBase() : state.backdrop.photoImage();
    // The photo and the still library picture reach the export decoded; their files must stay.
    if (state.backdrop.photoPath() && !state.backdrop.photoPath()->isEmpty()) {
        request.protectedPaths.append(*state.backdrop.photoPath());
    }
    request.transform = state.backdrop.photoTransform();
    request.regions = state.regions.list();
    request.backgroundOpacity = state.backdrop.backgroundOpacity();
    request.fontColor = state.backdrop.fontColor();

    // Only the skipped names are kept, for the report; the resolved icons do not enter the
    // request.
    job.skippedIcons = side.resolvedIcons(state).skipped;

    // A missing key gives an empty path, so a design without a library picture passes over the
    // whole block without a note.
    const QString library = state.backdrop.slotImagePaths().value(libraryKey);
    if (!library.isEmpty()) {
        const QFileInfo info(library);
        // Folders of frames and moving pictures are handed over by path, because they are more
        // than one image; a still is decoded here and handed over as pixels. An unreadable one of
        // either kind leaves the request without library media and adds a note.
        if (info.isDir() || DesignBackdrop::isMovingPicture(library)) {
            if (info.isReadable()) {
                request.slotMediaPaths.insert(libraryKey, library);
            } else {
                job.notes.append(StudioTexts::movingLibraryUnreadable(library));
            }
        } else if (const QImage still = Exporter::loadCGImage(library); !still.isNull()) {
            request.slotImages.insert(libraryKey, still);
            request.protectedPaths.append(library);
        } else {
            job.notes.append(StudioTexts::stillLibraryUnreadable());
        }
    }

    request.slotOpacity = state.backdrop.slotOpacities();
    request.slotMid = state.backdrop.slotMid();
    request.slotLibrary = state.backdrop.slotLibrary();
    request.libraryScale = state.backdrop.libraryTransform().scale;
    request.libraryOffsetX = state.backdrop.libraryTransform().offsetX;
    request.libraryOffsetY = state.backdrop.libraryTransform().offsetY;
    // Cleaned once more because this function does not depend on checkExport having run on the
    // state.
    request.skinName = Exporter::safeSkinName(state.skinName);
    request.exportRoot = side.exportRoot();
    // Remembered now, so that finishExport marks the slot the export was started from as active.
    job.slotID = side.currentSlotID();
    return job;
}

StudioResult finishExport(const ExportJob &job, const ExportResult &result,
                          const DesignState &state, DesignSlots &side)
{
    // The report lists the exporter's own warnings first, then the skipped icons, then the notes
    // from preparation.
    QStringList notes = result.warnings;
    for (const QString &name : job.skippedIcons) {
        notes.append(QStringLiteral("跳过 ") + name);
    }
    notes.append(job.notes);
    QString report =
        StudioTexts::exportReport(result.dir, result.regionCount, result.canvasPixels.width(),
                                  result.canvasPixels.height(), result.iconCount, notes);

    SkinSlots::setDefaultSkinName(job.request.skinName);
    SkinSlots::setActiveSlotID(job.slotID);
    // The exported skin is the default again: its slot's card is the active one.
    side.exported(job.slotID);
    // Saved silently, as true asks, since the report returned below is what the user should see.
    side.saveCurrentSlot(state, true);

    // The name is read back from the preferences, so the line shows what was stored; the job's
    // name stands in if there is none.
    report +=
        StudioTexts::defaultSkinLine(SkinSlots::defaultSkinName().value_or(job.request.skinName));
    return StudioResult::withStatus(report);
}

} // namespace ExportPreparation
