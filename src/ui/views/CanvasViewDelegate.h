#pragma once

class CanvasView;

// What the editor canvas tells its owner. The canvas holds the delegate weakly: when the
// implementation is also a QObject, a destroyed delegate is simply no longer called.
class CanvasViewDelegate
{
public:
    virtual ~CanvasViewDelegate() = default;

    // A click selected a region other than the selected one; canvas->selectedIndex() is index.
    virtual void canvasDidSelect(CanvasView *canvas, int index) = 0;
    // A drag step moved or resized region index; canvas->regions()[index] holds the new geometry.
    virtual void canvasDidChangeRegion(CanvasView *canvas, int index) = 0;
    // zoom() or panOffset() changed through setZoom(), or fitToWindow() reset them.
    virtual void canvasDidChangeZoom(CanvasView *canvas) = 0;

    // The button was released after a move or resize of region index in which at least one step
    // changed its geometry: the drag is over. Called once per drag, never for a plain click.
    virtual void canvasDidFinishRegionDrag([[maybe_unused]] CanvasView *canvas,
                                           [[maybe_unused]] int index)
    {}
    // The arrow keys asked to move the selected region by this many canvas points (1, or 10 with
    // Shift). The canvas moves nothing itself: the owner clamps the move and refuses locked
    // regions.
    virtual void canvasNudge([[maybe_unused]] CanvasView *canvas, [[maybe_unused]] int dxPoints,
                             [[maybe_unused]] int dyPoints)
    {}
    // Delete or Backspace asked to delete the selected region.
    virtual void canvasDeleteRequested([[maybe_unused]] CanvasView *canvas) {}
    // Ctrl+D (⌘D on macOS) asked to duplicate the selected region.
    virtual void canvasDuplicateRequested([[maybe_unused]] CanvasView *canvas) {}
    // Tab (step 1) or Shift+Tab (step −1) asked for the next or the previous region in drawing
    // order as the selection, wrapping at the ends. The canvas selects nothing itself.
    virtual void canvasSelectNext([[maybe_unused]] CanvasView *canvas, [[maybe_unused]] int step) {}
    // Escape asked to select no region.
    virtual void canvasClearSelection([[maybe_unused]] CanvasView *canvas) {}
    // Return asked to edit the selected region in the inspector (focus to its first field).
    virtual void canvasEditSelected([[maybe_unused]] CanvasView *canvas) {}
};
