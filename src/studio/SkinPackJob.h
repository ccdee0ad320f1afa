#pragma once

#include "store/ProjectFile.h"
#include "store/SkinPackLimits.h"
#include "store/SkinPackReader.h"
#include "store/SkinPackWriter.h"

#include <QString>

#include <optional>

// One skin pack operation as it travels from its preparation through the worker to the report:
// writing the design to a pack, or unpacking a pack into a temporary folder for an import.
struct SkinPackJob
{
    enum class Kind { Export, Import };

    Kind kind = Kind::Export;
    // The pack written (Export) or read (Import).
    QString packPath;
    SkinPackLimits limits;

    // Export: the design as a project document and the name for pack.json.
    ProjectFile project;
    QString skinName;

    // Import: the temporary folder inside the imports folder the pack is unpacked into.
    QString unpackDir;
};

// How the worker's part ended: what was written or unpacked, or the message of the error that
// stopped it.
struct SkinPackOutcome
{
    std::optional<SkinPackWriteResult> written;
    std::optional<SkinPackContents> contents;
    QString error;

    bool succeeded() const { return error.isEmpty() && (written || contents); }
};
