#pragma once

#include "media/BinHeader.h"

#include <QString>

// An icon template found by IconLibrary: its file name (extension included; the template's
// identity), where it was found and its header.
struct IconTemplate
{
    QString name;
    QString path;
    BinHeader header;

    bool operator==(const IconTemplate &) const = default;
};
