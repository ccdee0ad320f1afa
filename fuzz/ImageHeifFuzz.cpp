// HEIC / HEIF pictures: the libheif decoder with and without the file's transforms, and the
// picture loader on the same file.

#include "FuzzSupport.h"
#include "PictureCheck.h"

#include "export/HeifDecoder.h"

namespace {

// Smaller than the loader's bound, so garbage claiming a huge picture costs little.
constexpr qint64 maxFuzzedBytes = qint64(64) * 1024 * 1024;

void checkDecoded(const QImage &picture)
{
    if (picture.isNull()) {
        return;
    }
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        FuzzSupport::fail("a HEIF picture in another format");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("picture.heic"),
                                                       FuzzSupport::bytes(data, size));
    if (!HeifDecoder::isHeif(path)) {
        return 0;
    }
    checkDecoded(HeifDecoder::decode(path, true, maxFuzzedBytes));
    checkDecoded(HeifDecoder::decode(path, false, maxFuzzedBytes));
    FuzzSupport::checkLoadedPicture(path);
    return 0;
}
