#pragma once

#include <QColor>
#include <QList>

// The platform's standard system colours that the region palette is made of.
enum class SystemColor { Blue, Green, Orange, Purple, Teal, Pink, Yellow, Red, Indigo, Brown };

QColor systemColor(SystemColor which);

// The ten region colours, in palette order. Filled once on first use; the entry point touches it
// before anything else so that every mode sees the same list.
const QList<QColor> &regionPalette();

// Palette entry i modulo the palette's length (negative indices wrap as well).
QColor paletteColor(int index);
