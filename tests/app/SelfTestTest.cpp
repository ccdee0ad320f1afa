/*
 * Feeds argument lists to the self-test through selfTest and compares its exit status, its output
 * text and the files it leaves on disk. Status 2 stands for a run without a photo, 1 for input or
 * export failures and 0 for a finished export. Many expected reports are compared line by line, so
 * the order in which the self-test handles its options is part of what these tests fix. Inputs,
 * export roots and the icon template folder lie under the fixture's temporary home, and a test
 * writes its inputs before it starts the run.
 */
#include "Fixtures.h"
#include "TempHome.h"

#include "app/SelfTest.h"
#include "export/Exporter.h"
#include "export/ImageLoader.h"
#include "export/Raster.h"
#include "model/PhotoTransform.h"
#include "store/ProjectFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Compared in full as the last line of the error output, and searched for where it must be absent,
// so a change to the self-test's usage text has to be made here as well.
const QString usage = QStringLiteral(
    "用法：--selftest [--photo <图片> | --project 工程.skinproj] [--name 名称] [--out 目录] "
    "[--regions N] [--scale S] [--offx X] [--offy Y] [--icon 模板=图片] "
    "[--region-image 区域名=图片] [--region-tf 区域名=缩放,偏移X,偏移Y]");

using Outcome = Fixtures::SelfTestOutcome;
using Fixtures::selfTest;

// out() names a folder without making it, so the export has to create it. photo() writes the
// picture each time it is called and returns its path; with the default size it is the 604x372
// photo that the expected reports name.
class SelfTestRun : public TempHomeTest
{
protected:
    QString photo() { return Fixtures::writePicture(m_home.path(QStringLiteral("in/photo.jpg"))); }
    QString out() const { return m_home.root() + QStringLiteral("/out"); }
};

TEST_F(SelfTestRun, OptionsWithoutAUsableValueAreReportedAndSkipped)
{
    const QString complaintIcon = QStringLiteral("--icon 需要 <模板名>=<图片路径>");
    const QString complaintImage = QStringLiteral("--region-image 需要 <区域名>=<图片路径>");
    const QString complaintTf = QStringLiteral("--region-tf 需要 <区域名>=<缩放>,<偏移X>,<偏移Y>");
    // One command line and the complaints it must cause, in the order of its options. None of the
    // command lines ends up with a photo or project to use, so each run ends with status 2, with
    // or without complaints.
    struct Case
    {
        QStringList args;
        QStringList complaints;
    };
    const QList<Case> cases = {
        {{}, {}},
        {{"--icon"}, {complaintIcon}},
        {{"--icon", "logo.bin"}, {complaintIcon}},
        {{"--region-image", "topbar"}, {complaintImage}},
        {{"--region-image"}, {complaintImage}},
        {{"--region-tf", "topbar=1,2"}, {complaintTf}},
        {{"--region-tf", "=1,2,3", "--icon", "x"}, {complaintTf, complaintIcon}},
        {{"--region-tf"}, {complaintTf}},
        // A photo option without its value clears what an earlier one set.
        {{"--photo", "a.png", "--photo"}, {}},
        {{"--photo", ""}, {}},
        {{"--project"}, {}},
    };
    for (const Case &c : cases) {
        const Outcome result = selfTest(c.args);
        EXPECT_EQ(result.status, 2) << c.args.join(' ').toStdString();
        // The usage text follows the complaints and each line ends in a line feed. For "=1,2,3"
        // and "x" the output is the transform complaint, the icon complaint, then the usage;
        // without complaints the join yields the usage alone.
        EXPECT_EQ(result.err, (c.complaints + QStringList{usage}).join('\n') + '\n')
            << c.args.join(' ').toStdString();
        EXPECT_EQ(result.out, QString()) << c.args.join(' ').toStdString();
    }
}

TEST_F(SelfTestRun, FatalInputsStopWithStatusOne)
{
    const QString notAPicture =
        writeTestFile(m_home.path(QStringLiteral("in/broken.jpg")), "not a picture");
    const QString badJson = writeTestFile(m_home.path(QStringLiteral("in/bad.skinproj")), "{ nope");
    const QString missing = m_home.root() + QStringLiteral("/nothing/here.skinproj");

    const Outcome broken = selfTest({notAPicture});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, QStringLiteral("读取照片失败: ") + notAPicture + '\n');
    EXPECT_EQ(broken.out, QString());

    const Outcome absent = selfTest({"--photo", m_home.root() + "/absent.png"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, QStringLiteral("读取照片失败: ") + m_home.root() + "/absent.png\n");

    // The project is read before the photo is looked for, so no usage text here.
    for (const QString &project : {badJson, missing}) {
        const Outcome result = selfTest({"--project", project});
        EXPECT_EQ(result.status, 1) << project.toStdString();
        EXPECT_TRUE(result.err.startsWith(QStringLiteral("读取工程失败: ")))
            << result.err.toStdString();
        // The reason after the prefix is not pinned, but a text longer than prefix plus line feed
        // proves that one is given.
        EXPECT_GT(result.err.size(), QStringLiteral("读取工程失败: \n").size());
        EXPECT_TRUE(result.err.endsWith('\n'));
        EXPECT_FALSE(result.err.contains(usage));
        EXPECT_EQ(result.out, QString());
    }
    EXPECT_FALSE(QFileInfo::exists(m_home.home() + "/Lumeshade/skins"));
}

TEST_F(SelfTestRun, ProjectSuppliesWhatTheCommandLineLeavesOpen)
{
    const QString exportDir = m_home.root() + QStringLiteral("/project-out");
    // The paths go in through one arg() call with two arguments, so a "%2" inside the first path
    // would not be replaced by the second. The first region's name has outer spaces, an inner
    // space and a slash, and must come out as my_zone_1, the key the command line uses below.
    const QString project = writeTestFile(m_home.path(QStringLiteral("in/design.skinproj")),
                                          QStringLiteral(R"({
  "skinName": "工程皮肤",
  "photoPath": "%1",
  "backgroundOpacity": 0.8,
  "fontColor": "#FF8000",
  "exportDir": "%2",
  "photoScale": 2,
  "photoOffsetX": 0.5,
  "photoOffsetY": -3,
  "regions": [
    {"name": " my zone/1 ", "x": 0.1, "y": 0.2, "w": 0.3, "h": 0.4, "opacity": 0.6,
     "imageScale": 9, "imageOffsetX": -4},
    {"name": "topbar", "x": 0, "y": 0, "w": 1, "h": 0.065, "opacity": 0.55, "isCircle": true}
  ]
})")
                                              .arg(photo(), exportDir)
                                              .toUtf8());

    const Outcome result = selfTest({"--project", project, "--region-tf", "my_zone_1=1,0,0"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    ASSERT_GE(lines.size(), 8);
    // The region's imageScale 9 and imageOffsetX -4 give way to the 1,0,0 of the command line, and
    // the project's photoOffsetY -3 is brought to the limit of -1.00. The region has no picture of
    // its own, so its transform is reported together with a warning.
    EXPECT_EQ(lines.mid(0, 7),
              QStringList({
                  QStringLiteral("工程: ") + project,
                  QStringLiteral("  [warn] 区域 my_zone_1 没有独立图片，--region-tf 不生效"),
                  QStringLiteral("区域图片变换: my_zone_1 scale=1.00 offx=0.00 offy=0.00"),
                  QStringLiteral("照片尺寸: 604x372"),
                  QStringLiteral("照片变换: scale=2.00 offx=0.50 offy=-1.00"),
                  QStringLiteral("画布: 1512x932（固定比例）"),
                  QStringLiteral("导出根目录: ") + exportDir,
              }));
    EXPECT_EQ(lines[7], QStringLiteral("区域数: 2  导出名: 工程皮肤"));

    const QString dir = exportDir + QStringLiteral("/工程皮肤");
    EXPECT_TRUE(lines.contains(QStringLiteral("导出目录: ") + dir));
    EXPECT_EQ(Fixtures::readFile(dir + "/background.opacity"), "0.80\n");
    EXPECT_EQ(Fixtures::readFile(dir + "/font.color"), "#FF8000\n");
    const QStringList regionLines =
        Fixtures::lines(QString::fromUtf8(Fixtures::readFile(dir + "/regions.txt")));
    // Two comment lines come before the regions, so two regions make four lines and the first
    // region stands at index 2.
    ASSERT_EQ(regionLines.size(), 4);
    EXPECT_TRUE(regionLines[2].startsWith(QStringLiteral("my_zone_1 ")));
    EXPECT_TRUE(regionLines[3].startsWith(QStringLiteral("topbar ")));
    EXPECT_TRUE(QFileInfo::exists(dir + "/my_zone_1.png"));

    // Given names, roots and transforms win over the project's.
    const Outcome overridden =
        selfTest({"--project", project, "--name", "Mine", "--out", out(), "--offy", "0.25"});
    ASSERT_EQ(overridden.status, 0) << overridden.err.toStdString();
    // One photo transform option sets aside all three values of the project: scale is 1.00 instead
    // of 2 and the x offset 0.00 instead of 0.5, although --offy alone was given.
    EXPECT_TRUE(
        overridden.outLines().contains(QStringLiteral("照片变换: scale=1.00 offx=0.00 offy=0.25")));
    EXPECT_TRUE(overridden.outLines().contains(QStringLiteral("区域数: 2  导出名: Mine")));
    EXPECT_TRUE(QFileInfo::exists(out() + "/Mine/regions.txt"));
}

TEST_F(SelfTestRun, ReportLinesStayWholeAndSayWhatTheProjectLeftOut)
{
    ProjectFile document;
    document.skinName = QStringLiteral("Line\nBreak");
    document.photoPath = photo();
    document.backgroundOpacity = 0.35;
    // 503 regions are three more than the self-test reads from a project, which gives the warning
    // its numbers: 500 read, 3 left out. The run still succeeds.
    for (int i = 0; i < 503; ++i) {
        ProjectRegion region;
        region.name = QStringLiteral("z%1").arg(i);
        region.w = region.h = 0.1;
        region.opacity = 0.5;
        document.regions.append(region);
    }
    const QString project =
        writeTestFile(m_home.path(QStringLiteral("in/many.skinproj")), document.encode());

    const Outcome result = selfTest({"--project", project, "--out", out()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  [warn] 工程的区域过多，只读取了前 500 个，略去 3 个")));
    EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 500  导出名: Line_Break")));
    EXPECT_TRUE(QFileInfo::exists(out() + "/Line_Break/regions.txt"));
}

TEST_F(SelfTestRun, RegionPicturesAndTransformsGoToTheFirstMatchingRegion)
{
    const QString own = Fixtures::writePicture(m_home.path(QStringLiteral("in/own.png")), {40, 30});
    // The arguments without an option name are the photo, the skin's name and the export root, in
    // that order. Without a project the design has its default regions, topbar and library, so
    // nowhere and zone9 find no match.
    const Outcome result =
        selfTest({photo(), "Pictures", out(), "--region-image", "nowhere=" + own, "--region-image",
                  "topbar=" + own, "--region-tf", "topbar=9,2,-2", "--region-tf", "library=0.5,0,0",
                  "--region-tf", "zone9=1,0,0"});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, QString());
    // Region pictures and transforms are dealt with before the photo is reported. Of topbar=9,2,-2
    // each number is brought to its nearest limit, 3.00, 1.00 and -1.00, while the 0.5 for library
    // lies within the range and stays.
    EXPECT_EQ(result.outLines().mid(0, 8),
              QStringList({
                  QStringLiteral("  [warn] 找不到区域 nowhere，忽略 --region-image"),
                  QStringLiteral("区域图片: topbar ← ") + own,
                  QStringLiteral("区域图片变换: topbar scale=3.00 offx=1.00 offy=-1.00"),
                  QStringLiteral("  [warn] 区域 library 没有独立图片，--region-tf 不生效"),
                  QStringLiteral("区域图片变换: library scale=0.50 offx=0.00 offy=0.00"),
                  QStringLiteral("  [warn] 找不到区域 zone9，忽略 --region-tf"),
                  QStringLiteral("照片尺寸: 604x372"),
                  QStringLiteral("照片变换: scale=1.00 offx=0.00 offy=0.00"),
              }));
    EXPECT_TRUE(QFileInfo::exists(out() + "/Pictures/topbar.png"));
}

TEST_F(SelfTestRun, ReportListsTheDirectoryAndChecksRegionLines)
{
    const Outcome result =
        selfTest({"--photo", photo(), "--regions", "-3", "--out", out(), "--name", " a/b:c "});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString dir = out() + QStringLiteral("/a_b_c");
    const QStringList lines = result.outLines();
    // A region count of -3 is taken as none. The report keeps the name as typed, with its spaces,
    // slash and colon, while the folder gets the cleaned form a_b_c.
    EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 0  导出名:  a/b:c ")));

    const qsizetype at = lines.indexOf(QStringLiteral("导出目录: ") + dir);
    ASSERT_GE(at, 0) << result.out.toStdString();
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("画布位图: 1512x932"));

    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.isEmpty());
    QStringList listing;
    for (const QString &name : names) {
        listing.append(
            QStringLiteral("  %1  %2 bytes").arg(name).arg(QFileInfo(dir + '/' + name).size()));
    }
    // The listing begins two lines after the directory line because the canvas size stands between
    // them. The expected lines come from the folder itself, hidden entries included, so a file
    // left out of the report shifts the rest and fails the comparison.
    EXPECT_EQ(lines.mid(at + 2, listing.size()), listing);

    // The file's text follows its heading, then the count of region lines.
    const QString regionsText = QString::fromUtf8(Fixtures::readFile(dir + "/regions.txt"));
    // The region file ends in its own line feed, so the one before the check line leaves an empty
    // line between them. With no regions the file holds just its comment lines, and those must not
    // be counted.
    EXPECT_TRUE(result.out.contains(QStringLiteral("--- regions.txt ---\n") + regionsText +
                                    QStringLiteral("\n校验 regions 行数: 0（期望 0） OK\n")))
        << result.out.toStdString();
}

TEST_F(SelfTestRun, IconsThatCannotBeUsedAreWarnedAboutAndLeftOut)
{
    const QString icons = m_home.home() + QStringLiteral("/Lumeshade/skins/default");
    Fixtures::writeIconTemplate(icons + "/odd.bin", 8, 6, 99, 32);
    Fixtures::writeIconTemplate(icons + "/good.bin", 8, 6, 4, 40);
    const QString picture = photo();
    const Outcome result =
        selfTest({picture, "Icons", out(), "--icon", "odd.bin=" + picture, "--icon",
                  "good.bin=/missing.png", "--icon", "good.bin=" + picture});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    const qsizetype at = lines.indexOf(QStringLiteral("区域数: 2  导出名: Icons"));
    ASSERT_GE(at, 0);
    // good.bin is named twice. Its first picture cannot be read and is warned about, but that does
    // not keep the later option from using the same template.
    EXPECT_EQ(lines.mid(at + 1, 2),
              QStringList({QStringLiteral("  [warn] 模板 odd.bin 的 fmt 99 不支持，跳过"),
                           QStringLiteral("  [warn] 读不到图片 /missing.png")}));
    QStringList checks = lines.filter(QStringLiteral("校验图标"));
    // The 256 bytes are the 16-byte header plus 6 rows of 40 bytes. Eight pixels of 4 bytes need
    // 32 bytes a row, so the template's row padding has to be kept in the written icon.
    EXPECT_EQ(
        checks,
        QStringList({QStringLiteral("校验图标 good.bin: 8x6 fmt=4 bpl=40 size=256 期望=256 OK")}));
    EXPECT_FALSE(QFileInfo::exists(out() + "/Icons/odd.bin"));
}

TEST_F(SelfTestRun, UnreadableRegionPictureStopsTheExport)
{
    // A JPEG cut short is found unreadable by the check as by the export's own decode.
    const QString cut = m_home.root() + QStringLiteral("/cut.jpg");
    QImage(640, 480, QImage::Format_RGB32).save(cut, "JPG");
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The first half still holds the JPEG header, so a look at the header alone would not find the
    // damage.
    ASSERT_TRUE(file.resize(file.size() / 2));
    file.close();
    // An empty path is a picture that cannot be read, not "no picture".
    for (const QString &path : {m_home.root() + QStringLiteral("/missing.png"), QString(), cut}) {
        const Outcome result = selfTest({photo(), "Broken", out(), "--region-image",
                                         "topbar=" + path, "--region-tf", "topbar=1,0,0"});
        EXPECT_EQ(result.status, 1) << path.toStdString();
        // The report runs on to the region count before the export stops. No line warns that
        // topbar lacks a picture for its transform, because even an empty path counts as having
        // one.
        EXPECT_EQ(result.outLines(),
                  QStringList({
                      QStringLiteral("  [warn] 读不到区域图片 ") + path +
                          QStringLiteral("（区域 topbar），导出会中止"),
                      QStringLiteral("区域图片: topbar ← ") + path,
                      QStringLiteral("区域图片变换: topbar scale=1.00 offx=0.00 offy=0.00"),
                      QStringLiteral("照片尺寸: 604x372"),
                      QStringLiteral("照片变换: scale=1.00 offx=0.00 offy=0.00"),
                      QStringLiteral("画布: 1512x932（固定比例）"),
                      QStringLiteral("导出根目录: ") + out(),
                      QStringLiteral("区域数: 2  导出名: Broken"),
                  }))
            << path.toStdString();
        EXPECT_EQ(result.err,
                  QStringLiteral("导出失败: 区域「topbar」的单独图片无法读取：") + path + '\n');
    }
}

TEST_F(SelfTestRun, PicturesTheSelfTestDecodesAreNotCleanedUp)
{
    // The photo and the icon picture lie in the skin directory under names the clean-up removes.
    const QString dir = out() + QStringLiteral("/P");
    // An earlier export made the folder a skin directory.
    writeTestFile(dir + QStringLiteral("/regions.txt"), {});
    const QString picture = Fixtures::writePicture(dir + QStringLiteral("/myphoto.png"));
    const QString iconSource = Fixtures::writePicture(dir + QStringLiteral("/knob.png"), {8, 6});
    // This picture is not used by the run. Its removal shows that the clean-up took place, so the
    // other two pictures were spared by it and not merely left because nothing was deleted.
    const QString stale = Fixtures::writePicture(dir + QStringLiteral("/stale.png"), {8, 6});
    Fixtures::writeIconTemplate(m_home.home() + QStringLiteral("/Lumeshade/skins/default/good.bin"),
                                8, 6, 4, 32);
    const QByteArray pictureBytes = Fixtures::readFile(picture);
    const QByteArray iconBytes = Fixtures::readFile(iconSource);

    const Outcome result = selfTest({picture, "P", out(), "--icon", "good.bin=" + iconSource});

    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(Fixtures::readFile(picture), pictureBytes);
    EXPECT_EQ(Fixtures::readFile(iconSource), iconBytes);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/good.bin")));
}

TEST_F(SelfTestRun, AFolderThatIsNoSkinDirectoryIsRefusedAndKept)
{
    // The skin's name picks a folder of someone else's files.
    const QString dir = out() + QStringLiteral("/Notes");
    const QString notes = writeTestFile(dir + QStringLiteral("/notes.txt"), "mine\n");
    const QString picture = Fixtures::writePicture(dir + QStringLiteral("/bg_library.png"), {8, 6});
    const QByteArray pictureBytes = Fixtures::readFile(picture);

    const Outcome result = selfTest({photo(), "Notes", out()});

    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(QStringLiteral("导出失败: 文件夹「") + dir +
                                      QStringLiteral("」不是皮肤目录")))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith('\n'));
    EXPECT_EQ(result.err.count('\n'), 1);
    EXPECT_FALSE(result.outLines().contains(QStringLiteral("导出目录: ") + dir));
    EXPECT_EQ(Fixtures::readFile(notes), "mine\n");
    EXPECT_EQ(Fixtures::readFile(picture), pictureBytes);
}

} // namespace

// A large photo is decoded only as large as the canvas needs, yet the report names its own size
// and the background is the one the full decode gives, within a level.
TEST_F(SelfTestRun, ALargePhotoReportsItsFullSizeAndDrawsTheSameCanvas)
{
    const QString picture =
        Fixtures::writePicture(m_home.path(QStringLiteral("in/large.jpg")), {3200, 1972});
    const Outcome result = selfTest({picture, "Large", out()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.outLines().contains(QStringLiteral("照片尺寸: 3200x1972")));
    EXPECT_TRUE(result.outLines().contains(QStringLiteral("画布位图: 1512x932")));

    const QImage written(out() + QStringLiteral("/Large/background.png"));
    // The reference decodes the photo in full, draws the canvas at its full width and then reduces
    // it to the largest side an exported picture may have.
    const QImage expected =
        Exporter::scaled(Exporter::renderCanvas(PhotoTransform(), Exporter::loadCGImage(picture),
                                                int(PhotoTransform::canvasWidth)),
                         Exporter::maxSide);
    // The loops below read both pictures with the size of the first, so differing sizes have to
    // stop the test here.
    ASSERT_EQ(written.size(), expected.size());
    const QImage a = written.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i) {
            sum += std::abs(int(p[i]) - int(q[i]));
        }
    }
    // RGB32 stores four bytes per pixel, but the fourth is 0xff in both pictures and adds nothing,
    // so the sum is divided by three channels. The limit applies to the mean: single pixels may
    // differ by more than one level.
    EXPECT_LE(sum / (double(a.width()) * a.height() * 3), 1.0);
}
