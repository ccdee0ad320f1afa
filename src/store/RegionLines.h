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

// Readers of the line-based skin text files. They never fail: an unreadable file or a file over
// maxFileBytes gives an empty list, an unparsable line is skipped.
namespace RegionLines {

inline constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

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
