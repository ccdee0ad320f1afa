#include "ImageLoader.h"

#include "HeifDecoder.h"

#include <QFileInfo>
#include <QImageReader>

#include <mutex>

namespace Exporter {
namespace Internal {

// Qt refuses any picture above 128 MB by default, which rules out a 48-megapixel photo. Its
// limit is process-wide; raise it once to our own bound so Qt's check backs up ours for the
// handlers that cannot tell their size before decoding.
void raiseQtAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const int limitMB = int(maxDecodedBytes / (1024 * 1024));
        if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < limitMB) {
            QImageReader::setAllocationLimit(limitMB);
        }
    });
}

bool fitsMemoryBound(const QSize &size)
{
    if (!size.isValid()) {
        return true; // unknown here; Qt's allocation limit still applies while decoding
    }
    return qint64(size.width()) * qint64(size.height()) * 4 <= maxDecodedBytes;
}

// One format for every later step. The conversion from Qt's usual RGB32 / ARGB32 happens in
// place, so no second full-size copy is made.
QImage premultiplied(QImage picture)
{
    if (!picture.isNull() && picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return picture;
}

QImage readWithQt(const QString &path, bool applyOrientation)
{
    QImageReader reader(path);
    reader.setAutoTransform(applyOrientation);
    if (!reader.canRead() || !fitsMemoryBound(reader.size())) {
        return QImage();
    }
    return premultiplied(reader.read());
}

QImage decode(const QString &path, bool applyOrientation)
{
    if (HeifDecoder::isHeif(path)) {
        return HeifDecoder::decode(path, applyOrientation, maxDecodedBytes);
    }
    return readWithQt(path, applyOrientation);
}

} // namespace Internal

QImage loadCGImage(const QString &path)
{
    // Only regular files: a FIFO or a device would block the decoder.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return QImage();
    }
    Internal::raiseQtAllocationLimit();
    QImage upright = Internal::decode(path, true);
    if (!upright.isNull()) {
        return upright;
    }
    return Internal::decode(path, false);
}

} // namespace Exporter
