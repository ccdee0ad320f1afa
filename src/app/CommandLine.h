#pragma once

#include "model/PhotoTransform.h"
#include "model/RegionPictureArgs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the windowed mode is asked to open with. Filled once by the entry point before the event
// loop starts; the application applies it after the main window is up.
struct LaunchParameters
{
    // --photo, taken as given.
    std::optional<QString> photoPath;
    // --scale, --offx, --offy, already clamped.
    PhotoTransform transform;
    // --preview-demo
    bool previewDemo = false;
    // --regions, at least 1.
    int demoRegions = 4;
    // Each --region-image, in order.
    QList<RegionImageArg> regionImages;
    // Each accepted --region-tf, in order; the numbers are clamped when applied.
    QList<RegionTransformArg> regionTransforms;
    // --slot, taken as given.
    std::optional<QString> slot;
    // --open: a file handed over by a file manager, opened as the platform's opened documents
    // are (a project file opens, a picture becomes the photo).
    std::optional<QString> openPath;

    bool operator==(const LaunchParameters &) const = default;
};

namespace CommandLine {

inline const QString selfTestOption = QStringLiteral("--selftest");

// The process's arguments, the program's own name first, in the system's encoding.
QStringList arguments(int argc, char **argv);

// Writes text and a line feed to standard error in UTF-8 at once.
void printErrorLine(const QString &text);

// The arguments after the first "--selftest" (possibly none), or nothing when the word does not
// occur: then the program runs windowed.
std::optional<QStringList> selfTestArguments(const QStringList &args);

// "key=rest" split at the first "=": the key is everything before it, the rest everything after
// it (may itself hold "="). Nothing without "=".
std::optional<std::pair<QString, QString>> splitAtEquals(const QString &text);

// The value of a decimal number option: the number when the whole text is a decimal number in
// the C locale (NaN counts as no number), nothing otherwise.
std::optional<double> decimalValue(const QString &text);

// A text that is a decimal integer, limited to the range of int; nothing otherwise.
std::optional<int> integerValue(const QString &text);

// The text without blanks and tabs at either end (line breaks are kept).
QString trimmedBlanks(QStringView text);

// A relative path made absolute against baseDir (and cleaned); an absolute or empty path stays
// as it is.
QString absolutePath(const QString &path, const QString &baseDir);

// The parameters with the photo, the region pictures and the opened file as absolute paths against
// baseDir (the working directory the command line was typed in).
LaunchParameters withAbsolutePaths(LaunchParameters parameters, const QString &baseDir);

} // namespace CommandLine

// The launch parameters of the windowed mode. args is the whole argument list, program path
// first; unknown arguments are ignored, an option needing a value consumes the next argument
// whatever it looks like, and an option given last without its value has no effect.
LaunchParameters parseLaunchArguments(const QStringList &args);

// "key=scale,offsetX,offsetY": key taken as it is (must not be empty), the rest split at ","
// with empty pieces dropped, each piece trimmed of blanks and tabs; exactly three decimal numbers.
// The numbers are returned unclamped.
std::optional<RegionTransformArg> parseRegionTransform(const QString &text);
