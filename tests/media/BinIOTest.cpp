/*
 * Checks an icon file format from three sides: reading the header, converting a picture to pixel
 * rows, and writing the file. The file is a 16-byte header of four little-endian 32-bit fields
 * followed by rows that are bpl bytes long, padding included. headerBytes builds the expected
 * header without help from BinIO, and pixelAt decodes what BinIO::pixels returns, so both
 * directions are measured against an independent reading of the layout. The tests share no state;
 * those that need files work in a temporary folder of their own.
 */
#include "media/BinIO.h"

#include "platform/OperationError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The fields are unsigned and unchecked, so a test can also write headers that must be refused,
// such as a width of 0x80000001.
QByteArray headerBytes(quint32 w, quint32 h, quint32 fmt, quint32 bpl)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint32>(w, bytes.data());
    qToLittleEndian<quint32>(h, bytes.data() + 4);
    qToLittleEndian<quint32>(fmt, bytes.data() + 8);
    qToLittleEndian<quint32>(bpl, bytes.data() + 12);
    return bytes;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with content that is not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Channels are widened to int, so a difference can go below zero and a failed check prints numbers
// instead of characters.
struct Bgra
{
    int b, g, r, a;
};

// Rows are found by bpl, not by w times the pixel size, so padding is stepped over: with {3, 2,
// 13, 12} the pixel (1, 1) starts at byte 12 + 3 = 15. There is no bounds check; the caller first
// asserts the size of the array. Three-byte pixels report alpha 255, which lets one set of
// expectations serve both pixel sizes.
Bgra pixelAt(const QByteArray &bytes, const BinHeader &header, int x, int y)
{
    const int bpp = header.bytesPerPixel();
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + y * header.bpl + x * bpp);
    return {p[0], p[1], p[2], bpp == 4 ? p[3] : 255};
}

// The format is not premultiplied, so a translucent colour goes in with its full channel values
// and the conversion has to multiply them by alpha.
QImage filled(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

} // namespace

TEST(BinHeader, BytesPerPixelByFormat)
{
    for (int fmt : {4, 5, 6, 18}) {
        EXPECT_EQ((BinHeader{1, 1, fmt, 4}.bytesPerPixel()), 4) << fmt;
    }
    EXPECT_EQ((BinHeader{1, 1, 13, 3}.bytesPerPixel()), 3);
    // Neighbours of the accepted values 4 to 6, 13 and 18, to catch a range check that is one too
    // wide. A pixel size of 0 goes together with supported() being false.
    for (int fmt : {0, 3, 7, 12, 14, 17, 19}) {
        const BinHeader header{1, 1, fmt, 4};
        EXPECT_EQ(header.bytesPerPixel(), 0) << fmt;
        EXPECT_FALSE(header.supported()) << fmt;
    }
}

TEST(BinIO, ReadHeaderAcceptsOnlySizesFrom1To19999)
{
    struct Case
    {
        const char *label;
        QByteArray bytes;
        std::optional<BinHeader> expected;
    };
    // 19999 is the largest side accepted and 20000 the first refused. A stride of 0xFFFFFFFF has
    // to come back as 4294967295 and not as -1, so it needs a field wider than 32 bits.
    const Case cases[] = {
        {"header only, no pixel block", headerBytes(1, 1, 4, 4), BinHeader{1, 1, 4, 4}},
        {"w 19999", headerBytes(19999, 2, 4, 79996), BinHeader{19999, 2, 4, 79996}},
        {"h 19999", headerBytes(2, 19999, 4, 8), BinHeader{2, 19999, 4, 8}},
        {"w 20000", headerBytes(20000, 2, 4, 80000), std::nullopt},
        {"h 20000", headerBytes(2, 20000, 4, 8), std::nullopt},
        {"w 0", headerBytes(0, 2, 4, 8), std::nullopt},
        {"h 0", headerBytes(2, 0, 4, 8), std::nullopt},
        {"w above 2^31 is not negative", headerBytes(0x80000001u, 2, 4, 8), std::nullopt},
        {"15 bytes", headerBytes(1, 1, 4, 4).left(15), std::nullopt},
        {"fmt and bpl unchecked", headerBytes(3, 2, 7, 0xFFFFFFFFu),
         BinHeader{3, 2, 7, 0xFFFFFFFFll}},
        {"trailing bytes ignored", headerBytes(2, 1, 13, 8) + QByteArray(100, 'x'),
         BinHeader{2, 1, 13, 8}},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        const QString path = dir.filePath(QStringLiteral("t.bin"));
        QFile file(path);
        // The cases reuse one file name, so the old content has to go first: the 15-byte case
        // would otherwise still find a 16th byte left by the case before it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the buffered bytes; readHeader opens the file by its path and would
        // otherwise find it short.
        file.close();
        EXPECT_EQ(BinIO::readHeader(path), c.expected) << c.label;
        // The same bytes through the in-memory entry point must give the same verdict as through
        // the file.
        EXPECT_EQ(BinIO::parseHeader(c.bytes), c.expected) << c.label;
    }
    EXPECT_FALSE(BinIO::readHeader(dir.filePath(QStringLiteral("missing.bin"))));
    EXPECT_FALSE(BinIO::readHeader(dir.path()));
}

TEST(BinIO, ConversionFillsTheIconAndCutsTheOverflowEquallyOnBothSides)
{
    // 200 × 100 into 64 × 64: scaled by 0.64 to 128 × 64 and drawn at x = -32, so the red left
    // half ends at column 32 and no row is left transparent.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture.setPixelColor(x, y, Qt::red);
        }
    }
    // 64 pixels take 256 bytes and the stride is 268, which leaves 12 bytes of padding a row to
    // check below.
    const BinHeader header{64, 64, 5, 64 * 4 + 12};
    const std::optional<QByteArray> bytes = BinIO::pixels(picture, header);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 64 * header.bpl);

    // First, middle and last row: a picture fitted inside the icon instead of covering it would be
    // 64 × 32 and leave rows 0 and 63 empty.
    for (int y : {0, 31, 63}) {
        const Bgra left = pixelAt(*bytes, header, 0, y);
        const Bgra nearEdgeRed = pixelAt(*bytes, header, 30, y);
        const Bgra edgeRed = pixelAt(*bytes, header, 31, y);
        const Bgra edgeBlue = pixelAt(*bytes, header, 32, y);
        const Bgra right = pixelAt(*bytes, header, 63, y);
        EXPECT_EQ(left.r, 255) << y;
        EXPECT_EQ(left.b, 0) << y;
        EXPECT_GT(nearEdgeRed.r, 240) << y;
        // The two columns that meet at the colour edge may be blended by the smoothing, so they
        // are checked just for the colour that dominates. One column further out, at 30, nearly
        // pure red is required.
        EXPECT_GT(edgeRed.r, edgeRed.b) << y;
        EXPECT_GT(edgeBlue.b, edgeBlue.r) << y;
        EXPECT_EQ(right.b, 255) << y;
        EXPECT_EQ(right.r, 0) << y;
        for (int x : {0, 31, 32, 63}) {
            EXPECT_EQ(pixelAt(*bytes, header, x, y).a, 255) << x << "," << y;
        }
        for (int pad = 64 * 4; pad < header.bpl; ++pad) {
            EXPECT_EQ(bytes->at(y * header.bpl + pad), '\0') << y;
        }
    }
}

TEST(BinIO, ConversionCutsAnOddOverflowEquallyOnBothSides)
{
    // Pictures that cover a 64 × 32 icon with one pixel to spare across, with white borders on
    // black: half a pixel of the border is cut on each side, so both edge columns are half white.
    struct Case
    {
        const char *name;
        QSize picture;
        int edge;
    };
    // edge is the border width in picture pixels. 130 × 64 is halved to 65 × 32, so two border
    // pixels become one. 33 × 16 is doubled to 66 × 32, so one border pixel becomes two and one
    // icon pixel, half a picture pixel, is cut from each side.
    const Case cases[] = {{"drawn as it is", {65, 32}, 1},
                          {"reduced by half", {130, 64}, 2},
                          {"enlarged twice", {33, 16}, 1}};
    const BinHeader header{64, 32, 4, 64 * 4};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = filled(c.picture.width(), c.picture.height(), Qt::black);
        for (int y = 0; y < picture.height(); ++y) {
            for (int e = 0; e < c.edge; ++e) {
                picture.setPixelColor(e, y, Qt::white);
                picture.setPixelColor(picture.width() - 1 - e, y, Qt::white);
            }
        }
        const std::optional<QByteArray> bytes = BinIO::pixels(picture, header);
        ASSERT_TRUE(bytes);
        const int left = pixelAt(*bytes, header, 0, 16).r;
        const int right = pixelAt(*bytes, header, 63, 16).r;
        // 65 columns on 64 need an offset of -0.5. Rounded to 0, the left column would be white
        // and the right one black. The bounds below also rule out both columns being equal because
        // the border was kept whole or lost altogether.
        EXPECT_NEAR(left, right, 3);
        EXPECT_GT(left, 60);
        EXPECT_LT(left, 200);
        EXPECT_EQ(pixelAt(*bytes, header, 32, 16).r, 0);
    }
}

TEST(BinIO, PixelByteOrderAlphaAndPadding)
{
    struct Case
    {
        const char *label;
        QColor color;
        BinHeader header;
        Bgra expected;
    };
    // Expected values are in the order b, g, r, a. Red 255 at alpha 128 is stored as 255 × 128 /
    // 255 = 128. The format 13 case is the one with padding: 3 pixels × 3 bytes use 9 of the 12
    // bytes in a row.
    const Case cases[] = {
        {"opaque, 4 bytes", QColor(200, 100, 50), {2, 2, 4, 8}, {50, 100, 200, 255}},
        {"premultiplied", QColor(255, 0, 0, 128), {2, 2, 18, 8}, {0, 0, 128, 128}},
        {"format 13", QColor(200, 100, 50), {3, 2, 13, 12}, {50, 100, 200, 255}},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> bytes = BinIO::pixels(filled(5, 5, c.color), c.header);
        ASSERT_TRUE(bytes) << c.label;
        ASSERT_EQ(bytes->size(), c.header.h * c.header.bpl) << c.label;
        for (int y = 0; y < c.header.h; ++y) {
            for (int x = 0; x < c.header.w; ++x) {
                const Bgra p = pixelAt(*bytes, c.header, x, y);
                EXPECT_EQ(p.b, c.expected.b) << c.label;
                EXPECT_EQ(p.g, c.expected.g) << c.label;
                // Red and alpha may be off by one step, which leaves room for rounding when alpha
                // is applied.
                EXPECT_LE(std::abs(p.r - c.expected.r), 1) << c.label;
                EXPECT_LE(std::abs(p.a - c.expected.a), 1) << c.label;
            }
            const qint64 used = c.header.w * c.header.bytesPerPixel();
            for (qint64 pad = used; pad < c.header.bpl; ++pad) {
                EXPECT_EQ(bytes->at(y * c.header.bpl + pad), '\0') << c.label;
            }
        }
    }
}

TEST(BinIO, ConversionRefusesUnusableHeadersBeforeAllocating)
{
    const QImage picture = filled(4, 4, Qt::green);
    // Ten pixels need 40 bytes at 4 bytes each and 30 at 3, so strides of 39 and 29 are one short.
    // 10000 × 8000 comes to 240 MB in the file but 320 MB at 4 bytes a pixel in memory, so
    // checking the file block alone would let it through. The last width is the largest signed
    // 64-bit value: multiplying before checking the range would overflow.
    const BinHeader refused[] = {
        {4, 4, 7, 16},                 // unsupported format
        {10, 2, 4, 39},                // a row does not fit its stride
        {10, 2, 13, 29},               // the same for 3-byte pixels
        {0, 4, 4, 16},                 // empty
        {4, -1, 4, 16},                // negative
        {4, 4, 4, -16},                // negative stride
        {1, 19999, 4, 0xFFFFFFFFll},   // an 80 TB pixel block
        {19999, 19999, 4, 79996},      // a 1.6 GB pixel block
        {10000, 8000, 13, 30000},      // block within bounds, RGBA working bitmap 320 MB
        {0x7FFFFFFFFFFFFFFF, 2, 4, 4}, // products would overflow
    };
    for (const BinHeader &header : refused) {
        EXPECT_FALSE(BinIO::pixels(picture, header))
            << header.w << "x" << header.h << " fmt " << header.fmt << " bpl " << header.bpl;
    }
    // The header is valid here, so the refusal comes from the null picture.
    EXPECT_FALSE(BinIO::pixels(QImage(), BinHeader{4, 4, 4, 16}));
}

TEST(BinIO, WriteLaysOutTheFileAndReplacesAnOldOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("knob.bin"));
    const BinHeader header{3, 2, 13, 12};
    // 24 bytes are two rows of 12, the amount the header announces.
    BinIO::write(QByteArray(24, 'a'), header, path);
    BinIO::write(QByteArray(24, 'b'), header, path);

    const QByteArray bytes = fileBytes(path);
    EXPECT_EQ(bytes, headerBytes(3, 2, 13, 12) + QByteArray(24, 'b'));
    EXPECT_EQ(BinIO::readHeader(path), header);
    // A temporary or backup file left beside the target would show up in this list.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("knob.bin")});
}

TEST(BinIO, WriteFailureNamesTheFile)
{
    QTemporaryDir dir;
    // An ordinary file stands where the path needs a folder, so the write fails whatever
    // permissions the user running the test has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        BinIO::write(QByteArray(4, 'x'), BinHeader{1, 1, 4, 4},
                     dir.filePath(QStringLiteral("file/knob.bin")));
        // Without this line a write that returned normally would pass the test.
        FAIL() << "expected an OperationError";
    } catch (const OperationError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("knob.bin")))
            << error.message().toStdString();
    }
}
