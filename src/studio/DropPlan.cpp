/*
 * Turns dropped paths into one DropDecision, testing each path against the file types of the
 * panels in Pickers, so a drop and its chooser accept the same types. The list overload asks the
 * single-path overload for one path after another. That one tries project and skin pack first,
 * then leaves if the spot is off the canvas, and only then looks at folders, moving pictures,
 * Shift, region and photo; the first match wins. Nothing is opened or changed here.
 */
#include "studio/DropPlan.h"

#include "studio/DesignBackdrop.h"
#include "studio/Pickers.h"
#include "studio/StudioTexts.h"

#include "platform/OperationError.h"
#include "store/LibraryPreview.h"
#include "store/ProjectFile.h"
#include "store/SkinPackError.h"

#include <QFileInfo>

namespace {

using Action = DropDecision::Action;

// Only the part after the last dot counts, in lower case: "A.PNG" is looked up as "png". The
// panel's types must therefore be lower case and without a dot.
bool accepts(const OpenPanel &panel, const QFileInfo &info)
{
    return panel.allowFiles && panel.types.contains(info.suffix().toLower());
}

// The alert "打开工程" gives for a file that cannot be read.
Alert projectUnreadable(const QString &path)
{
    // The read is made for its error text. Should it succeed after all, because the file has
    // appeared meanwhile, the alert falls back to the file name.
    try {
        ProjectFile::read(path);
    } catch (const OperationError &error) {
        return StudioTexts::projectOpenFailed(error.message());
    }
    return StudioTexts::projectOpenFailed(QFileInfo(path).fileName());
}

DropDecision refusedPicture(const QFileInfo &info)
{
    return DropDecision::refuse(StudioTexts::unreadablePicture(info.fileName()));
}

// A file that exists for the action, else the alert of the chooser behind it.
DropDecision existing(const QFileInfo &info, Action action, int region = -1)
{
    if (!info.exists()) {
        return refusedPicture(info);
    }
    return DropDecision::take(action, info.filePath(), region);
}

DropDecision folder(const QFileInfo &info)
{
    if (!LibraryPreview::isFramesFolder(info.filePath())) {
        return refusedPicture(info);
    }
    return DropDecision::take(Action::SetLibraryBackground, info.filePath());
}

} // namespace

DropDecision::Target DropDecision::target() const
{
    // Ignore and Refuse both highlight nothing, though a refused drag is still taken so that its
    // alert can be shown on the drop.
    switch (action) {
    case Action::SetLibraryBackground:
        return Target::LibraryBand;
    case Action::SetRegionPicture:
        return Target::Region;
    case Action::LoadPhoto:
        return Target::Canvas;
    case Action::OpenProject:
    case Action::ImportPack:
        return Target::Window;
    case Action::Ignore:
    case Action::Refuse:
        break;
    }
    return Target::None;
}

namespace DropPlan {

DropDecision decide(const QString &path, const DropSpot &spot, bool shift)
{
    if (path.isEmpty()) {
        return DropDecision::ignore();
    }
    const QFileInfo info(path);
    // A folder named like a project is not taken for one; it goes on to the folder test below.
    if (!info.isDir() && accepts(Pickers::openProject(), info)) {
        if (!info.isFile()) {
            return DropDecision::refuse(projectUnreadable(path));
        }
        return DropDecision::take(Action::OpenProject, info.filePath());
    }
    if (!info.isDir() && accepts(Pickers::importSkinPack(), info)) {
        if (!info.isFile()) {
            return DropDecision::refuse(
                {SkinPackError::alertTitle,
                 QStringLiteral("文件不是有效的皮肤包：") + info.fileName()});
        }
        return DropDecision::take(Action::ImportPack, info.filePath());
    }
    if (!spot.onCanvas) {
        return DropDecision::ignore();
    }
    if (info.isDir()) {
        return folder(info);
    }
    // Tested before the region, so a video dropped on a region still becomes the library
    // background.
    if (DesignBackdrop::isMovingPicture(path)) {
        return existing(info, Action::SetLibraryBackground);
    }
    if (shift && spot.inLibraryBand) {
        if (!accepts(Pickers::slotImage(), info)) {
            return refusedPicture(info);
        }
        return existing(info, Action::SetLibraryBackground);
    }
    if (spot.region >= 0) {
        if (!accepts(Pickers::regionImage(), info)) {
            return refusedPicture(info);
        }
        return existing(info, Action::SetRegionPicture, spot.region);
    }
    if (!accepts(Pickers::photo(), info)) {
        return refusedPicture(info);
    }
    return existing(info, Action::LoadPhoto);
}

DropDecision decide(const QStringList &paths, const DropSpot &spot, bool shift)
{
    std::optional<DropDecision> refusal;
    for (const QString &path : paths) {
        DropDecision decision = decide(path, spot, shift);
        if (decision.action == Action::Refuse) {
            // Keeps the first refusal only, and goes on looking: a missing picture followed by a
            // good one yields the good one without an alert.
            if (!refusal) {
                refusal = std::move(decision);
            }
        } else if (decision.takesDrop()) {
            return decision;
        }
    }
    return refusal.value_or(DropDecision::ignore());
}

} // namespace DropPlan
