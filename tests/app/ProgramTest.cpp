#include "Fixtures.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The built program, run as a script would run it: no display, a temporary home and a working
// directory of its own (the first icon folder is <working directory>/skins/default).
namespace {

struct Outcome
{
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList outLines() const { return Fixtures::lines(QString::fromUtf8(out)); }
};

class Program : public TempHomeTest
{
protected:
    Outcome launch(const QStringList &args, const QByteArray &locale = "C.UTF-8")
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANG", "LANGUAGE", "LC_NUMERIC"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("VELLACOR_HOME"), m_home.home());
        env.insert(QStringLiteral("VELLACOR_SETTINGS"), m_home.settingsFile());

        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_cwd.path());
        process.start(QStringLiteral(VELLACOR_PROGRAM), args);
        EXPECT_TRUE(process.waitForFinished(120000)) << args.join(' ').toStdString();
        Outcome result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

    Outcome selfTest(const QStringList &args, const QByteArray &locale = "C.UTF-8")
    {
        return launch(QStringList{QStringLiteral("--selftest")} + args, locale);
    }

    QString photo()
    {
        if (m_photo.isEmpty()) {
            m_photo = Fixtures::writePicture(m_home.path(QStringLiteral("in/photo.jpg")));
        }
        return m_photo;
    }
    QString out() const { return m_home.root() + QStringLiteral("/out"); }
    QString defaultRoot() const { return m_home.home() + QStringLiteral("/Lumeshade/skins"); }

    QString project()
    {
        return writeTestFile(m_home.path(QStringLiteral("in/p.skinproj")), QStringLiteral(R"({
  "skinName": "工程", "photoPath": "%1", "backgroundOpacity": 0.5,
  "photoScale": 1.5, "photoOffsetX": 0.3, "photoOffsetY": 0.2,
  "regions": [
    {"name": "deck", "x": 0, "y": 0.1, "w": 0.5, "h": 0.3, "opacity": 0.7},
    {"name": "mixer", "x": 0.5, "y": 0.1, "w": 0.5, "h": 0.3, "opacity": 0.7},
    {"name": "library", "x": 0, "y": 0.5, "w": 1, "h": 0.5, "opacity": 0.4}
  ]
})")
                                                                               .arg(photo())
                                                                               .toUtf8());
    }

    QTemporaryDir m_cwd;
    QString m_photo;
};

const QByteArray usage =
    "用法：--selftest [--photo <图片> | --project 工程.skinproj] [--name 名称] [--out 目录] "
    "[--regions N] [--scale S] [--offx X] [--offy Y] [--icon 模板=图片] "
    "[--region-image 区域名=图片] [--region-tf 区域名=缩放,偏移X,偏移Y]\n";

TEST_F(Program, WithoutAPhotoPrintsUsageInUtf8AndExitsTwo)
{
    // Plain C locale: the output is UTF-8 all the same.
    const Outcome bare = selfTest({}, "C");
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, usage);
    EXPECT_EQ(bare.out, QByteArray());

    // Words before --selftest are not the self-test's.
    const Outcome after = launch(
        {photo(), QStringLiteral("--selftest"), QStringLiteral("--name"), QStringLiteral("A")});
    EXPECT_EQ(after.status, 2);
    EXPECT_EQ(after.err, usage);
}

TEST_F(Program, FreeArgumentsNamePhotoSkinAndRoot)
{
    // The second free argument wins over --name.
    const Outcome result = selfTest(
        {QStringLiteral("--name"), QStringLiteral("X"), photo(), QStringLiteral("MySkin"), out()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("导出根目录: ") + out()));
    EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 2  导出名: MySkin")));
    EXPECT_TRUE(lines.contains(QStringLiteral("导出目录: ") + out() + QStringLiteral("/MySkin")));
    EXPECT_EQ(Fixtures::readFile(out() + "/MySkin/background.opacity"), "0.35\n");
    EXPECT_EQ(Fixtures::readFile(out() + "/MySkin/font.color"), "#F2F5F7\n");
    EXPECT_FALSE(QFileInfo::exists(defaultRoot()));
}

TEST_F(Program, RegionCountChoosesTheDefaultsAGridOrNothing)
{
    struct Case
    {
        QString count;
        QStringList keys;
    };
    const QList<Case> cases = {
        {QStringLiteral("0"), {}},
        {QStringLiteral("3"), {"zone1", "zone2", "zone3"}},
        {QStringLiteral("4"), {"topbar", "library"}},
    };
    for (const Case &c : cases) {
        const QString name = QStringLiteral("n") + c.count;
        const Outcome result =
            selfTest({QStringLiteral("--photo"), photo(), QStringLiteral("--regions"), c.count,
                      QStringLiteral("--name"), name});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QString n = QString::number(c.keys.size());
        EXPECT_TRUE(result.outLines().contains(
            QStringLiteral("校验 regions 行数: %1（期望 %1） OK").arg(n)))
            << result.out.toStdString();
        // Exported under the home folder's kit when no root is given.
        const QStringList lines = Fixtures::lines(
            QString::fromUtf8(Fixtures::readFile(defaultRoot() + '/' + name + "/regions.txt")));
        ASSERT_EQ(lines.size(), 2 + c.keys.size()) << c.count.toStdString();
        for (qsizetype i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(lines[2 + i].section(' ', 0, 0), c.keys[i]);
        }
    }
}

TEST_F(Program, AnyTransformOptionReplacesTheWholeProjectTransform)
{
    struct Case
    {
        QStringList options;
        QString transformLine;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("照片变换: scale=1.50 offx=0.30 offy=0.20")},
        {{"--scale", "2"}, QStringLiteral("照片变换: scale=2.00 offx=0.00 offy=0.00")},
        {{"--offx", "abc"}, QStringLiteral("照片变换: scale=1.00 offx=0.00 offy=0.00")},
    };
    const QString file = project();
    for (const Case &c : cases) {
        const Outcome result = selfTest(QStringList{QStringLiteral("--project"), file} + c.options);
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
        const QStringList lines = result.outLines();
        EXPECT_EQ(lines.value(0), QStringLiteral("工程: ") + file);
        EXPECT_TRUE(lines.contains(c.transformLine)) << result.out.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("区域数: 3  导出名: 工程")));
        EXPECT_TRUE(lines.contains(QStringLiteral("校验 regions 行数: 3（期望 3） OK")));
    }
    EXPECT_EQ(Fixtures::readFile(defaultRoot() + QStringLiteral("/工程/background.opacity")),
              "0.50\n");
}

TEST_F(Program, UnreadableRegionPictureStopsTheExport)
{
    const Outcome result = selfTest(
        {photo(), QStringLiteral("--region-image"), QStringLiteral("topbar=/missing.png")});
    EXPECT_EQ(result.status, 1);
    const QStringList lines = result.outLines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.mid(0, 2),
              QStringList({QStringLiteral(
                               "  [warn] 读不到区域图片 /missing.png（区域 topbar），导出会中止"),
                           QStringLiteral("区域图片: topbar ← /missing.png")}));
    EXPECT_EQ(QString::fromUtf8(result.err),
              QStringLiteral("导出失败: 区域「topbar」的单独图片无法读取：/missing.png\n"));
}

TEST_F(Program, UnknownRegionTransformChangesNothing)
{
    const Outcome result = selfTest({photo(), QStringLiteral("--regions"), QStringLiteral("4"),
                                     QStringLiteral("--region-tf"), QStringLiteral("zone9=1,0,0")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_EQ(lines.value(0), QStringLiteral("  [warn] 找不到区域 zone9，忽略 --region-tf"));
    EXPECT_TRUE(lines.filter(QStringLiteral("区域图片变换")).isEmpty());
}

TEST_F(Program, IconTemplatesAreWrittenAndChecked)
{
    // The second icon folder, under the home's kit; the first (<cwd>/skins/default) is empty.
    Fixtures::writeIconTemplate(m_home.home() + QStringLiteral("/Lumeshade/skins/default/play.bin"),
                                12, 10, 18, 48);
    const Outcome result =
        selfTest({photo(), QStringLiteral("Icons"), out(), QStringLiteral("--icon"),
                  QStringLiteral("nobody.bin=") + photo(), QStringLiteral("--icon"),
                  QStringLiteral("play.bin=") + photo()});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QStringList lines = result.outLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("  [warn] 找不到模板 nobody.bin")));
    EXPECT_EQ(lines.filter(QStringLiteral("校验图标")),
              QStringList(
                  {QStringLiteral("校验图标 play.bin: 12x10 fmt=18 bpl=48 size=496 期望=496 OK")}));
    EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/Icons/nobody.bin")));
}

TEST_F(Program, NumbersUseAFullStopUnderADecimalCommaLocale)
{
    const Outcome result = selfTest({photo(), QStringLiteral("Komma"), out(),
                                     QStringLiteral("--scale"), QStringLiteral("1.25")},
                                    "de_DE.UTF-8");
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(
        result.outLines().contains(QStringLiteral("照片变换: scale=1.25 offx=0.00 offy=0.00")));
    const QString dir = out() + QStringLiteral("/Komma");
    EXPECT_EQ(Fixtures::readFile(dir + "/background.opacity"), "0.35\n");
    EXPECT_TRUE(Fixtures::readFile(dir + "/bg_slots.txt").contains("library 0.640 1.000 1.00\n"));
    EXPECT_TRUE(Fixtures::readFile(dir + "/regions.txt").contains("0.495 1.000 0.505 0.40\n"));
}

} // namespace
