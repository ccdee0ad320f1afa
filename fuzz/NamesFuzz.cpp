// The two name cleaners: region keys (file name stems and regions.txt words) and skin directory
// names. Cleaning a clean name changes nothing, and a clean key survives a regions.txt line.

#include "FuzzSupport.h"

#include "export/Exporter.h"
#include "export/SkinDirFormat.h"
#include "model/SkinRegion.h"
#include "store/RegionLines.h"

#include <cstring>
#include <string>

namespace {

void checkKey(const QString &text, bool roundTrip)
{
    const QString key = SkinRegion::sanitizeKey(text);
    if (key.isEmpty() || key.startsWith(QLatin1Char('#')) || key.contains(QLatin1Char('/')) ||
        key.contains(QLatin1Char(' ')) || key.toUtf8().size() > 60) {
        FuzzSupport::fail("sanitizeKey gave a key that is not safe");
    }
    if (SkinRegion::sanitizeKey(key) != key) {
        FuzzSupport::fail("sanitizeKey is not idempotent");
    }
    if (!roundTrip) {
        return;
    }
    SkinRegion region;
    region.key = key;
    region.w = 0.5;
    region.h = 0.5;
    const QList<RegionLine> lines = RegionLines::parseRegions(SkinDirFormat::regionLine(region));
    if (lines.size() != 1 || lines.first().key != key) {
        FuzzSupport::fail("a clean key does not survive its regions.txt line");
    }
}

void checkSkinName(const QString &text)
{
    const QString name = Exporter::safeSkinName(text);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(':')) ||
        name == QLatin1String(".") || name == QLatin1String("..")) {
        FuzzSupport::fail("safeSkinName gave a name that is not safe");
    }
    if (Exporter::safeSkinName(name) != name) {
        FuzzSupport::fail("safeSkinName is not idempotent");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    // As UTF-8 (always valid text) and as raw UTF-16 (lone surrogates included).
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    std::u16string units(size / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), data, units.size() * sizeof(char16_t));
    const QString utf16 = QString::fromStdU16String(units);
    checkKey(utf8, true);
    checkKey(utf16, false);
    checkSkinName(utf8);
    checkSkinName(utf16);
    return 0;
}
