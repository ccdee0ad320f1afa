#include "export/PngWriter.h"
#include "PoolBlockers.h"
#include "export/PngDecoder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// A picture whose neighbouring pixels and rows all differ, with every alpha from clear to
// opaque unless opaque is asked for: straight colours, Format_ARGB32.
QImage busyPicture(int width, int height, bool opaque = false)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 mix = quint32(x) * 2654435761u ^ quint32(y) * 40503u;
            line[x] = qRgba(int(mix >> 24), (x + y) & 0xff, int(mix >> 8) & 0xff,
                            opaque ? 255 : int(mix >> 16) & 0xff);
        }
    }
    return picture;
}

// What a reader gives back, compared as premultiplied or straight RGBA bytes.
QImage as(const QImage &picture, QImage::Format format)
{
    return picture.convertToFormat(format);
}

void expectReadsBack(const QByteArray &png, const QImage &picture, const char *name)
{
    SCOPED_TRACE(name);
    // Straight alpha is what the file holds, so Qt's reader gives back exactly the picture's
    // straight colours.
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "png");
    const QImage byQt = reader.read();
    ASSERT_FALSE(byQt.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(as(byQt, QImage::Format_RGBA8888), as(picture, QImage::Format_RGBA8888));

    const DirectDecode own =
        PngDecoder::decode(png, QImageIOHandler::Transformations(), qint64(1) << 30);
    ASSERT_EQ(own.outcome, DirectDecode::Outcome::Decoded);
    EXPECT_EQ(as(own.picture, QImage::Format_ARGB32_Premultiplied),
              as(as(picture, QImage::Format_RGBA8888), QImage::Format_ARGB32_Premultiplied));
}

// Runs of one colour, a clear band and a clear disc in an opaque field: what flat artwork and
// circular tiles give, long runs of zeros under the Up filter.
QImage flatPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(qRgba(200, 40, 90, 255));
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int dx = x - width / 2;
            const int dy = y - height / 2;
            if (y % 97 < 9 || dx * dx + dy * dy < height * height / 9) {
                line[x] = 0;
            } else if (x % 50 == 0) {
                line[x] = qRgba(10, 20, 30, 255);
            }
        }
    }
    return picture;
}

} // namespace

TEST(PngWriterEncode, EveryKindOfPictureReadsBackExactly)
{
    QImage indexed(37, 23, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 128, 255, 128), qRgba(0, 0, 0, 0),
                           qRgba(250, 250, 10, 3)});
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            indexed.setPixel(x, y, uint((x * 3 + y) % 4));
        }
    }
    QImage mono(19, 11, QImage::Format_Mono);
    for (int y = 0; y < mono.height(); ++y) {
        for (int x = 0; x < mono.width(); ++x) {
            mono.setPixel(x, y, uint((x ^ y) & 1));
        }
    }
    const struct
    {
        const char *name;
        QImage picture;
        int bands;
    } cases[] = {
        {"1x1", busyPicture(1, 1), 1},
        {"translucent, premultiplied in memory",
         busyPicture(7, 5).convertToFormat(QImage::Format_ARGB32_Premultiplied), 1},
        {"one pixel wide and tall", busyPicture(1, 3001), 1},
        {"one pixel wide in bands", busyPicture(1, 200001), 4},
        {"one band exactly", busyPicture(256, 255), 1},
        {"one row more than a band", busyPicture(256, 256), 2},
        {"three bands, the last one a row", busyPicture(256, 511), 3},
        {"background-sized, the last band shorter",
         busyPicture(1200, 740, true).convertToFormat(QImage::Format_ARGB32_Premultiplied), 14},
        {"tile-sized", busyPicture(730, 70), 1},
        {"no alpha channel", busyPicture(300, 900, true).convertToFormat(QImage::Format_RGB32), 5},
        {"flat colour and clear areas", flatPicture(640, 480), 5},
        {"colour table", indexed, 1},
        {"one bit deep", mono, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Exporter::pngBandCount(c.picture.width(), c.picture.height()), c.bands) << c.name;
        const std::optional<QByteArray> png = Exporter::encodePNG(c.picture);
        ASSERT_TRUE(png) << c.name;
        expectReadsBack(*png, c.picture, c.name);
    }
}

TEST(PngWriterEncode, SameBytesHoweverManyThreadsJoin)
{
    const QImage picture = busyPicture(1200, 740);
    const std::optional<QByteArray> first = Exporter::encodePNG(picture);
    ASSERT_TRUE(first);
    EXPECT_EQ(Exporter::encodePNG(picture), first);

    // Every pool thread kept busy: the calling thread encodes every band itself.
    std::optional<QByteArray> alone;
    {
        const PoolBlockers blockers;
        alone = Exporter::encodePNG(picture);
    }
    EXPECT_EQ(alone, first);
}
