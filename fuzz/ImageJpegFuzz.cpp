// The picture loader on a .jpg file: its own decoder, and Qt's as the fallback.

#include "FuzzSupport.h"
#include "PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    FuzzSupport::checkLoadedPicture(FuzzSupport::writeScratchFile(QStringLiteral("picture.jpg"),
                                                                  FuzzSupport::bytes(data, size)));
    return 0;
}
