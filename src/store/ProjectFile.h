#pragma once

#include "model/SkinRegion.h"
#include "platform/OperationError.h"
#include "store/RegionLines.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// A project file (.skinproj): a whole design in editable form, as UTF-8 JSON. It stores the
// paths of the user's pictures, never the pictures themselves. Each field is the JSON member of
// the same name; optional members are left out when absent and read as absent when missing or
// null.

// One region of the document.
struct ProjectRegion
{
    QString name;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double opacity = 0;
    std::optional<bool> isCircle;
    std::optional<bool> locked;
    std::optional<QString> imagePath;
    std::optional<double> imageScale;
    std::optional<double> imageOffsetX;
    std::optional<double> imageOffsetY;

    // The stored region as it is stored from a design region.
    static ProjectRegion fromSkinRegion(const SkinRegion &region);
    // The design region of this entry: the key cleaned, the title rebuilt, the colour of palette
    // entry paletteIndex, the picture transform clamped, absent flags false.
    SkinRegion toSkinRegion(int paletteIndex) const;

    bool operator==(const ProjectRegion &) const = default;
};

// One icon replacement: JSON members "template" and "source", both required.
struct ProjectIcon
{
    QString templateName;
    QString source;

    bool operator==(const ProjectIcon &) const = default;
};

// Why a project file could not be read. The message names the file's fault (the JSON parser's
// error and its offset, or the member that is missing or of the wrong type).
class ProjectFileError : public OperationError
{
public:
    using OperationError::OperationError;
};

struct ProjectFile
{
    QString skinName;
    QString photoPath;
    double backgroundOpacity = 0;
    QList<ProjectRegion> regions;
    std::optional<QString> fontColor;
    std::optional<QString> exportDir;
    std::optional<QList<ProjectIcon>> icons;
    std::optional<double> photoScale;
    std::optional<double> photoOffsetX;
    std::optional<double> photoOffsetY;
    std::optional<double> libraryImageScale;
    std::optional<double> libraryImageOffsetX;
    std::optional<double> libraryImageOffsetY;
    std::optional<QMap<QString, QString>> slotImages;
    std::optional<QMap<QString, double>> slotOpacity;
    std::optional<double> slotMid;
    std::optional<double> slotLibrary;

    // Files larger than this are refused by read() without being read, and write() writes
    // nothing larger.
    static constexpr qint64 maxFileBytes = 16 * 1024 * 1024;
    // Reading keeps at most this many regions (the bound of every region reader).
    static constexpr qsizetype maxRegions = RegionLines::maxRegions;

    // Pretty-printed JSON with sorted keys; absent optionals are left out. The same document
    // always gives the same bytes. (JSON has no NaN or infinity: such numbers come out as null.)
    QByteArray encode() const;

    // The document in json. Members not listed above are ignored. Throws ProjectFileError for
    // malformed JSON, a missing required member or a member of the wrong JSON type; never
    // yields a partial document. Regions after the first maxRegions are checked like the others
    // but not kept; their number goes to omittedRegions when it is given.
    static ProjectFile decode(const QByteArray &json, qsizetype *omittedRegions = nullptr);

    // Reads the file at path (at most maxFileBytes) and decodes it. Throws ProjectFileError when
    // the file cannot be read, is too large or does not decode.
    static ProjectFile read(const QString &path, qsizetype *omittedRegions = nullptr);

    // Writes the encoded document to path atomically. A document whose encoding is larger than
    // maxFileBytes, which read() would refuse, is not written. Returns the user's error text,
    // empty on success.
    QString write(const QString &path) const;

    bool operator==(const ProjectFile &) const = default;
};
