// bg_slots.txt: the partition line reader from bytes and from a file.

#include "FuzzSupport.h"

#include "store/RegionLines.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const QList<PartitionLine> lines = RegionLines::parsePartitions(input);
    for (const PartitionLine &line : lines) {
        // A space or newline left inside a name would mean that two fields or two lines were read
        // as one.
        if (line.name.isEmpty() || line.name.startsWith(QLatin1Char('#')) ||
            line.name.contains(QLatin1Char(' ')) || line.name.contains(QLatin1Char('\n'))) {
            FuzzSupport::fail("a name that is not one field");
        }
        // NaN and both infinities fail here, so a line that is returned must carry usable numbers.
        if (!std::isfinite(line.y1) || !std::isfinite(line.opacity)) {
            FuzzSupport::fail("a number that is not finite");
        }
    }
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("bg_slots.txt"), input);
    // The lists are compared whole, so a differing count or order between the two routes aborts
    // too.
    if (RegionLines::readPartitions(path) != lines) {
        FuzzSupport::fail("readPartitions and parsePartitions disagree");
    }
    return 0;
}
