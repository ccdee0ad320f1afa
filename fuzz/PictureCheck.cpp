/*
 * Turns what the loader returns into a pass or an abort, with a null image counting as a pass.
 */
#include "PictureCheck.h"

#include "FuzzSupport.h"

#include "export/ImageLoader.h"

namespace FuzzSupport {

void checkLoadedPicture(const QString &path)
{
    const QImage picture = Exporter::loadCGImage(path);
    if (picture.isNull()) {
        return;
    }
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        fail("a picture in another format");
    }
    // Widened before multiplying: 30000 × 30000 × 4 is 3.6 billion, beyond an int.
    if (qint64(picture.width()) * picture.height() * 4 > Exporter::maxDecodedBytes) {
        fail("a picture beyond the memory bound");
    }
}

} // namespace FuzzSupport
