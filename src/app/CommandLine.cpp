/*
 * Turns the raw argument list into LaunchParameters and supplies the small text helpers this is
 * built from. parseLaunchArguments walks the list once, passes values to the number and "key=rest"
 * helpers and clamps the numbers it stores in the photo transform. The helpers answer unusable
 * text with nothing, and the caller picks the consequence: a default for a number, a dropped entry
 * for a region option. Making paths absolute is a separate step, because it needs a base directory
 * that the parser does not know.
 */
#include "CommandLine.h"

#include "model/BlankTrim.h"

#include "model/NumberText.h"

#include <QDir>

#include <cmath>
#include <cstdio>
#include <limits>

namespace CommandLine {

QStringList arguments(int argc, char **argv)
{
    QStringList result;
    result.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        result.append(QString::fromLocal8Bit(argv[i]));
    }
    return result;
}

void printErrorLine(const QString &text)
{
    // The length passed on is that of the encoded bytes, which exceeds the character count as soon
    // as the text is not plain ASCII.
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

std::optional<QStringList> selfTestArguments(const QStringList &args)
{
    const qsizetype at = args.indexOf(selfTestOption);
    if (at < 0) {
        return std::nullopt;
    }
    // For "prog --selftest" the word is at 1 and mid(2) is an empty list, which still differs from
    // nothing.
    return args.mid(at + 1);
}

std::optional<std::pair<QString, QString>> splitAtEquals(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('='));
    if (at < 0) {
        return std::nullopt;
    }
    // "a=b=c" gives "a" and "b=c"; "=x" gives an empty key, which a caller has to refuse itself if
    // it needs one.
    return std::pair{text.left(at), text.mid(at + 1)};
}

std::optional<double> decimalValue(const QString &text)
{
    const std::optional<double> value = NumberText::parseDecimal(text);
    // NaN compares false with everything, so a clamp by comparison could not be relied on to bring
    // it into range.
    if (!value || std::isnan(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> integerValue(const QString &text)
{
    const std::optional<long long> value = NumberText::parseInteger(text);
    if (!value) {
        return std::nullopt;
    }
    constexpr long long lowest = std::numeric_limits<int>::min();
    constexpr long long highest = std::numeric_limits<int>::max();
    // Limited while still a long long, because a cast first would lose the high bits: 3000000000
    // becomes 2147483647 here.
    return int(std::min(std::max(*value, lowest), highest));
}

QString trimmedBlanks(QStringView text)
{
    return trimmedBlanksAndTabs(text).toString();
}

QString absolutePath(const QString &path, const QString &baseDir)
{
    // An empty path must stay empty: resolved against baseDir it would turn into the directory
    // itself and look like a given path.
    if (path.isEmpty() || QDir::isAbsolutePath(path)) {
        return path;
    }
    // "../a.png" against "/home/u" becomes "/home/a.png"; the file need not exist.
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(path));
}

LaunchParameters withAbsolutePaths(LaunchParameters parameters, const QString &baseDir)
{
    if (parameters.photoPath) {
        parameters.photoPath = absolutePath(*parameters.photoPath, baseDir);
    }
    for (RegionImageArg &image : parameters.regionImages) {
        image.path = absolutePath(image.path, baseDir);
    }
    if (parameters.openPath) {
        parameters.openPath = absolutePath(*parameters.openPath, baseDir);
    }
    return parameters;
}

} // namespace CommandLine

LaunchParameters parseLaunchArguments(const QStringList &args)
{
    LaunchParameters parameters;
    const qsizetype count = args.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString &option = args[i];
        if (option == QLatin1String("--preview-demo")) {
            parameters.previewDemo = true;
            continue;
        }
        static const QStringList valued = {
            QStringLiteral("--photo"),     QStringLiteral("--scale"),
            QStringLiteral("--offx"),      QStringLiteral("--offy"),
            QStringLiteral("--regions"),   QStringLiteral("--region-image"),
            QStringLiteral("--region-tf"), QStringLiteral("--slot"),
            QStringLiteral("--open"),
        };
        // The bounds test has to come before the ++i below, which would otherwise read past the
        // end of the list.
        if (!valued.contains(option) || i + 1 >= count) {
            continue;
        }
        const QString &value = args[++i];
        if (option == QLatin1String("--photo")) {
            parameters.photoPath = value;
        } else if (option == QLatin1String("--scale")) {
            // Unreadable text resets the value instead of keeping an earlier one: "--scale 2
            // --scale x" ends with the clamped 1.0.
            parameters.transform.scale =
                PhotoTransform::clampedScale(CommandLine::decimalValue(value).value_or(1.0));
        } else if (option == QLatin1String("--offx")) {
            parameters.transform.offsetX =
                PhotoTransform::clampedOffset(CommandLine::decimalValue(value).value_or(0.0));
        } else if (option == QLatin1String("--offy")) {
            parameters.transform.offsetY =
                PhotoTransform::clampedOffset(CommandLine::decimalValue(value).value_or(0.0));
        } else if (option == QLatin1String("--regions")) {
            const std::optional<int> n = CommandLine::integerValue(value);
            // "0" and "-3" become 1, while "abc" falls back to 4.
            parameters.demoRegions = n ? std::max(*n, 1) : 4;
        } else if (option == QLatin1String("--region-image")) {
            if (const auto pair = CommandLine::splitAtEquals(value)) {
                parameters.regionImages.append({pair->first, pair->second});
            }
        } else if (option == QLatin1String("--region-tf")) {
            if (const std::optional<RegionTransformArg> tf = parseRegionTransform(value)) {
                parameters.regionTransforms.append(*tf);
            }
        } else if (option == QLatin1String("--slot")) {
            parameters.slot = value;
        } else if (option == QLatin1String("--open")) {
            parameters.openPath = value;
        }
    }
    return parameters;
}

std::optional<RegionTransformArg> parseRegionTransform(const QString &text)
{
    const auto pair = CommandLine::splitAtEquals(text);
    if (!pair || pair->first.isEmpty()) {
        return std::nullopt;
    }
    // "k=1,,0,0" still has three pieces and passes; "k=1,0" has two and is refused.
    const QStringList pieces = pair->second.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    double numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<double> number =
            CommandLine::decimalValue(CommandLine::trimmedBlanks(pieces[i]));
        if (!number) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return RegionTransformArg{pair->first, numbers[0], numbers[1], numbers[2]};
}
