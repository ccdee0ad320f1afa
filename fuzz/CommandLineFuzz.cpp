// The command line: launch arguments (the input split at NUL bytes), the "key=scale,x,y"
// transform, the number options, and the locale-independent number texts under them.

#include "FuzzSupport.h"

#include "app/CommandLine.h"
#include "model/NumberText.h"
#include "store/RegionLines.h"
#include "store/SkinSlots.h"

#include <cmath>

namespace {

// Puts one text through each number reader and aborts when two of them contradict each other. A
// text that is no number is a normal outcome and passes.
void checkNumbers(const QString &text)
{
    const std::optional<double> decimal = NumberText::parseDecimal(text);
    const std::optional<double> finite = RegionLines::finiteNumber(text);
    // The check runs one way: finiteNumber may refuse what parseDecimal accepts, but a value it
    // does return must be finite and equal to parseDecimal's.
    if (finite && (!std::isfinite(*finite) || !decimal || *decimal != *finite)) {
        FuzzSupport::fail("finiteNumber accepts what parseDecimal reads otherwise");
    }
    const std::optional<double> option = CommandLine::decimalValue(text);
    // An infinity passes here; NaN alone is refused.
    if (option && std::isnan(*option)) {
        FuzzSupport::fail("a number option that is NaN");
    }
    if (decimal && std::isfinite(*decimal)) {
        for (int decimals : {0, 2, 3, 6}) {
            const QString written = NumberText::fixed(*decimal, decimals);
            // Rounding may change the value, as 1.26 at 0 decimals becomes 1, so the text must
            // only parse again, not match. An empty text is skipped.
            if (!written.isEmpty() && !NumberText::parseDecimal(written)) {
                FuzzSupport::fail("a written number does not read back");
            }
        }
    }
    // The results of these three are dropped: the calls are made only to run the readers on the
    // text.
    NumberText::parseInteger(text);
    CommandLine::integerValue(text);
    SkinSlots::parse(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    checkNumbers(text);
    checkNumbers(CommandLine::trimmedBlanks(text));

    if (const std::optional<RegionTransformArg> tf = parseRegionTransform(text)) {
        if (tf->key.isEmpty() || std::isnan(tf->scale) || std::isnan(tf->offsetX) ||
            std::isnan(tf->offsetY)) {
            FuzzSupport::fail("a region transform without a key or with NaN");
        }
    }

    QStringList args{QStringLiteral("vellacor")};
    // Two NUL bytes in a row give an empty argument, and an empty input still adds one.
    for (const QByteArray &piece : FuzzSupport::split(input, QByteArray(1, '\0'))) {
        args.append(QString::fromUtf8(piece));
    }
    CommandLine::selfTestArguments(args);
    const LaunchParameters parameters = parseLaunchArguments(args);
    if (parameters.demoRegions < 1) {
        FuzzSupport::fail("fewer than one demo region");
    }
    const PhotoTransform &transform = parameters.transform;
    // Stricter than the region transform check above, which lets infinities through.
    if (!std::isfinite(transform.scale) || !std::isfinite(transform.offsetX) ||
        !std::isfinite(transform.offsetY)) {
        FuzzSupport::fail("a clamped photo transform that is not finite");
    }
    return 0;
}
