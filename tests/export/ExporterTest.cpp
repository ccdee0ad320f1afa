/*
 * Exports designs into temporary folders and checks the files written, the files removed or kept,
 * the warnings and the errors. A test usually changes a fresh request(), runs Exporter::exportSkin
 * and compares the skin directory with literal content or with a snapshot() taken before. The
 * two-tone photo makes a pixel's colour tell which half of the canvas it came from. A folder that
 * already holds visible files is refused unless it looks like a skin, so tests that place files
 * first call earlierSkin() or write a marker. Some tests need ffmpeg, and one needs the German
 * locale.
 */
#include "export/Exporter.h"
#include "DecimalCommaLocale.h"
#include "PoolLimit.h"
#include "TempHome.h"
#include "export/ExportError.h"
#include "export/Raster.h"
#include "model/SkinFontColor.h"
#include "model/SkinRegion.h"
#include "platform/AppPaths.h"
#include "platform/WorkerPool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>

namespace {

// The two comment lines that open regions.txt. Tests cut them off by their byte length to compare
// the region lines alone, and they are why the first region stands at line index 2.
const QByteArray regionsHeaderBytes =
    QByteArray("# 分区皮肤：名称 x y w h [不透明度]    (x/y/w/h 为窗口宽高的比例 0~1)\n"
               "# 图片放同目录：<名称>.png\n");

QImage solid(int w, int h, const QColor &color)
{
    // A QImage made from a size and a format starts with undefined pixels, so the fill below is
    // what gives the picture its content.
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// A photo of the canvas's proportions, red in its upper half and blue in its lower half.
QImage twoTonePhoto()
{
    // Exactly a quarter of the 1512x932 canvas in each direction, so the photo fits without
    // cropping. Rows 0 to 115 become red and rows 116 to 232 stay blue, which puts the colour
    // change at row 464 of the canvas.
    QImage photo = solid(378, 233, Qt::blue);
    for (int y = 0; y < photo.height() / 2; ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            photo.setPixelColor(x, y, Qt::red);
        }
    }
    return photo;
}

// Creates the parent folders first because QImage::save does not. PNG keeps the colours exact, so
// tests can compare single pixels, and the returned path lets a call stand where a path is needed.
QString savePicture(const QImage &picture, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
    return path;
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that cares
// about the difference has to ask QFileInfo::exists as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below dir with its content, to compare a directory before and after.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    // Keys are paths relative to dir, so snapshots of two different folders can be compared with
    // each other. Folders get a placeholder as content, which makes an empty folder count too.
    // Times are not recorded: a file rewritten with the same bytes looks unchanged.
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        entries.insert(relative, it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return entries;
}

QStringList entryNames(const QString &dir)
{
    // Lists one level, hidden entries included, so the marker file shows up. QDir::Name sorts with
    // regard to case, which is why the expected lists put Cover.PNG before b.png.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes dir look like a skin directory an earlier export wrote, so that the export cleans it up.
QString earlierSkin(const QString &dir)
{
    // The presence of regions.txt is what counts. Without it or the marker, a folder in which a
    // test has placed pictures would be refused before any clean-up.
    writeTestFile(dir + "/regions.txt", regionsHeaderBytes);
    return dir;
}

// The zeros are what a missing or non-PNG file yields, so a comparison with a real size fails
// instead of reading past the data.
struct PngHeader
{
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = 0;
};

// The IHDR fields of a PNG file: colour type 6 is RGBA.
PngHeader pngHeader(const QString &path)
{
    const QByteArray bytes = readFile(path);
    // A PNG begins with an 8-byte signature, then the 4-byte length and 4-byte type of IHDR, so
    // the width starts at byte 16, the height at 20, the bit depth is byte 24 and the colour type
    // byte 25. Reading the last of them takes at least 26 bytes.
    if (bytes.size() < 26 || !bytes.startsWith("\x89PNG")) {
        return {};
    }
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    return {int(qFromBigEndian<quint32>(data + 16)), int(qFromBigEndian<quint32>(data + 20)),
            data[24], data[25]};
}

// The 16 bytes before an icon's pixels: four little-endian 32-bit numbers at offsets 0, 4, 8 and
// 12. Written byte order is fixed here, so the result does not depend on the machine.
QByteArray binHeader(quint32 w, quint32 h, quint32 fmt, quint32 bpl)
{
    QByteArray bytes(16, '\0');
    auto *data = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian(w, data);
    qToLittleEndian(h, data + 4);
    qToLittleEndian(fmt, data + 8);
    qToLittleEndian(bpl, data + 12);
    return bytes;
}

// Describes a template without opening its file. The caller has to pass the same numbers it wrote
// with binHeader(), or the description and the file disagree.
IconTemplate iconTemplate(const QString &name, const QString &path, qint64 w, qint64 h, qint64 fmt,
                          qint64 bpl)
{
    IconTemplate t;
    t.name = name;
    t.path = path;
    t.header.w = w;
    t.header.h = h;
    t.header.fmt = fmt;
    t.header.bpl = bpl;
    return t;
}

// The region has no picture of its own, so the export cuts its picture from the canvas. The
// opacity of 0.5 is the 0.50 at the end of the expected region lines.
SkinRegion region(const QString &key, double x, double y, double w, double h)
{
    SkinRegion r;
    r.key = key;
    r.title = key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.opacity = 0.5;
    return r;
}

// A one-second 64 × 36 clip made once for the whole test program.
QString testClip()
{
    // Both statics are set up on the first call and kept until the program ends, and the folder
    // comes first because the clip is written into it. Later callers get the same path without
    // running ffmpeg again.
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    static const QString clip = [] {
        const QString path = dir->filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                      QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc=size=64x36:rate=10"), QStringLiteral("-t"),
                      QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path});
        ffmpeg.waitForFinished(30000);
        // Both conditions have to hold, or the path is empty and callers stop with an assertion.
        // One second at 10 frames a second gives the 10 frames that the tests count.
        return ffmpeg.exitCode() == 0 && QFileInfo::exists(path) ? path : QString();
    }();
    return clip;
}

// Runs body and expects an ExportError of the given kind. Comparing just the start of the message
// leaves out endings such as a system's own error text. A run without an error is recorded as a
// failure but does not end the test, and an exception of another type passes through to the test
// framework.
template <typename Body>
void expectExportError(Body body, ExportError::Kind kind, const QString &messagePrefix)
{
    try {
        body();
        ADD_FAILURE() << "no error for " << messagePrefix.toStdString();
    } catch (const ExportError &error) {
        EXPECT_EQ(error.kind(), kind) << error.message().toStdString();
        EXPECT_TRUE(error.message().startsWith(messagePrefix))
            << error.message().toStdString() << " does not start with "
            << messagePrefix.toStdString();
    }
}

} // namespace

class ExporterTest : public TempHomeTest
{
protected:
    QString root() const { return m_home.root() + QStringLiteral("/skins"); }
    QString skinDir(const QString &name = QStringLiteral("测试")) const
    {
        return root() + QLatin1Char('/') + name;
    }

    // Builds a new request on each call, so a test can change its copy freely. The default regions
    // are topbar and library, which is why counts in several tests start at two.
    ExportRequest request() const
    {
        ExportRequest r;
        r.image = twoTonePhoto();
        r.regions = SkinRegion::defaults();
        r.fontColor = SkinFontColor::defaultColor();
        r.skinName = QStringLiteral("测试");
        r.exportRoot = root();
        return r;
    }
};

TEST(ExporterName, SafeSkinName)
{
    // Outer white space goes first, then slashes, colons, control characters, line separators and
    // lone surrogates become underscores: "  a/b:c \n" turns into "a/b:c" and then "a_b_c".
    // Nothing left gives the default name. Inner spaces, leading dots and complete surrogate pairs
    // stay. The literal with \x01 is split because a following b would be read as part of the
    // hexadecimal number.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  a/b:c \n"), QStringLiteral("a_b_c")},
        {QStringLiteral(" \t\n "), QStringLiteral("我的皮肤")},
        {QString(), QStringLiteral("我的皮肤")},
        {QStringLiteral("my  skin"), QStringLiteral("my  skin")},
        {QStringLiteral("默认:1"), QStringLiteral("默认_1")},
        {QStringLiteral("../x"), QStringLiteral(".._x")},
        {QStringLiteral("a..b"), QStringLiteral("a..b")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        // Names made only of dots would name the export root or its parent.
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(" .. "), QStringLiteral("__")},
        {QStringLiteral("..."), QStringLiteral("___")},
        // Control characters would split report lines; half a surrogate pair names no folder.
        {QStringLiteral("two\nlines"), QStringLiteral("two_lines")},
        {QStringLiteral("a\x01"
                        "b\x7f"),
         QStringLiteral("a_b_")},
        {QStringLiteral("a\u0085b\u2028c"), QStringLiteral("a_b_c")},
        {QStringLiteral("x") + QChar(0xD800), QStringLiteral("x_")},
        {QChar(0xDC00) + QStringLiteral("x"), QStringLiteral("_x")},
        {QStringLiteral("\U0001F3B5"), QStringLiteral("\U0001F3B5")},
        {QStringLiteral(".\n."), QStringLiteral("._.")},
    };
    for (const auto &[name, expected] : cases) {
        EXPECT_EQ(Exporter::safeSkinName(name), expected) << name.toStdString();
    }
}

TEST(ExporterName, SafeSkinNameOfGeneratedNames)
{
    // A small alphabet of troublesome characters makes bad combinations frequent. It holds several
    // kinds of white space, control characters, both separators, the dot, and the two halves of
    // one surrogate pair, which are valid only in the right order and side by side.
    static const char16_t units[] = {u'a', u' ', u'\t',  u'\n',  0x01,   0x85,   u'/',  u':',
                                     u'.', 0xA0, 0x3000, 0x2029, 0x4E2D, 0xD83C, 0xDFB5};
    // A fixed seed gives the same names on every run, so a failure can be repeated.
    std::mt19937 random(5);
    for (int round = 0; round < 20000; ++round) {
        QString name;
        const int length = int(random() % 10);
        for (int i = 0; i < length; ++i) {
            name += QChar(units[random() % std::size(units)]);
        }
        const QString safe = Exporter::safeSkinName(name);
        // The failing name is printed as code units because many of the names cannot be shown as
        // text.
        std::string hex;
        for (const QChar c : name) {
            hex += QString::number(c.unicode(), 16).toStdString() + ' ';
        }
        // Cleaning a cleaned name must change nothing. Otherwise a name taken from an earlier
        // folder could lead to a second folder.
        ASSERT_EQ(Exporter::safeSkinName(safe), safe) << hex;
        ASSERT_FALSE(safe.isEmpty()) << hex;
        ASSERT_FALSE(safe.contains(QLatin1Char('/')) || safe.contains(QLatin1Char(':'))) << hex;
        ASSERT_NE(safe, QStringLiteral(".")) << hex;
        ASSERT_NE(safe, QStringLiteral("..")) << hex;
        // A lone surrogate has no UTF-8 form and would come back as a replacement character, so an
        // unchanged round trip proves that none is left.
        ASSERT_EQ(QString::fromUtf8(safe.toUtf8()), safe) << hex;
        for (const QChar c : safe) {
            ASSERT_NE(c.category(), QChar::Other_Control) << hex;
        }
    }
}

TEST(ExporterName, LibraryBandTop)
{
    struct Case
    {
        double slotMid, slotLibrary;
        const char *expected;
    };
    // The expected values fit a middle value held between 0.05 and 0.90 and a band top at least
    // 0.02 below it on the page but no further than 0.98. So 0.02 counts as 0.05 and gives 0.070,
    // 0.95 counts as 0.90 and gives 0.920, and 0.5 with 0.3 gives 0.520. With 0.42 and 0.64 no
    // limit applies.
    const Case cases[] = {
        {0.02, 0.03, "0.070"}, {0.95, 0.5, "0.920"}, {0.5, 0.99, "0.980"}, {0.5, 0.3, "0.520"},
        {0.42, 0.64, "0.640"}, {0.05, 0.0, "0.070"}, {0.9, 0.0, "0.920"},
    };
    for (const Case &c : cases) {
        const double y0 = Exporter::libraryBandTop(c.slotMid, c.slotLibrary);
        // Compared as text with three decimals, the form bg_slots.txt uses, so tiny floating-point
        // differences do not matter.
        EXPECT_EQ(QString::number(y0, 'f', 3), QLatin1String(c.expected))
            << c.slotMid << " / " << c.slotLibrary;
    }
}

TEST_F(ExporterTest, ReferenceDesignWritesEveryFileUnderADecimalCommaLocale)
{
    const DecimalCommaLocale locale;
    // Without the locale the numbers would get their decimal points anyway and the test would
    // prove nothing, so it fails instead of passing silently.
    ASSERT_TRUE(locale.active()) << "the de_DE.UTF-8 locale is not installed (locales-all)";
    ExportRequest r = request();
    // Appends four grid regions to the two default ones, which gives the count of six below and
    // the order of the lines in regions.txt.
    r.regions += SkinRegion::gridLayout(4);

    const ExportResult result = Exporter::exportSkin(r);

    EXPECT_EQ(result.dir, skinDir());
    EXPECT_EQ(result.regionCount, 6);
    EXPECT_EQ(result.iconCount, 0);
    EXPECT_TRUE(result.warnings.isEmpty());
    // This is the size of the canvas as drawn. The background.png made from it is smaller, because
    // exported pictures are reduced to 1200 pixels on their longer side.
    EXPECT_EQ(result.canvasPixels, QSize(1512, 932));
    const QString dir = skinDir();
    EXPECT_EQ(entryNames(dir),
              QStringList({".vellacor-skin", "background.opacity", "background.png",
                           "bg_library.transform", "bg_slots.txt", "font.color", "library.png",
                           "regions.txt", "topbar.png", "video.font.color", "zone1.png",
                           "zone2.png", "zone3.png", "zone4.png"}));

    // Names are padded to ten characters and followed by a space, positions have three decimals
    // and the opacity has two. The dots must stay dots although both the C library and Qt are set
    // to a comma.
    EXPECT_EQ(readFile(dir + "/regions.txt"), regionsHeaderBytes +
                                                  "topbar     0.000 0.000 1.000 0.065 0.55\n"
                                                  "library    0.000 0.495 1.000 0.505 0.40\n"
                                                  "zone1      0.010 0.010 0.485 0.485 0.50\n"
                                                  "zone2      0.505 0.010 0.485 0.485 0.50\n"
                                                  "zone3      0.010 0.505 0.485 0.485 0.50\n"
                                                  "zone4      0.505 0.505 0.485 0.485 0.50\n");
    EXPECT_EQ(readFile(dir + "/background.opacity"), "0.35\n");
    EXPECT_EQ(readFile(dir + "/font.color"), "#F2F5F7\n");
    EXPECT_EQ(readFile(dir + "/video.font.color"), "#F2F5F7\n");
    EXPECT_EQ(readFile(dir + "/bg_slots.txt"),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.640 1.000 1.00\n"));
    EXPECT_EQ(readFile(dir + "/bg_library.transform"), "1.000 0.000 0.000\n");

    // Sizes come from the canvas and are then limited to 1200. For topbar, 0.065 of 932 is 60.58,
    // so 61 rows; 1512x61 reduced to a width of 1200 gives 48 rows. For zone1, 0.485 of 1512 and
    // of 932 gives 733x452, which is below the limit and stays.
    const std::pair<const char *, QSize> sizes[] = {
        {"topbar.png", {1200, 48}}, {"library.png", {1200, 374}},    {"zone1.png", {733, 452}},
        {"zone4.png", {733, 452}},  {"background.png", {1200, 740}},
    };
    for (const auto &[name, size] : sizes) {
        const PngHeader header = pngHeader(dir + "/" + name);
        EXPECT_EQ(QSize(header.width, header.height), size) << name;
        EXPECT_EQ(header.bitDepth, 8) << name;
        EXPECT_EQ(header.colourType, 6) << name;
    }

    // Each region shows its own part of the photo.
    const QImage topbar(dir + "/topbar.png");
    const QImage library(dir + "/library.png");
    const QImage background(dir + "/background.png");
    EXPECT_EQ(topbar.pixelColor(600, 24), QColor(Qt::red));
    EXPECT_EQ(library.pixelColor(600, 370), QColor(Qt::blue));
    EXPECT_EQ(background.pixelColor(600, 10), QColor(Qt::red));
    EXPECT_EQ(background.pixelColor(600, 730), QColor(Qt::blue));
    // The region's opacity of 0.55 is written to regions.txt as a number. The picture itself stays
    // opaque, or the opacity would take effect twice.
    EXPECT_EQ(topbar.pixelColor(0, 0).alpha(), 255);
}

TEST_F(ExporterTest, ThirtyRegionsKeepTheFirstTwentyFour)
{
    const QString dir = earlierSkin(skinDir());
    // Leftovers of an earlier, larger design. They carry the names of exactly those regions that
    // are now dropped, so the loop at the end also shows that dropped regions count as stale.
    for (int i = 25; i <= 30; ++i) {
        writeTestFile(dir + QStringLiteral("/zone%1.png").arg(i), "stale");
    }
    ExportRequest r = request();
    r.regions = SkinRegion::gridLayout(30);

    const ExportResult result = Exporter::exportSkin(r);

    EXPECT_EQ(result.regionCount, 24);
    EXPECT_EQ(result.warnings,
              QStringList{QStringLiteral("引擎最多读取 24 个区域，已忽略第 25 个之后的 6 个")});
    const QList<QByteArray> lines = readFile(dir + "/regions.txt").split('\n');
    ASSERT_EQ(lines.size(), 2 + 24 + 1); // the last line feed leaves an empty piece
    // Two comment lines and 24 regions fill indexes 0 to 25, so the last region that is kept
    // stands at index 25.
    EXPECT_TRUE(lines.at(25).startsWith("zone24     "));
    for (int i = 1; i <= 30; ++i) {
        EXPECT_EQ(QFileInfo::exists(dir + QStringLiteral("/zone%1.png").arg(i)), i <= 24) << i;
    }
}

TEST_F(ExporterTest, NoRegionsWritesTheCommentLinesOnly)
{
    // The first export leaves topbar.png and library.png behind. The second one has no regions and
    // must remove them, which the list of names below confirms.
    Exporter::exportSkin(request());
    ExportRequest r = request();
    r.regions.clear();

    const ExportResult result = Exporter::exportSkin(r);

    const QString dir = skinDir();
    EXPECT_EQ(result.regionCount, 0);
    EXPECT_EQ(readFile(dir + "/regions.txt"), regionsHeaderBytes);
    EXPECT_EQ(entryNames(dir),
              QStringList({".vellacor-skin", "background.opacity", "background.png",
                           "bg_library.transform", "bg_slots.txt", "font.color", "regions.txt",
                           "video.font.color"}));
}

TEST_F(ExporterTest, SkinNameNamesTheDirectory)
{
    ExportRequest r = request();
    r.skinName = QStringLiteral(" a/b:c ");
    EXPECT_EQ(Exporter::exportSkin(r).dir, skinDir(QStringLiteral("a_b_c")));
    EXPECT_TRUE(QFileInfo::exists(skinDir(QStringLiteral("a_b_c")) + "/regions.txt"));

    // White space alone cleans to nothing, so the export goes to the folder with the default name
    // and not into the export root itself.
    r.skinName = QStringLiteral("   ");
    EXPECT_EQ(Exporter::exportSkin(r).dir, skinDir(QStringLiteral("我的皮肤")));
    EXPECT_TRUE(QFileInfo::exists(skinDir(QStringLiteral("我的皮肤")) + "/regions.txt"));
}

TEST_F(ExporterTest, SkinNamesThatNoFolderCanHoldAreCleaned)
{
    // Half a surrogate pair, as a damaged project file may hold it, and a line feed.
    const std::pair<QString, QString> names[] = {
        {QString(QChar(0xDC00)) + QStringLiteral("皮肤"), QStringLiteral("_皮肤")},
        {QStringLiteral("two\nlines"), QStringLiteral("two_lines")},
    };
    for (const auto &[name, folder] : names) {
        ExportRequest r = request();
        r.skinName = name;
        EXPECT_EQ(Exporter::exportSkin(r).dir, skinDir(folder));
        EXPECT_TRUE(QFileInfo::exists(skinDir(folder) + "/regions.txt"));
    }
}

TEST_F(ExporterTest, FolderThatIsNoSkinIsLeftAlone)
{
    struct Case
    {
        const char *name;
        QStringList files; // the folder's content before the export
        bool exported;     // false: refused, nothing changed
    };
    // A folder is taken over when it shows no visible entry or holds regions.txt or the marker. A
    // single picture or a sub-folder is enough for a refusal, and a hidden file beside a visible
    // one does not help. Hidden entries alone count as an empty folder.
    const Case cases[] = {
        {"pictures", {"holiday.png", "notes.txt"}, false},
        {"one picture", {"cat.png"}, false},
        {"a sub-folder", {"2019/holiday.png"}, false},
        {"hidden and more", {".DS_Store", "deck.png"}, false},
        {"hidden only", {".DS_Store", ".hidden/x"}, true},
        {"empty", {}, true},
        {"earlier skin", {"regions.txt", "old.png"}, true},
        {"begun export", {".vellacor-skin", "old.png"}, true},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString dir = skinDir(name);
        QDir().mkpath(dir);
        for (const QString &file : c.files) {
            writeTestFile(dir + "/" + file, "mine");
        }
        const QMap<QString, QByteArray> before = snapshot(dir);
        ExportRequest r = request();
        r.skinName = name;
        if (c.exported) {
            EXPECT_EQ(Exporter::exportSkin(r).dir, dir) << c.name;
            EXPECT_TRUE(QFileInfo::exists(dir + "/regions.txt")) << c.name;
            // Says something for the two cases that start with old.png: the export accepted the
            // folder as a skin and cleaned it.
            EXPECT_FALSE(QFileInfo::exists(dir + "/old.png")) << c.name;
            continue;
        }
        try {
            Exporter::exportSkin(r);
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const ExportError &error) {
            EXPECT_EQ(error.kind(), ExportError::Kind::NotSkinFolder) << c.name;
            EXPECT_TRUE(error.message().contains(QStringLiteral("「") + dir + QStringLiteral("」")))
                << error.message().toStdString();
        }
        // The refusal has to come before the first write or delete, the marker file included.
        EXPECT_EQ(snapshot(dir), before) << c.name;
    }

    // A link to a folder of other files is refused alike.
    const QString elsewhere = m_home.root() + "/Pictures";
    writeTestFile(elsewhere + "/holiday.png", "mine");
    // The link's own name lies inside the export root, so the check has to look at what the linked
    // folder contains.
    ASSERT_TRUE(QFile::link(elsewhere, skinDir(QStringLiteral("linked"))));
    ExportRequest linked = request();
    linked.skinName = QStringLiteral("linked");
    expectExportError([&] { Exporter::exportSkin(linked); }, ExportError::Kind::NotSkinFolder,
                      QStringLiteral("文件夹「"));
    EXPECT_EQ(readFile(elsewhere + "/holiday.png"), "mine");
}

TEST_F(ExporterTest, ExportThatStoppedHalfWayIsStillASkinDirectory)
{
    // A library video that cannot be read stops the export after the pictures, before
    // regions.txt.
    ExportRequest r = request();
    r.regions = {region(QStringLiteral("a"), 0, 0, 0.5, 0.5)};
    // The file exists but holds no video, so the failure comes late, when its frames are to be
    // read, and not at an early check of the inputs.
    r.slotMediaPaths.insert(QStringLiteral("library"),
                            writeTestFile(m_home.path("media/broken.mp4"), "no video"));
    EXPECT_THROW(Exporter::exportSkin(r), OperationError);
    // The state the second export starts from: a picture but no regions.txt. It is accepted all
    // the same, and a.png is removed as stale, so the first export must have left another sign
    // that the folder is a skin.
    ASSERT_TRUE(QFileInfo::exists(skinDir() + "/a.png"));
    ASSERT_FALSE(QFileInfo::exists(skinDir() + "/regions.txt"));

    r.slotMediaPaths.clear();
    r.regions = {region(QStringLiteral("b"), 0, 0, 0.5, 0.5)};
    Exporter::exportSkin(r);
    EXPECT_TRUE(QFileInfo::exists(skinDir() + "/b.png"));
    EXPECT_FALSE(QFileInfo::exists(skinDir() + "/a.png"));
}

TEST_F(ExporterTest, CleanUpRemovesStaleAndLegacyFilesOnly)
{
    const QString dir = earlierSkin(skinDir());
    // These go for different reasons: PNG files that this export does not write, names from older
    // layouts, and library files that no longer apply, since this request has no library
    // background.
    const QStringList removed = {"a.png",      "old.png",      "deck.png",      "deck_l.png",
                                 "deck_r.png", "bg_upper.png", "bg_lower.png",  "512x512_f4.bin",
                                 "deck.white", "video.safe",   "bg_library.png"};
    for (const QString &name : removed) {
        writeTestFile(dir + "/" + name, "old");
    }
    // The clean-up must leave what it cannot recognise: a text file, a .bin without a template of
    // that name, and a picture whose extension is in capitals. The folder made below has a
    // matching name but is not a file.
    const QStringList kept = {"notes.txt", "unknown.bin", "Cover.PNG"};
    for (const QString &name : kept) {
        writeTestFile(dir + "/" + name, "mine");
    }
    QDir().mkpath(dir + "/folder.png");
    ExportRequest r = request();
    r.regions = {region(QStringLiteral("b"), 0.1, 0.1, 0.2, 0.2)};

    Exporter::exportSkin(r);

    EXPECT_EQ(
        entryNames(dir),
        QStringList({".vellacor-skin", "Cover.PNG", "b.png", "background.opacity", "background.png",
                     "bg_library.transform", "bg_slots.txt", "folder.png", "font.color",
                     "notes.txt", "regions.txt", "unknown.bin", "video.font.color"}));
    for (const QString &name : kept) {
        EXPECT_EQ(readFile(dir + "/" + name), "mine") << name.toStdString();
    }
}

TEST_F(ExporterTest, UnreadableRegionPictureLeavesTheDirectoryUntouched)
{
    const QString garbage = writeTestFile(m_home.path("pictures/garbage.png"), "not a picture");
    const QString missing = m_home.path("pictures/missing.png");
    Exporter::exportSkin(request());
    // A stale picture that a clean-up would delete. If it is still there after the error, the
    // region pictures were checked before anything was removed.
    writeTestFile(skinDir() + "/old.png", "old");
    const QMap<QString, QByteArray> before = snapshot(skinDir());

    // A present but empty path is a picture that cannot be read, not "no picture".
    for (const QString &path : {missing, garbage, QString()}) {
        ExportRequest r = request();
        SkinRegion zone3 = region(QStringLiteral("zone3"), 0.1, 0.1, 0.3, 0.3);
        zone3.imagePath = path;
        r.regions.append(zone3);
        // Differs from the 0.35 of the first export, so writing background.opacity too early would
        // show up in the snapshot.
        r.backgroundOpacity = 0.9;
        try {
            Exporter::exportSkin(r);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const ExportError &error) {
            EXPECT_EQ(error.kind(), ExportError::Kind::RegionImage);
            EXPECT_EQ(error.message(), QStringLiteral("区域「zone3」的单独图片无法读取：") + path);
        }
        EXPECT_EQ(snapshot(skinDir()), before) << path.toStdString();
    }
}

TEST_F(ExporterTest, CircularRegionsAreMaskedOnce)
{
    // 200 × 200 pixels in the 1512 × 932 canvas.
    const SkinRegion square =
        region(QStringLiteral("disc"), 0.1, 0.1, 200.0 / 1512.0, 200.0 / 932.0);
    // The mask applied once to an opaque square gives the reference alpha for each pixel of the
    // exported discs.
    const std::optional<QImage> mask = Exporter::circularMasked(solid(200, 200, Qt::white));
    ASSERT_TRUE(mask);
    const QString ownPicture = savePicture(solid(40, 40, Qt::green), m_home.path("own.png"));

    for (const bool withOwnPicture : {false, true}) {
        SkinRegion disc = square;
        disc.isCircle = true;
        if (withOwnPicture) {
            disc.imagePath = ownPicture;
        }
        ExportRequest r = request();
        r.regions = {disc};
        Exporter::exportSkin(r);

        const QImage picture =
            QImage(skinDir() + "/disc.png").convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(200, 200));
        EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(picture.pixelColor(199, 199).alpha(), 0);
        // Without its own picture the disc shows the canvas. Its centre lies at about row 193 of
        // 932, in the red half.
        EXPECT_EQ(picture.pixelColor(100, 100),
                  withOwnPicture ? QColor(Qt::green) : QColor(Qt::red));
        // The edge is the mask's anti-aliased edge, not that edge applied twice.
        int partial = 0;
        int mismatched = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 200; ++x) {
                const int alpha = qAlpha(picture.pixel(x, y));
                partial += alpha > 0 && alpha < 255;
                // A mask applied twice would square the edge's alpha: 128 would drop to about 64
                // and count as a mismatch. A difference of one is allowed for rounding when the
                // colours are multiplied by alpha and back.
                mismatched += std::abs(alpha - qAlpha(mask->pixel(x, y))) > 1;
            }
        }
        // Makes sure that the disc has a soft edge at all; with a hard edge the comparison above
        // would have little to find.
        EXPECT_GT(partial, 100) << withOwnPicture;
        EXPECT_EQ(mismatched, 0) << withOwnPicture;
    }
}

TEST_F(ExporterTest, LibraryBackgroundSwitches)
{
    const QString clip = testClip();
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    const QString dir = skinDir();
    const QString frames = dir + "/bg_library_frames";

    // The four exports go into the same folder in turn: video, still picture, GIF, nothing. Each
    // must write its own kind of library background and remove what the one before it left, so
    // their order matters.
    ExportRequest video = request();
    video.slotMediaPaths.insert(QStringLiteral("library"), clip);
    video.slotOpacity.insert(QStringLiteral("library"), 0.5);
    video.slotMid = 0.5;
    video.slotLibrary = 0.3;
    video.libraryScale = 1.5;
    video.libraryOffsetX = -0.25;
    video.libraryOffsetY = 0.125;
    Exporter::exportSkin(video);
    EXPECT_EQ(QDir(frames).entryList(QDir::Files).size(), 10);
    EXPECT_TRUE(QFileInfo::exists(frames + "/f0001.jpg"));
    EXPECT_EQ(readFile(dir + "/bg_library.fps"), "10.000\n");
    // slotLibrary 0.3 lies above slotMid 0.5, so the band starts 0.02 below the middle, at 0.520.
    // The 0.50 is the slot's opacity.
    EXPECT_EQ(readFile(dir + "/bg_slots.txt"),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.520 1.000 0.50\n"));
    EXPECT_EQ(readFile(dir + "/bg_library.transform"), "1.500 -0.250 0.125\n");

    ExportRequest still = request();
    still.slotImages.insert(QStringLiteral("library"), solid(1600, 800, Qt::yellow));
    Exporter::exportSkin(still);
    EXPECT_FALSE(QFileInfo::exists(frames));
    EXPECT_FALSE(QFileInfo::exists(dir + "/bg_library.fps"));
    const PngHeader header = pngHeader(dir + "/bg_library.png");
    EXPECT_EQ(QSize(header.width, header.height), QSize(1200, 600));

    // The media path wins over a still picture; the extension is compared in lower case.
    const QByteArray gifBytes = "GIF89a copied byte for byte";
    // Starts from the still request, so both a picture and a media path are set for the library.
    ExportRequest gif = still;
    gif.slotMediaPaths.insert(QStringLiteral("library"),
                              writeTestFile(m_home.path("media/Loop.GIF"), gifBytes));
    Exporter::exportSkin(gif);
    EXPECT_EQ(readFile(dir + "/bg_library.gif"), gifBytes);
    EXPECT_FALSE(QFileInfo::exists(dir + "/bg_library.png"));
    EXPECT_FALSE(QFileInfo::exists(frames));

    Exporter::exportSkin(request());
    EXPECT_FALSE(QFileInfo::exists(dir + "/bg_library.gif"));
    EXPECT_EQ(readFile(dir + "/bg_slots.txt"),
              QByteArray("# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.640 1.000 1.00\n"));
}

TEST_F(ExporterTest, FramesFolderIsKeptOrReplaced)
{
    const QString dir = earlierSkin(skinDir());
    const QString frames = dir + "/bg_library_frames";
    writeTestFile(frames + "/f0001.jpg", "one");
    writeTestFile(frames + "/f0002.jpg", "two");
    writeTestFile(dir + "/bg_library.fps", "7.500\n");
    const QMap<QString, QByteArray> framesBefore = snapshot(frames);

    // Its own folder, named through a path that is not in standard form.
    ExportRequest own = request();
    // The source is also the destination here. If the export failed to see that both paths mean
    // the same folder, clearing the destination would destroy the frames before they were copied.
    own.slotMediaPaths.insert(QStringLiteral("library"), dir + "/./bg_library_frames/");
    Exporter::exportSkin(own);
    EXPECT_EQ(snapshot(frames), framesBefore);
    EXPECT_EQ(readFile(dir + "/bg_library.fps"), "7.500\n");

    const QString other = m_home.path("media/frames");
    writeTestFile(other + "/f0001.jpg", "new");
    writeTestFile(other + "/sub/f0009.jpg", "nested");
    ExportRequest copied = request();
    copied.slotMediaPaths.insert(QStringLiteral("library"), other);
    Exporter::exportSkin(copied);
    // Equal snapshots mean that the nested file came along and that f0002.jpg of the old folder is
    // gone: the folder is replaced, not merged.
    EXPECT_EQ(snapshot(frames), snapshot(other));
    // The chosen folder has no frame rate beside it, so the skin's earlier value stays.
    EXPECT_EQ(readFile(dir + "/bg_library.fps"), "7.500\n");
}

TEST_F(ExporterTest, FramesFolderOfAnotherSkinBringsItsFrameRate)
{
    const QString dir = earlierSkin(skinDir());

    struct Case
    {
        const char *name;
        QString folder;
        // The bg_library.fps beside the chosen folder; none when empty.
        QByteArray besideRate;
        QByteArray expected;
    };
    const QList<Case> cases = {
        // Another skin directory's own frames, named through a path not in standard form.
        {"skin frames", m_home.path("skins/舞台 A/bg_library_frames"), "12.000\n", "12.000\n"},
        {"skin frames, trailing slash", m_home.path("skins/舞台 B/bg_library_frames") + "/./",
         "24.000\n", "24.000\n"},
        // A folder of another name, or without a rate beside it, leaves the rate as it is.
        {"other name", m_home.path("skins/舞台 C/frames"), "30.000\n", "7.500\n"},
        {"no rate", m_home.path("skins/舞台 D/bg_library_frames"), "", "7.500\n"},
    };
    for (const Case &c : cases) {
        // Written again for each case, because an earlier case may have replaced the rate.
        writeTestFile(dir + "/bg_library.fps", "7.500\n");
        // The parent folder is taken from this path below. With a trailing "/./" still in place,
        // dir() would name the frames folder itself and the rate would be written in the wrong
        // place.
        const QString folder = QDir::cleanPath(c.folder);
        // The case's name is the frame's content, so the check after the export tells whether this
        // folder was copied or an earlier one is still there.
        writeTestFile(folder + "/f0001.jpg", c.name);
        if (!c.besideRate.isEmpty()) {
            writeTestFile(QFileInfo(folder).dir().filePath("bg_library.fps"), c.besideRate);
        }
        ExportRequest r = request();
        r.slotMediaPaths.insert(QStringLiteral("library"), c.folder);
        Exporter::exportSkin(r);
        EXPECT_EQ(readFile(dir + "/bg_library_frames/f0001.jpg"), QByteArray(c.name)) << c.name;
        EXPECT_EQ(readFile(dir + "/bg_library.fps"), c.expected) << c.name;
    }
}

TEST_F(ExporterTest, IconsAreWrittenSkippedAndCleanedUp)
{
    const QString templates = AppPaths::kitDir() + "/skins/default";
    // Each template is a 16-byte header followed by height times row length: knob has 2 rows of 8
    // bytes, fader 1 row of 12. The meter template differs from knob in its format number alone,
    // so that number is what gets it skipped.
    writeTestFile(templates + "/knob.bin", binHeader(2, 2, 4, 8) + QByteArray(16, '\0'));
    writeTestFile(templates + "/meter.bin", binHeader(2, 2, 7, 8) + QByteArray(16, '\0'));
    writeTestFile(templates + "/fader.bin", binHeader(3, 1, 13, 12) + QByteArray(12, '\0'));
    writeTestFile(templates + "/stale.bin", binHeader(1, 1, 4, 4) + QByteArray(4, '\0'));
    // Needs a disk that tells capitals from small letters, or this would be the same file as the
    // one above.
    writeTestFile(templates + "/Stale.BIN", binHeader(1, 1, 4, 4) + QByteArray(4, '\0'));
    const QString dir = earlierSkin(skinDir());
    writeTestFile(dir + "/stale.bin", "from an earlier export");
    writeTestFile(dir + "/Stale.BIN", "from an earlier export");
    writeTestFile(dir + "/STALE.BIN", "no template of this name");
    writeTestFile(dir + "/unknown.bin", "no template of this name");
    writeTestFile(dir + "/knob.bin", "old replacement");

    ExportRequest r = request();
    // One icon that works, one with an unsupported format and one with a null picture. The last
    // two become warnings in the order of the list, and the export goes on.
    r.icons = {
        {iconTemplate("knob.bin", templates + "/knob.bin", 2, 2, 4, 8), solid(4, 4, Qt::red)},
        {iconTemplate("meter.bin", templates + "/meter.bin", 2, 2, 7, 8), solid(4, 4, Qt::red)},
        {iconTemplate("fader.bin", templates + "/fader.bin", 3, 1, 13, 12), QImage()},
    };
    const ExportResult result = Exporter::exportSkin(r);

    EXPECT_EQ(result.iconCount, 1);
    EXPECT_EQ(result.warnings, QStringList({QStringLiteral("meter.bin：不支持的格式 fmt 7，已跳过"),
                                            QStringLiteral("fader.bin：生成像素失败，已跳过")}));
    const QByteArray knob = readFile(dir + "/knob.bin");
    // The header plus two rows of 8 bytes: the 4x4 picture has been fitted to the template's 2x2
    // pixels.
    ASSERT_EQ(knob.size(), 16 + 2 * 8);
    EXPECT_EQ(knob.left(16), binHeader(2, 2, 4, 8));
    EXPECT_EQ(knob.mid(16, 4), QByteArray("\x00\x00\xff\xff", 4)); // blue, green, red, alpha
    EXPECT_FALSE(QFileInfo::exists(dir + "/meter.bin"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/fader.bin"));
    // stale.bin is no longer among the icons, but a template of that name exists, which marks it
    // as something an earlier export wrote. Without a template, as for unknown.bin, the file is
    // left alone.
    EXPECT_FALSE(QFileInfo::exists(dir + "/stale.bin"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/Stale.BIN")) << "the extension ignores case";
    EXPECT_EQ(readFile(dir + "/STALE.BIN"), "no template of this name") << "the name does not";
    EXPECT_EQ(readFile(dir + "/unknown.bin"), "no template of this name");
}

TEST_F(ExporterTest, FirstFailingFileInOrderDecidesTheError)
{
    struct Case
    {
        QStringList blocked; // made folders, so that writing a file of that name fails
        ExportError::Kind kind;
        QString message;
    };
    // Together the cases fix an order: region pictures as listed, background.png, the one-line
    // text files, bg_slots.txt and at last regions.txt. With zone3.png and zone2.png both blocked,
    // zone2.png is named. The error must not depend on which thread fails first. Pictures report
    // WriteFailed, text files Other.
    const Case cases[] = {
        {{"zone3.png", "zone2.png"}, ExportError::Kind::WriteFailed, "写入失败：zone2.png"},
        {{"background.png", "zone4.png"}, ExportError::Kind::WriteFailed, "写入失败：zone4.png"},
        {{"background.png"}, ExportError::Kind::WriteFailed, "写入失败：background.png"},
        {{"font.color", "regions.txt"}, ExportError::Kind::Other, "写入失败：font.color（"},
        // The one-line files are written side by side; the first in order still decides.
        {{"video.font.color", "font.color"}, ExportError::Kind::Other, "写入失败：font.color（"},
        {{"video.font.color", "background.opacity"},
         ExportError::Kind::Other,
         "写入失败：background.opacity（"},
        {{"video.font.color"}, ExportError::Kind::Other, "写入失败：video.font.color（"},
        {{"bg_slots.txt", "bg_library.transform"},
         ExportError::Kind::Other,
         "写入失败：bg_library.transform（"},
        {{"bg_slots.txt", "regions.txt"}, ExportError::Kind::Other, "写入失败：bg_slots.txt（"},
    };
    int n = 0;
    for (const Case &c : cases) {
        ExportRequest r = request();
        // A new folder for each case keeps the blocked names of one case from affecting the next.
        r.skinName = QStringLiteral("case%1").arg(++n);
        r.regions = SkinRegion::gridLayout(4);
        // A directory an earlier export began but did not finish.
        writeTestFile(skinDir(r.skinName) + "/.vellacor-skin", "");
        for (const QString &name : c.blocked) {
            // The inner folder x keeps the blocking folder from being empty, so it cannot simply
            // be replaced by a file of the same name.
            QDir().mkpath(skinDir(r.skinName) + "/" + name + "/x");
        }
        expectExportError([&] { Exporter::exportSkin(r); }, c.kind, c.message);
    }
}

TEST_F(ExporterTest, NoPictureIsWrittenBeforeTheMarker)
{
    // The pictures encode while the marker is written; a marker that cannot be written stops
    // the export before any of them reaches its file.
    ExportRequest r = request();
    r.regions = SkinRegion::gridLayout(12);
    // The folder that stands in the marker's place is hidden and the only entry, so the skin
    // directory is not refused as someone else's folder and the export gets as far as writing the
    // marker.
    QDir().mkpath(skinDir() + "/.vellacor-skin/x");
    expectExportError([&] { Exporter::exportSkin(r); }, ExportError::Kind::Other,
                      "写入失败：.vellacor-skin（");
    // Partly written or finished pictures in a folder without a marker would make the next export
    // refuse the folder.
    EXPECT_EQ(QDir(skinDir()).entryList({"*.png"}, QDir::Files), QStringList());
}

TEST_F(ExporterTest, DotNamesStayInsideTheExportRoot)
{
    const QString outer = m_home.root() + "/outer";
    const QString exportRoot = outer + "/skins";
    // The pictures have names a clean-up would remove. Should "." or ".." be used as they are, the
    // export root or its parent would be treated as the skin directory, and these files would be
    // lost or the export refused.
    writeTestFile(outer + "/keep.png", "parent");
    writeTestFile(exportRoot + "/keep.png", "root");
    const std::pair<QString, QString> names[] = {{".", "_"}, {"..", "__"}, {"...", "___"}};
    for (const auto &[name, folder] : names) {
        ExportRequest r = request();
        r.skinName = name;
        r.exportRoot = exportRoot;
        EXPECT_EQ(Exporter::exportSkin(r).dir, exportRoot + "/" + folder);
    }
    EXPECT_EQ(readFile(outer + "/keep.png"), "parent");
    EXPECT_EQ(readFile(exportRoot + "/keep.png"), "root");
    EXPECT_FALSE(QFileInfo::exists(outer + "/regions.txt"));
    EXPECT_FALSE(QFileInfo::exists(exportRoot + "/regions.txt"));
}

TEST_F(ExporterTest, SkinDirectoryThatIsALinkIsWrittenThroughTheLink)
{
    const QString elsewhere = earlierSkin(m_home.root() + "/elsewhere");
    writeTestFile(elsewhere + "/notes.txt", "mine");
    // The link needs an existing parent folder, and no export has made the root yet.
    QDir().mkpath(root());
    const QString linked = skinDir(QStringLiteral("linked"));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    ExportRequest r = request();
    r.skinName = QStringLiteral("linked");

    // The result names the link and not its target, so the caller sees the path made from the
    // export root and the skin's name.
    EXPECT_EQ(Exporter::exportSkin(r).dir, linked);
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(readFile(elsewhere + "/notes.txt"), "mine");
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/regions.txt"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/topbar.png"));

    // A link back to the export root, or to a folder holding it, is no skin directory.
    writeTestFile(root() + "/keep.png", "root");
    const QMap<QString, QByteArray> before = snapshot(m_home.root());
    // Both targets contain the export root. Cleaning them as a skin directory would reach the
    // other skins.
    const std::pair<QString, QString> links[] = {{"root", root()}, {"above", m_home.root()}};
    for (const auto &[name, target] : links) {
        ASSERT_TRUE(QFile::link(target, skinDir(name)));
        r.skinName = name;
        expectExportError([&] { Exporter::exportSkin(r); }, ExportError::Kind::Other,
                          QStringLiteral("皮肤目录不在导出文件夹之内，请换一个皮肤名称："));
        // Removes the link and leaves its target, so that the final snapshot can equal the one
        // taken before the links were made.
        QFile::remove(skinDir(name));
    }
    EXPECT_EQ(snapshot(m_home.root()), before);
}

TEST_F(ExporterTest, IconTemplateFolderIsRefused)
{
    const QString templates = AppPaths::kitDir() + "/skins/default";
    ExportRequest r = request();
    // With the default export root, a skin of this name would land exactly in the folder the icon
    // templates are read from.
    r.skinName = QStringLiteral("default");
    r.exportRoot = AppPaths::defaultExportRoot();
    const QString message = QStringLiteral("皮肤目录与图标模板文件夹相同，请换一个皮肤名称：") +
                            AppPaths::defaultExportRoot() + "/default";

    // Refused before the folder exists too, or the exported icons would become templates.
    expectExportError([&] { Exporter::exportSkin(r); }, ExportError::Kind::Other, message);
    EXPECT_FALSE(QFileInfo::exists(templates));

    writeTestFile(templates + "/knob.bin", binHeader(2, 2, 4, 8) + QByteArray(16, '\0'));
    // A PNG that the clean-up would delete if the folder were taken for a skin directory.
    writeTestFile(templates + "/knob.png", "template picture");
    const QMap<QString, QByteArray> before = snapshot(templates);
    expectExportError([&] { Exporter::exportSkin(r); }, ExportError::Kind::Other, message);
    EXPECT_EQ(snapshot(templates), before);

    // A skin directory linked to the template folder is refused as well.
    QDir().mkpath(root());
    ASSERT_TRUE(QFile::link(templates, skinDir(QStringLiteral("tpl"))));
    ExportRequest linked = request();
    linked.skinName = QStringLiteral("tpl");
    expectExportError([&] { Exporter::exportSkin(linked); }, ExportError::Kind::Other,
                      QStringLiteral("皮肤目录与图标模板文件夹相同，请换一个皮肤名称：") +
                          skinDir(QStringLiteral("tpl")));
    EXPECT_EQ(snapshot(templates), before);
}

TEST_F(ExporterTest, OwnLibraryFilesAreReadBeforeTheyWouldBeDeleted)
{
    const QString clip = testClip();
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    const QString dir = earlierSkin(skinDir());
    const QByteArray gifBytes = "GIF89a the skin's own background";
    writeTestFile(dir + "/bg_library.gif", gifBytes);

    ExportRequest gif = request();
    // Source and destination are one file, and its name is also on the list of library files to
    // clear. The bytes must survive both the clearing and the copying.
    gif.slotMediaPaths.insert(QStringLiteral("library"), dir + "/bg_library.gif");
    Exporter::exportSkin(gif);
    EXPECT_EQ(readFile(dir + "/bg_library.gif"), gifBytes);

    ASSERT_TRUE(QFile::copy(clip, dir + "/bg_library.mp4"));
    ExportRequest video = request();
    video.slotMediaPaths.insert(QStringLiteral("library"), dir + "/bg_library.mp4");
    Exporter::exportSkin(video);
    EXPECT_EQ(QDir(dir + "/bg_library_frames").entryList(QDir::Files).size(), 10);
    // The video stays because this export reads from it, while bg_library.gif, the background of
    // the export before, is no longer in use and goes.
    EXPECT_EQ(readFile(dir + "/bg_library.mp4"), readFile(clip));
    EXPECT_FALSE(QFileInfo::exists(dir + "/bg_library.gif"));
}

TEST_F(ExporterTest, RegionPicturesKeptInTheSkinDirectorySurvive)
{
    const QString dir = earlierSkin(skinDir());
    const QString photo = savePicture(solid(30, 20, Qt::green), dir + "/photo.png");
    // This name belongs to an older layout and is removed elsewhere in these tests. Being the
    // picture of a region has to count for more.
    const QString legacyName = savePicture(solid(30, 20, Qt::cyan), dir + "/bg_upper.png");
    const QByteArray photoBytes = readFile(photo);
    const QByteArray legacyBytes = readFile(legacyName);
    ExportRequest r = request();
    SkinRegion one = region(QStringLiteral("zone1"), 0, 0, 0.5, 0.5);
    one.imagePath = photo;
    SkinRegion two = region(QStringLiteral("zone2"), 0.5, 0.5, 0.5, 0.5);
    two.imagePath = legacyName;
    r.regions = {one, two};

    Exporter::exportSkin(r);

    EXPECT_EQ(readFile(photo), photoBytes);
    EXPECT_EQ(readFile(legacyName), legacyBytes);
    // The region's picture is written under its key, zone1.png, beside the photo.png it was made
    // from.
    EXPECT_EQ(QImage(dir + "/zone1.png").pixelColor(10, 10), QColor(Qt::green));
}

TEST_F(ExporterTest, LibraryInputsWhereTheExportWritesAreRefused)
{
    const QString dir = skinDir();
    const QString frames = dir + "/bg_library_frames";
    writeTestFile(frames + "/f0001.jpg", "frame");
    writeTestFile(frames + "/sub/f0001.jpg", "nested frame");
    writeTestFile(frames + "/loop.gif", "GIF89a");
    const QString framePicture = savePicture(solid(8, 8, Qt::red), frames + "/picture.png");
    // Makes the folder pass as a skin directory, so the refusals below come from the chosen
    // inputs.
    writeTestFile(dir + "/regions.txt", "earlier");
    const QString otherFrames = m_home.path("media/frames");
    writeTestFile(otherFrames + "/f0001.jpg", "other frame");

    struct Case
    {
        QString media;
        QString regionPicture;
        QString message;
    };
    const QString aroundSkin = QStringLiteral("歌单底图文件夹包含皮肤目录，无法复制到皮肤目录里：");
    const QString insideFrames = QStringLiteral("歌单底图位于 bg_library_frames 文件夹里");
    // Copying a folder into itself would have no end, and the frames folder is cleared before new
    // frames go in, which would delete an input lying inside it. The last case is of the second
    // kind: the library media comes from elsewhere, but replacing the frames would take zone1's
    // picture with them.
    const Case cases[] = {
        {dir, {}, aroundSkin + dir},
        {root(), {}, aroundSkin + root()},
        {frames + "/sub", {}, insideFrames},
        {frames + "/loop.gif", {}, insideFrames},
        {otherFrames, framePicture,
         QStringLiteral("区域「zone1」的单独图片位于 bg_library_frames")},
    };
    for (const Case &c : cases) {
        const QMap<QString, QByteArray> before = snapshot(root());
        ExportRequest r = request();
        if (!c.media.isEmpty()) {
            r.slotMediaPaths.insert(QStringLiteral("library"), c.media);
        }
        if (!c.regionPicture.isEmpty()) {
            SkinRegion zone1 = region(QStringLiteral("zone1"), 0, 0, 0.5, 0.5);
            zone1.imagePath = c.regionPicture;
            r.regions = {zone1};
        }
        expectExportError([&] { Exporter::exportSkin(r); }, ExportError::Kind::Other, c.message);
        EXPECT_EQ(snapshot(root()), before) << c.media.toStdString();
    }
}

TEST_F(ExporterTest, RegionPictureInTheFramesFolderIsKeptUnlessTheFolderIsReplaced)
{
    const QString dir = earlierSkin(skinDir());
    const QString frames = dir + "/bg_library_frames";
    const QString picture = savePicture(solid(8, 8, Qt::green), frames + "/picture.png");
    const QByteArray pictureBytes = readFile(picture);
    const QString gif = writeTestFile(m_home.path("media/loop.gif"), "GIF89a");

    // None of these three choices writes frames. Normally the old frames folder is then deleted,
    // but here it holds a picture that zone1 uses, so that picture has to stay. The same region is
    // refused when new frames are to replace the folder.
    enum class Library { None, Still, Gif };
    for (const Library library : {Library::None, Library::Still, Library::Gif}) {
        ExportRequest r = request();
        if (library == Library::Still) {
            r.slotImages.insert(QStringLiteral("library"), solid(8, 8, Qt::yellow));
        } else if (library == Library::Gif) {
            r.slotMediaPaths.insert(QStringLiteral("library"), gif);
        }
        SkinRegion zone1 = region(QStringLiteral("zone1"), 0, 0, 0.5, 0.5);
        zone1.imagePath = picture;
        r.regions = {zone1};

        Exporter::exportSkin(r);

        EXPECT_EQ(readFile(picture), pictureBytes) << int(library);
        EXPECT_EQ(QImage(dir + "/zone1.png").pixelColor(10, 10), QColor(Qt::green)) << int(library);
    }
}

TEST_F(ExporterTest, RegionsSharingAKeyOrAReservedNameGetPicturesOfTheirOwn)
{
    const QString green = savePicture(solid(40, 40, Qt::green), m_home.path("green.png"));
    // The earlier duplicate is far larger, so that it would start first and finish last.
    const SkinRegion earlier = region(QStringLiteral("a_b"), 0, 0, 1, 1);
    // The second a_b sits at the bottom of the canvas, so its picture is blue and small while the
    // first one covers everything. That makes a mix-up of the two visible in both size and colour.
    const SkinRegion later = region(QStringLiteral("a_b"), 0, 0.9, 0.1, 0.1);
    SkinRegion background = region(QStringLiteral("background"), 0, 0, 0.2, 0.2);
    background.imagePath = green;
    // deck_l.png is removed by the clean-up of older layouts; A_B.png is a_b.png on a
    // case-insensitive disk.
    const SkinRegion deck = region(QStringLiteral("deck_l"), 0, 0, 0.1, 0.1);
    const SkinRegion upper = region(QStringLiteral("A_B"), 0, 0.9, 0.1, 0.1);
    ExportRequest r = request();
    r.regions = {earlier, later, background, deck, upper};

    const ExportResult result = Exporter::exportSkin(r);

    EXPECT_EQ(result.regionCount, 5);
    const QString dir = skinDir();
    const QByteArray lines = readFile(dir + "/regions.txt").mid(regionsHeaderBytes.size());
    // Names are compared without regard to case, and the first free number is added. For A_B the
    // plain name clashes with a_b and A_B_2 with a_b_2, so it becomes A_B_3. background and deck_l
    // clash with files the skin directory reserves. The longer background_2 overruns its column
    // and still gets one space.
    EXPECT_EQ(lines, "a_b        0.000 0.000 1.000 1.000 0.50\n"
                     "a_b_2      0.000 0.900 0.100 0.100 0.50\n"
                     "background_2 0.000 0.000 0.200 0.200 0.50\n"
                     "deck_l_2   0.000 0.000 0.100 0.100 0.50\n"
                     "A_B_3      0.000 0.900 0.100 0.100 0.50\n");
    EXPECT_EQ(QImage(dir + "/a_b.png").size(), QSize(1200, 740));
    const QImage later2(dir + "/a_b_2.png");
    // A tenth of the canvas, 151.2 by 93.2 pixels, rounded to whole pixels.
    EXPECT_EQ(later2.size(), QSize(151, 93));
    EXPECT_EQ(later2.pixelColor(75, 46), QColor(Qt::blue));
    EXPECT_EQ(QImage(dir + "/background_2.png").pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(QImage(dir + "/deck_l_2.png").pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(QImage(dir + "/A_B_3.png").size(), QSize(151, 93));
    EXPECT_FALSE(QFileInfo::exists(dir + "/deck_l.png"));
    // background.png is the rendered canvas.
    const QImage canvas(dir + "/background.png");
    EXPECT_EQ(canvas.size(), QSize(1200, 740));
    EXPECT_EQ(canvas.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(10, 730), QColor(Qt::blue));
    EXPECT_EQ(
        result.warnings,
        QStringList({
            QStringLiteral("区域名「a_b」与其他区域或皮肤目录里的文件重名，已改为「a_b_2」导出"),
            QStringLiteral(
                "区域名「background」与其他区域或皮肤目录里的文件重名，已改为「background_2」导出"),
            QStringLiteral(
                "区域名「deck_l」与其他区域或皮肤目录里的文件重名，已改为「deck_l_2」导出"),
            QStringLiteral("区域名「A_B」与其他区域或皮肤目录里的文件重名，已改为「A_B_3」导出"),
        }));

    // The same design exports under the same keys again, and its pictures stay.
    Exporter::exportSkin(r);
    // Numbering starts from the design's keys and not from the files on disk. Otherwise the
    // pictures of the first export would push the names on to higher numbers each time.
    EXPECT_EQ(readFile(dir + "/regions.txt").mid(regionsHeaderBytes.size()), lines);
    for (const char *name :
         {"a_b.png", "a_b_2.png", "background_2.png", "deck_l_2.png", "A_B_3.png"}) {
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + name)) << name;
    }
}

TEST_F(ExporterTest, KeysThatAreNoFileNamesAreCleaned)
{
    ExportRequest r = request();
    SkinRegion split = region(QStringLiteral("two\nlines"), 0, 0, 0.1, 0.1);
    SkinRegion half = region(QString(QChar(0xD800)) + QStringLiteral("x"), 0, 0, 0.1, 0.1);
    r.regions = {split, half};

    const ExportResult result = Exporter::exportSkin(r);

    // The keys are cleaned before they are written: a line feed would split the region's line in
    // two, and a lone surrogate could not be stored as UTF-8. Line and picture must use the same
    // cleaned key, or they no longer belong together.
    EXPECT_EQ(readFile(skinDir() + "/regions.txt").mid(regionsHeaderBytes.size()),
              "two_lines  0.000 0.000 0.100 0.100 0.50\n"
              "_x         0.000 0.000 0.100 0.100 0.50\n");
    EXPECT_TRUE(QFileInfo::exists(skinDir() + "/two_lines.png"));
    EXPECT_TRUE(QFileInfo::exists(skinDir() + "/_x.png"));
    EXPECT_EQ(result.warnings.size(), 2);
    // The warning quotes the key as the design has it, so the user can find the region.
    EXPECT_TRUE(result.warnings.value(0).startsWith(
        QStringLiteral("区域名「two\nlines」含有不能用作文件名的字符")));
}

TEST_F(ExporterTest, ProtectedFilesSurviveTheCleanUp)
{
    const QString dir = earlierSkin(skinDir());
    const QString photo = savePicture(solid(30, 20, Qt::green), dir + "/myphoto.png");
    const QString icon = savePicture(solid(8, 8, Qt::cyan), dir + "/icon source.png");
    const QString still = savePicture(solid(8, 8, Qt::yellow), dir + "/bg_library_frames/s.png");
    writeTestFile(dir + "/stale.png", "old");
    const QMap<QString, QByteArray> kept = {
        {photo, readFile(photo)}, {icon, readFile(icon)}, {still, readFile(still)}};
    ExportRequest r = request();
    r.image = QImage(photo);
    r.slotImages.insert(QStringLiteral("library"), QImage(still));
    // The request carries the photo and the library picture as decoded images, so the export
    // cannot tell from them which files they came from. These paths tell it. One of them is not in
    // standard form and has to match all the same.
    r.protectedPaths = {photo, dir + "/./icon source.png", still};

    Exporter::exportSkin(r);

    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        EXPECT_EQ(readFile(it.key()), it.value()) << it.key().toStdString();
    }
    // An unprotected picture in the same folder goes, which shows that the clean-up did run.
    EXPECT_FALSE(QFileInfo::exists(dir + "/stale.png"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/bg_library.png"));
}

namespace {

// A picture of noise, large enough for its PNG to be decoded by several threads.
QImage noise(int w, int h)
{
    QImage picture(w, h, QImage::Format_ARGB32);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const quint32 bits = random();
            // Alpha stays between 128 and 255, so the picture has transparency throughout a part
            // of its range but no pixel whose colour is lost at zero alpha.
            line[x] = qRgba(int(bits & 0xff), int((bits >> 8) & 0xff), (x + y) & 0xff,
                            int(128 + ((bits >> 16) & 0x7f)));
        }
    }
    return picture;
}

} // namespace

TEST_F(ExporterTest, ExportsTheSameFilesHoweverFewThreadsThePoolHas)
{
    const QString clip = testClip();
    ASSERT_FALSE(clip.isEmpty()) << "ffmpeg could not make the test clip";
    const QImage picture = noise(1700, 1300);
    int run = 0;
    // Each run decodes its own copy of the region picture: a decoded picture is kept by path.
    const auto exportOnce = [&] {
        ExportRequest r = request();
        r.regions += SkinRegion::gridLayout(4);
        // Indexes 0 and 1 are the default regions, so this is zone1 of the grid. The counter makes
        // a new file name for each run with the same pixels in it.
        r.regions[2].imagePath =
            savePicture(picture, m_home.path(QStringLiteral("pictures/noise%1.png").arg(++run)));
        r.slotMediaPaths.insert(QStringLiteral("library"), clip);
        Exporter::exportSkin(r);
        return snapshot(skinDir());
    };
    // The first run uses the pool as it is and sets the standard for the limited runs.
    const QMap<QString, QByteArray> expected = exportOnce();
    // These two checks make sure that the comparison covers video frames and the region picture;
    // equal but incomplete exports would pass it too.
    ASSERT_EQ(expected.count(QStringLiteral("bg_library_frames/f0001.jpg")), 1);
    ASSERT_EQ(QImage::fromData(expected.value(QStringLiteral("zone1.png"))).size(),
              QSize(733, 452));

    // The export runs outside the pool (on the export worker, here on the test's thread); with one
    // thread in the pool the pictures are decoded on it while no other thread is free to help.
    for (const int threads : {1, 2}) {
        // Declared inside the loop so that the limit is in place during this round's export.
        const PoolLimit limit(threads);
        EXPECT_EQ(exportOnce(), expected) << threads << " threads";
    }
}

TEST_F(ExporterTest, PicturesPreparedAheadAreTheExportsOwnAndAnUnreadableOneIsStillReported)
{
    const QImage picture = noise(1600, 1200);
    const QString garbage = writeTestFile(m_home.path("pictures/garbage.jpg"), "not a picture");
    // JPEGs in flat cells, one of them a circle: the export keeps only the layers drawn from them.
    const auto design = [&](const QString &tag, const QString &third) {
        ExportRequest r = request();
        r.regions = SkinRegion::gridLayout(6);
        for (int i = 0; i < 3; ++i) {
            // Makes the cells much wider than the picture's proportions, so a large part of the
            // picture falls outside them.
            r.regions[i].h = 0.05;
            // The tag puts each design's pictures under new paths, so a picture decoded for an
            // earlier design cannot be used in place of the new one.
            const QString path = m_home.path(QStringLiteral("pictures/%1-%2.jpg").arg(tag).arg(i));
            EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32).save(path, "JPG", 90));
            r.regions[i].imagePath = path;
        }
        r.regions[1].isCircle = true;
        if (!third.isEmpty()) {
            r.regions[2].imagePath = third;
        }
        return r;
    };
    Exporter::exportSkin(design(QStringLiteral("direct"), QString()));
    const QMap<QString, QByteArray> expected = snapshot(skinDir());

    // Prepared ahead, the export needs the files no more.
    ExportRequest prepared = design(QStringLiteral("prepared"), QString());
    prepared.regionPicturesPrepared = Exporter::prepareRegionPictures(prepared.regions);
    prepared.regionPicturesPrepared.waitForFinished();
    for (int i = 0; i < 3; ++i) {
        // Once preparation has finished the files are deleted. If the export still opened one of
        // them, it would fail with the error for an unreadable region picture.
        ASSERT_TRUE(QFile::remove(*prepared.regions[i].imagePath));
    }
    Exporter::exportSkin(prepared);
    EXPECT_EQ(snapshot(skinDir()), expected);

    // What cannot be read is left to the export, which names it as it would have.
    // The export waits for pictures still being prepared.
    ExportRequest broken = design(QStringLiteral("broken"), garbage);
    // Not waited for here, unlike above: the export starts while the pictures may still be in
    // preparation. An unreadable one must not make the preparation itself fail for the caller.
    broken.regionPicturesPrepared = Exporter::prepareRegionPictures(broken.regions);
    expectExportError([&] { Exporter::exportSkin(broken); }, ExportError::Kind::RegionImage,
                      QStringLiteral("区域「") + broken.regions[2].key +
                          QStringLiteral("」的单独图片无法读取：") + garbage);
    // The failed export has changed nothing, so the directory still holds the result of the
    // prepared one.
    EXPECT_EQ(snapshot(skinDir()), expected);
}
