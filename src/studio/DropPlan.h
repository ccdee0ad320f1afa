#pragma once

#include "platform/Alert.h"

#include <QString>
#include <QStringList>

#include <optional>

// Where dropped files land, as the canvas's own hit test finds it under the pointer.
struct DropSpot
{
    // Over the design canvas; false elsewhere in the main window.
    bool onCanvas = false;
    // The topmost region under the pointer, -1 for none.
    int region = -1;
    // Inside the track-library band of the canvas.
    bool inLibraryBand = false;

    // Elsewhere in the main window, off the canvas.
    static DropSpot window() { return {}; }
    static DropSpot canvas(int region = -1, bool inLibraryBand = false)
    {
        return {true, region, inLibraryBand};
    }

    bool operator==(const DropSpot &) const = default;
};

// What dropping files does: the operation and its file, or the alert refusing them. While the
// files are dragged over the window, the same decision says what to highlight.
struct DropDecision
{
    enum class Action {
        // Nothing to do with these files here: the drag is not taken.
        Ignore,
        // The files cannot be used: the drop shows `alert` and changes nothing.
        Refuse,
        // The library partition's picture (a video, a GIF, a folder of frames or a still).
        SetLibraryBackground,
        // Region `region`'s own picture.
        SetRegionPicture,
        // The whole-window photo.
        LoadPhoto,
        // Opens the project file as "打开工程" does.
        OpenProject,
        // Imports the skin pack as "导入皮肤包…" does.
        ImportPack,
    };
    // What the drag highlights.
    enum class Target { None, Region, LibraryBand, Canvas, Window };

    Action action = Action::Ignore;
    QString path;
    // The region for SetRegionPicture, -1 otherwise.
    int region = -1;
    // Set for Refuse only.
    std::optional<Alert> alert;

    static DropDecision ignore() { return {}; }
    static DropDecision refuse(const Alert &alert) { return {Action::Refuse, {}, -1, alert}; }
    static DropDecision take(Action action, const QString &path, int region = -1)
    {
        return {action, path, region, std::nullopt};
    }

    // The drag is taken (the drop will be delivered): anything but Ignore.
    bool takesDrop() const { return action != Action::Ignore; }
    // What the action changes: the region, the library band, the whole canvas (the photo) or
    // the window (a project or a skin pack); nothing for a refusal.
    Target target() const;

    bool operator==(const DropDecision &) const = default;
};

// Deciding what dropped local files do, by the types the matching choosers accept: a video, a
// GIF or a folder of frames (when the library chooser takes folders) anywhere on the canvas
// becomes the library background; a still on a region that region's own picture (locked regions
// too); a still elsewhere on the canvas the whole-window photo, or with Shift held over the
// library band the library background; a project file anywhere in the window is opened, a skin
// pack anywhere in the window is imported.
namespace DropPlan {

// One file. A file that no longer exists, a type the chooser of that place does not accept and
// a folder the library chooser does not take are refused with the chooser's alert; off the
// canvas anything but a project file or a skin pack is ignored.
DropDecision decide(const QString &path, const DropSpot &spot, bool shift);

// Several files: the first one that can be used decides; when none can, the first refusal;
// when every file is ignored (or there is none), the drop is ignored.
DropDecision decide(const QStringList &paths, const DropSpot &spot, bool shift);

} // namespace DropPlan
