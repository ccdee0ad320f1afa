#pragma once

#include <QtGlobal>

// The 16-byte header of an icon template file: width, height, pixel format number and row
// stride (bytes per row, padding included). The values are held as they stand in the file.
struct BinHeader
{
    qint64 w = 0;
    qint64 h = 0;
    qint64 fmt = 0;
    qint64 bpl = 0;

    // 4 for the formats 4, 5, 6 and 18 (blue, green, red, premultiplied alpha), 3 for format 13
    // (blue, green, red), 0 for every format the program cannot write.
    int bytesPerPixel() const
    {
        switch (fmt) {
        case 4:
        case 5:
        case 6:
        case 18:
            return 4;
        case 13:
            return 3;
        default:
            return 0;
        }
    }

    bool supported() const { return bytesPerPixel() != 0; }

    bool operator==(const BinHeader &) const = default;
};
