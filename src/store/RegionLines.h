#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// One line of a skin directory's regions.txt: the key as written and the rectangle and opacity
// in the file's units.
struct RegionLine
{
    QString key;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double opacity = 1;

    bool operator==(const RegionLine &) const = default;
};

// One line of bg_slots.txt: a background partition's name, its top edge y1 and its opacity.
// The second field (y0) is not kept because nothing reads it.
struct PartitionLine
{
    QString name;
    double y1 = 0;
    double opacity = 1;

    bool operator==(const PartitionLine &) const = default;
};

// The region lines a reader keeps (at most RegionLines::maxRegions, in the file's order) and the
// number of valid lines after them that were counted but not kept.
struct RegionLineList
{
    QList<RegionLine> lines;
    qsizetype omitted = 0;

    bool operator==(const RegionLineList &) const = default;
};

// Readers of the line-based skin text files. They never fail: an unreadable file, a file over
// maxFileBytes or one that is not UTF-8 gives an empty list, an unparsable line is skipped.
//
// A line ends at a line feed; a carriage return just before it (or at the very end of the
// text) belongs to the line end, so files written on Windows read like any other. A carriage
// return anywhere else is an ordinary character. Files are read in pieces, line by line: what a
// reader keeps is bounded, however long the file.
namespace RegionLines {

inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;
// The most regions that reading a skin directory or a project keeps. The engine draws far fewer;
// the canvas and the region table stay responsive at this count.
inline constexpr qsizetype maxRegions = 500;

// A whole field that is a finite decimal number (NumberText::parseDecimal's grammar); "nan",
// "inf" and numbers beyond the double range are not numbers here, so no non-finite value ever
// comes out of a skin file.
std::optional<double> finiteNumber(QStringView field);

// regions.txt: lines split at line feeds and trimmed of blanks and tabs; empty lines and lines
// starting with "#" are skipped; fields are separated by runs of blanks and tabs; a line needs
// a key and four complete decimal numbers, an optional sixth field is the opacity (1.0 when
// missing or not a number), further fields are ignored. Numbers are read by finiteNumber. A NUL
// byte is an ordinary character: inside a number it makes that field fail, inside a key it stays
// part of the key.
// At most maxRegions lines are kept; the valid lines after them are only counted.
RegionLineList parseRegionList(const QByteArray &utf8);
RegionLineList readRegionList(const QString &path);
// The kept lines alone.
QList<RegionLine> parseRegions(const QByteArray &utf8);
QList<RegionLine> readRegions(const QString &path);

// The number of lines of a regions.txt that are neither blank nor comments (trimmed of blanks
// and tabs), whether or not they parse: what the launcher counts before handing a skin over.
// An unreadable file, one over maxFileBytes or one that is not UTF-8 counts 0.
int countContentLines(const QString &path);

// bg_slots.txt: like regions.txt, except that only blanks separate fields (a line whose fields
// are separated by tabs is skipped), a line needs four fields with a number in the third, and
// the opacity is the fourth field when it is a number, else 1.0.
QList<PartitionLine> parsePartitions(const QByteArray &utf8);
QList<PartitionLine> readPartitions(const QString &path);

} // namespace RegionLines
