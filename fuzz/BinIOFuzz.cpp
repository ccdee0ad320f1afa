// Icon template files: the 16-byte header from bytes and from a file, and the pixel block built
// for a header read from outside (a small picture made from the bytes after the header).

#include "FuzzSupport.h"

#include "media/BinIO.h"

#include <QImage>

#include <cstring>

namespace {

// Headers asking for more are skipped: the bounds themselves are what BinIO checks, but building
// hundreds of megabytes per input would leave the fuzzer no time for anything else.
constexpr qint64 maxFuzzedPixelBytes = qint64(4) * 1024 * 1024;

bool cheap(const BinHeader &header)
{
    return header.w >= 1 && header.h >= 1 && header.bpl >= 0 && header.w <= 4096 &&
           header.h <= 4096 && header.w * header.h * 4 <= maxFuzzedPixelBytes &&
           header.bpl <= maxFuzzedPixelBytes / header.h;
}

// A picture of up to 16 × 16 pixels from the bytes after the header: two size bytes, then pixels.
QImage pictureFrom(const QByteArray &rest)
{
    if (rest.size() < 2) {
        return QImage();
    }
    const int w = uchar(rest[0]) % 17;
    const int h = uchar(rest[1]) % 17;
    if (w == 0 || h == 0) {
        return QImage();
    }
    QImage picture(w, h, QImage::Format_ARGB32);
    const QByteArray pixels = rest.mid(2);
    for (int y = 0; y < h; ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < w * 4; ++x) {
            const qsizetype at = qsizetype(y) * w * 4 + x;
            line[x] = at < pixels.size() ? uchar(pixels[at]) : uchar(at * 37);
        }
    }
    return picture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::setUp();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const std::optional<BinHeader> header = BinIO::parseHeader(input.left(16));
    const QString path = FuzzSupport::writeScratchFile(QStringLiteral("template.bin"), input);
    if (BinIO::readHeader(path) != header) {
        FuzzSupport::fail("readHeader and parseHeader disagree");
    }
    if (!header) {
        return 0;
    }
    if (header->w < 1 || header->w > BinIO::maxSide || header->h < 1 ||
        header->h > BinIO::maxSide) {
        FuzzSupport::fail("a header outside the accepted sizes");
    }
    if (!cheap(*header)) {
        return 0;
    }
    const std::optional<QByteArray> pixels = BinIO::pixels(pictureFrom(input.mid(16)), *header);
    if (!pixels) {
        return 0;
    }
    if (!header->supported() || header->bpl < header->w * header->bytesPerPixel()) {
        FuzzSupport::fail("pixels for a header it cannot write");
    }
    if (pixels->size() != header->h * header->bpl) {
        FuzzSupport::fail("a pixel block of the wrong size");
    }
    return 0;
}
