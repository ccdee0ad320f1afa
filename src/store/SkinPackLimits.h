#pragma once

#include "store/SkinPackFormat.h"

#include <QString>
#include <QtGlobal>

// The bounds of a skin pack: what the reader unpacks at most and the writer writes at most.
// Tests choose smaller ones.
struct SkinPackLimits
{
    qint64 maxBytes = SkinPackFormat::maxUnpackedBytes;
    qsizetype maxEntries = SkinPackFormat::maxEntries;

    // maxBytes as the user reads it: "4GB" for the default.
    QString bytesText() const
    {
        constexpr qint64 gib = qint64(1024) * 1024 * 1024;
        if (maxBytes >= gib && maxBytes % gib == 0) {
            return QStringLiteral("%1GB").arg(maxBytes / gib);
        }
        return QStringLiteral("%1 字节").arg(maxBytes);
    }
};
