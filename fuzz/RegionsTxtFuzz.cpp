// regions.txt: the line reader from bytes and from a file, the slot library's reader and the
// launcher's line count.

#include "FuzzSupport.h"

#include "store/RegionLines.h"
#include "store/SkinSlots.h"

#include <QStringDecoder>

#include <cmath>

namespace {

bool finite(const RegionLine &line)
{
    return std::isfinite(line.x) && std::isfinite(line.y) && std::isfinite(line.w) &&
           std::isfinite(line.h) && std::isfinite(line.opacity);
}

bool validUtf8(const QByteArray &bytes)
{
    // The decoder does its work only when its result is converted to a QString, so hasError must
    // be asked after that line.
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QList<RegionLine> lines = RegionLines::parseRegions(input);
    for (const RegionLine &line : lines) {
        // A tab is refused as well as a space, since either one inside a key would mean that two
        // fields ran together.
        if (line.key.isEmpty() || line.key.startsWith(QLatin1Char('#')) ||
            line.key.contains(QLatin1Char(' ')) || line.key.contains(QLatin1Char('\t')) ||
            line.key.contains(QLatin1Char('\n'))) {
            FuzzSupport::fail("a key that is not one field");
        }
        if (!finite(line)) {
            FuzzSupport::fail("a number that is not finite");
        }
    }
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("regions.txt"), input);
    if (RegionLines::readRegions(path) != lines) {
        FuzzSupport::fail("readRegions and parseRegions disagree");
    }
    // The slot library must give the same list for the same file, so a change to one reader has to
    // hold for the other.
    if (SkinSlots::parseRegionLines(path) != lines) {
        FuzzSupport::fail("the slot library reads other lines");
    }
    const int counted = RegionLines::countContentLines(path);
    // For valid UTF-8 the count may exceed the lines read but not fall short: 5 counted against 3
    // read passes, 2 against 3 aborts. For invalid UTF-8 the count must be exactly 0, whatever
    // parseRegions returned.
    if (validUtf8(input) ? counted < lines.size() : counted != 0) {
        FuzzSupport::fail("the line count disagrees with the lines read");
    }
    return 0;
}
