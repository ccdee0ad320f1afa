#pragma once

#include "export/ExportRequest.h"

#include <QList>
#include <QStringList>

// The icon replacements that can be written, and why the others cannot.
struct ResolvedIcons
{
    // In template-name order.
    QList<IconReplacement> pairs;
    // "name（reason）" texts, in template-name order.
    QStringList skipped;
};
