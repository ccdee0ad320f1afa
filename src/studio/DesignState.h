#pragma once

#include "studio/DesignBackdrop.h"
#include "studio/EditedRegions.h"

#include <QMap>
#include <QString>

// The content of the design as the user edits it: the regions, the background, the skin name
// and the icon replacements. A plain value, so two states can be kept and compared: an
// operation that leaves the state equal changed nothing.
struct DesignState
{
    EditedRegions regions;
    DesignBackdrop backdrop;
    // The skin-name field's text as it stands.
    QString skinName;
    // Template name → replacement picture path.
    QMap<QString, QString> iconReplacements;

    bool operator==(const DesignState &) const = default;
};
