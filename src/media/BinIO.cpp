#include "BinIO.h"

#include "PictureReduction.h"
#include "SubpixelDraw.h"

#include "platform/FileOps.h"
#include "platform/OperationError.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace BinIO {

namespace {

constexpr int headerSize = 16;

void appendUInt32(QByteArray &bytes, qint64 value)
{
    char field[4];
    qToLittleEndian<quint32>(quint32(quint64(value) & 0xffffffffu), field);
    bytes.append(field, 4);
}

// Sizes are checked before anything is allocated; every product below stays far from overflow
// because each factor is bounded first.
bool fitsBounds(const BinHeader &header, int bytesPerPixel)
{
    if (header.w < 1 || header.h < 1 || header.bpl < 1) {
        return false;
    }
    if (header.w > maxPixelBytes / 4 / header.h) {
        return false; // the w × h RGBA working bitmap
    }
    if (header.bpl > maxPixelBytes / header.h) {
        return false; // the h × bpl pixel block
    }
    return header.bpl >= header.w * bytesPerPixel;
}

// The picture drawn to cover a w × h bitmap, centred, the overflow cut on both sides.
QImage coverBitmap(const QImage &picture, int w, int h)
{
    QImage bitmap(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull()) {
        return QImage();
    }
    bitmap.fill(Qt::transparent);

    const double pw = picture.width();
    const double ph = picture.height();
    const double s = std::max(w / pw, h / ph);
    const QRectF target((w - s * pw) / 2, (h - s * ph) / 2, s * pw, s * ph);

    // Painting filters bilinearly, which aliases when shrinking: a picture drawn more than a
    // pixel smaller than itself is reduced to the drawn size first.
    QImage source = picture;
    if (s * pw < pw - 1 || s * ph < ph - 1) {
        const QSize drawn(std::max(1, qRound(s * pw)), std::max(1, qRound(s * ph)));
        if (const QImage reduced = PictureReduction::reduced(picture, drawn); !reduced.isNull()) {
            source = reduced;
        }
    }
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    SubpixelDraw::drawImage(painter, target, source);
    painter.end();
    return bitmap;
}

} // namespace

std::optional<BinHeader> parseHeader(const QByteArray &first16Bytes)
{
    if (first16Bytes.size() < headerSize) {
        return std::nullopt;
    }
    const char *data = first16Bytes.constData();
    BinHeader header;
    header.w = qFromLittleEndian<quint32>(data);
    header.h = qFromLittleEndian<quint32>(data + 4);
    header.fmt = qFromLittleEndian<quint32>(data + 8);
    header.bpl = qFromLittleEndian<quint32>(data + 12);
    if (header.w < 1 || header.w > maxSide || header.h < 1 || header.h > maxSide) {
        return std::nullopt;
    }
    return header;
}

std::optional<BinHeader> readHeader(const QString &path)
{
    // Only regular files: reading a FIFO would block the scan.
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return parseHeader(file.read(headerSize));
}

std::optional<QByteArray> pixels(const QImage &picture, const BinHeader &header)
{
    const int bpp = header.bytesPerPixel();
    if (bpp == 0 || !fitsBounds(header, bpp)) {
        return std::nullopt;
    }
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        return std::nullopt;
    }
    const int w = int(header.w);
    const int h = int(header.h);
    const QImage bitmap = coverBitmap(picture, w, h);
    if (bitmap.isNull()) {
        return std::nullopt;
    }

    QByteArray bytes(qsizetype(header.h * header.bpl), '\0');
    for (int y = 0; y < h; ++y) {
        const uchar *src = bitmap.constScanLine(y);
        char *row = bytes.data() + qsizetype(y) * header.bpl;
        for (int x = 0; x < w; ++x) {
            const uchar *rgba = src + 4 * x;
            char *out = row + qsizetype(x) * bpp;
            out[0] = char(rgba[2]);
            out[1] = char(rgba[1]);
            out[2] = char(rgba[0]);
            if (bpp == 4) {
                out[3] = char(rgba[3]);
            }
        }
    }
    return bytes;
}

void write(const QByteArray &pixels, const BinHeader &header, const QString &path)
{
    QByteArray bytes;
    bytes.reserve(headerSize + pixels.size());
    appendUInt32(bytes, header.w);
    appendUInt32(bytes, header.h);
    appendUInt32(bytes, header.fmt);
    appendUInt32(bytes, header.bpl);
    bytes.append(pixels);

    const QString error = FileOps::writeAtomically(path, bytes);
    if (!error.isEmpty()) {
        throw OperationError(
            QStringLiteral("无法写入图标文件 %1：%2").arg(QFileInfo(path).fileName(), error));
    }
}

} // namespace BinIO
