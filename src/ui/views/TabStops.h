#pragma once

#include <Qt>

// The focus policies that decide what Tab reaches. Text fields, the region table and the canvas
// take the full StrongFocus and are always reached. Every other control (buttons, check boxes,
// sliders, pop-ups, cards) takes one of the policies below, without StrongFocus's "strong" bit:
// Qt's tab walk then reaches them only while QStyleHints::tabFocusBehavior() is
// Qt::TabFocusAllControls, which on macOS follows the system's keyboard navigation setting and is
// always so elsewhere.
namespace TabStops {

// Reached by Tab; a click leaves the focus where it was.
inline constexpr Qt::FocusPolicy control = Qt::TabFocus;
// Reached by Tab, and focused by a click too.
inline constexpr Qt::FocusPolicy clickableControl = Qt::FocusPolicy(Qt::TabFocus | Qt::ClickFocus);

} // namespace TabStops
