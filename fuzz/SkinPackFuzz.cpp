// Skin packs: the input as a .skinpack file, checked and unpacked into a fresh folder.

#include "FuzzSupport.h"

#include "store/SkinPackError.h"
#include "store/SkinPackReader.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QString pack = FuzzSupport::writeScratchFile(QStringLiteral("input.skinpack"),
                                                       FuzzSupport::bytes(data, size));
    const QString into = QDir(FuzzSupport::scratchDir()).filePath(QStringLiteral("unpacked"));
    QDir(into).removeRecursively();
    // Small limits keep each run quick; the checks are the same.
    const SkinPackLimits limits{qint64(8) * 1024 * 1024, 200};
    try {
        SkinPackReader::unpack(pack, into, limits);
    } catch (const SkinPackError &) {
    }
    return 0;
}
