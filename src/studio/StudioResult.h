#pragma once

#include "platform/Alert.h"

#include <QString>
#include <QStringList>

#include <optional>

// How much of the window has to be brought up to date after an operation.
enum class Refresh {
    // Nothing changed that the window shows.
    None,
    // The full refresh (syncUI): controls, region table, canvas, labels, preview, status bar.
    Full,
    // Only the library-picture transform: the canvas's three library fields, the three sliders
    // and fields (syncPhotoTransformUI) and the preview.
    LibraryTransform,
    // A canvas drag: the region table selects the selected row, the preview is refreshed.
    RegionDrag,
};

// A warning-style question. The operation goes on only when the first button is pressed; the
// last button is the cancel answer (Escape presses it).
struct Question
{
    QString title;
    QString text;
    QStringList buttons;
    // The button that Return presses. A question whose first button destroys or overwrites the
    // user's files makes the cancel answer the default.
    int defaultButton = 0;

    bool operator==(const Question &) const = default;
};

// What an operation on the design asks the window to do, in this order: show the alert (when
// there is one), run the refresh, rewrite the fields that changed, then show the status text
// (when there is one; nothing leaves the status line as it is).
struct StudioResult
{
    Refresh refresh = Refresh::None;
    std::optional<QString> status;
    std::optional<Alert> alert;
    // The skin-name field must show StudioDesign::skinName() again.
    bool skinNameChanged = false;
    // The export-folder label must show StudioDesign::exportRoot() again.
    bool exportRootChanged = false;
    // The slot list changed: the skin cards must be rebuilt.
    bool slotListChanged = false;

    static StudioResult refreshing(Refresh refresh, std::optional<QString> status = std::nullopt)
    {
        StudioResult result;
        result.refresh = refresh;
        result.status = std::move(status);
        return result;
    }
    static StudioResult withStatus(QString status)
    {
        return refreshing(Refresh::None, std::move(status));
    }
    static StudioResult withAlert(Alert alert)
    {
        StudioResult result;
        result.alert = std::move(alert);
        return result;
    }

    // Adds a later result to this one: the wider refresh, the later status and alert (an
    // earlier alert is kept when the later one has none), either field flag.
    void merge(const StudioResult &later);
};
