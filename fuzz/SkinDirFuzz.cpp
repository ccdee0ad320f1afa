// A whole skin directory read back. The input holds the text files, separated by lines of
// "=====": regions.txt, bg_slots.txt, background.opacity, video.font.color, font.color.

#include "FuzzSupport.h"

#include "export/SkinDirFormat.h"
#include "model/SkinRegion.h"
#include "store/SkinDirReader.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace {

// Gives the file in position i the i-th part of the input, or removes it when the input has no
// such part. A file left there by an earlier call would otherwise be read together with this
// input.
void writeOrRemove(const QString &dir, const QString &name, const QList<QByteArray> &parts, int i)
{
    const QString path = dir + QLatin1Char('/') + name;
    // With two parts, positions 2 to 4 end here, so the reader also meets a folder without the
    // opacity and colour files.
    if (i >= parts.size()) {
        QFile::remove(path);
        return;
    }
    QFile file(path);
    // A short write is a failure too, since the reader would then see other bytes than the input
    // holds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(parts[i]) != parts[i].size()) {
        FuzzSupport::fail("cannot write a skin file");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QList<QByteArray> parts =
        FuzzSupport::split(FuzzSupport::bytes(data, size), QByteArrayLiteral("\n=====\n"));
    const QString dir = FuzzSupport::scratchDir() + QStringLiteral("/skin");
    QDir().mkpath(dir);
    writeOrRemove(dir, SkinDirFormat::regionsFile, parts, 0);
    writeOrRemove(dir, SkinDirFormat::bgSlotsFile, parts, 1);
    writeOrRemove(dir, SkinDirFormat::backgroundOpacityFile, parts, 2);
    writeOrRemove(dir, SkinDirFormat::videoFontColorFile, parts, 3);
    writeOrRemove(dir, SkinDirFormat::fontColorFile, parts, 4);

    const std::optional<SkinDirDesign> design = SkinDirReader::read(dir);
    // Presumes part 0 was written, so split has to yield at least one part even for an empty
    // input.
    if (!design) {
        FuzzSupport::fail("a directory with regions.txt read as none");
    }
    for (const SkinRegion &region : design->regions) {
        if (region.key.isEmpty()) {
            FuzzSupport::fail("an empty region key");
        }
        // Lower-casing first catches "Deck" and "DECK", and a match in mid-word counts: "myDeck2"
        // fails.
        if (region.key.toLower().contains(QLatin1String("deck"))) {
            FuzzSupport::fail("a deck region kept");
        }
    }
    if (!std::isfinite(design->backgroundOpacity) || !design->fontColor.isValid()) {
        FuzzSupport::fail("a background opacity or font colour that is no value");
    }
    return 0;
}
