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
};
