#pragma once

#include <QFileInfo>
#include <QString>

// An installed copy of Serato DJ Pro: the path of its bundle.
struct SeratoApp
{
    QString path;

    // The bundle's name without ".app": the pop-up's item title and the name in status texts.
    QString name() const { return QFileInfo(path).completeBaseName(); }

    bool operator==(const SeratoApp &) const = default;
};
