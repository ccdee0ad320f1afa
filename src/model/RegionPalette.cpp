/*
 * Gives each system colour a fixed RGB value and builds from these one shared list, which index
 * lookups wrap around.
 */
#include "RegionPalette.h"

QColor systemColor(SystemColor which)
{
    // The dark-appearance values of the system colours.
    switch (which) {
    case SystemColor::Blue:
        return QColor(0x0A, 0x84, 0xFF);
    case SystemColor::Green:
        return QColor(0x30, 0xD1, 0x58);
    case SystemColor::Orange:
        return QColor(0xFF, 0x9F, 0x0A);
    case SystemColor::Purple:
        return QColor(0xBF, 0x5A, 0xF2);
    case SystemColor::Teal:
        return QColor(0x40, 0xC8, 0xE0);
    case SystemColor::Pink:
        return QColor(0xFF, 0x37, 0x5F);
    case SystemColor::Yellow:
        return QColor(0xFF, 0xD6, 0x0A);
    case SystemColor::Red:
        return QColor(0xFF, 0x45, 0x3A);
    case SystemColor::Indigo:
        return QColor(0x5E, 0x5C, 0xE6);
    case SystemColor::Brown:
        return QColor(0xAC, 0x8E, 0x68);
    }
    // Reached only by a value that is no enumerator, such as a cast integer.
    return QColor(Qt::gray);
}

const QList<QColor> &regionPalette()
{
    // The order decides which colour an index gets, so moving or inserting an entry recolours the
    // ones after it.
    static const QList<QColor> palette = {
        systemColor(SystemColor::Blue),   systemColor(SystemColor::Green),
        systemColor(SystemColor::Orange), systemColor(SystemColor::Purple),
        systemColor(SystemColor::Teal),   systemColor(SystemColor::Pink),
        systemColor(SystemColor::Yellow), systemColor(SystemColor::Red),
        systemColor(SystemColor::Indigo), systemColor(SystemColor::Brown),
    };
    return palette;
}

QColor paletteColor(int index)
{
    const QList<QColor> &palette = regionPalette();
    const int n = int(palette.size());
    // The % operator keeps the sign of a negative index, hence the added n: -1 stays -1, becomes 9
    // and picks Brown, while 12 becomes 2 and picks Orange.
    return palette.at(((index % n) + n) % n);
}
