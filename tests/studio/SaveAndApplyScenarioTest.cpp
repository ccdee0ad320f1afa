// A user's road through the skin library, from a first start to restarting Serato with the
// saved skin, run against a temporary home, a fake Applications folder and fake system tools.

#include "../launch/LaunchFixtures.h"
#include "FlowHarness.h"
#include "StudioFixture.h"

#include "export/SkinDirFormat.h"
#include "launch/LaunchRequest.h"
#include "launch/SeratoLauncher.h"
#include "platform/AppPaths.h"
#include "store/SkinSlots.h"

#include <QDir>
#include <QProcess>

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, which then fails the caller's comparison.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A one-second clip of 30 frames made with the ffmpeg command.
QString makeClip(const QString &path)
{
    // Needs ffmpeg on the search path. execute() waits for it to end and gives a negative value if
    // it cannot be started, so a missing tool fails the check below as well.
    const int status =
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30",
                           "-t", "1", "-pix_fmt", "yuv420p", "-c:v", "mpeg4", path});
    EXPECT_EQ(status, 0) << "ffmpeg";
    return path;
}

} // namespace

using SaveAndApplyScenarioTest = StudioTest;

TEST_F(SaveAndApplyScenarioTest, FromAFirstStartToSeratoWithTheSavedSkin)
{
    // One harness serves the whole test, so each step starts from the design and the files that
    // the step before left. The blocks cannot be reordered.
    FlowHarness h;
    SlotWorkflow::loadInitialSlot(h.design);
    for (const SlotCard &card : SlotWorkflow::slotCards(h.design)) {
        EXPECT_EQ(card.texts.subtitle, QStringLiteral("未配置")) << card.slotID.toStdString();
    }

    // One more region with its own picture, then "保存皮肤" in the left column.
    h.design.addRegion();
    const QString picture = writePng("art.png", Qt::yellow, QSize(40, 30));
    ASSERT_FALSE(h.design.chooseRegionImage(picture).alert);
    h.buttonTitle = QStringLiteral("保存皮肤");
    ASSERT_TRUE(h.start(ExportCompletion::Save));
    // start() returns while the export is still running. The busy texts have to be checked now,
    // before waitForReport() lets it finish.
    EXPECT_EQ(h.buttonTitle, QStringLiteral("导出中…"));
    EXPECT_FALSE(h.buttonEnabled);
    EXPECT_EQ(h.status, QStringLiteral("正在导出「自定义皮肤1」…"));
    EXPECT_FALSE(h.start(ExportCompletion::Restart)) << "a second save waits its turn";
    EXPECT_EQ(h.status, QStringLiteral("正在导出，请等待当前导出完成"));
    h.waitForReport();
    ASSERT_TRUE(h.report->succeeded);
    // The refused call asked for a restart. The report must still be that of the first save, which
    // did not.
    EXPECT_FALSE(h.report->launchSerato);
    EXPECT_EQ(h.buttonTitle, QStringLiteral("保存皮肤"));
    EXPECT_TRUE(h.buttonEnabled);
    EXPECT_EQ(
        h.status,
        QStringLiteral("皮肤已保存到列表：自定义皮肤1\n图片和参数已保存，独立皮肤目录已生成。"));
    EXPECT_EQ(h.events, QStringList({"name:自定义皮肤1"})) << "no alert and no question";

    const QString skinDir = AppPaths::exportRoot() + QStringLiteral("/自定义皮肤1");
    for (const QString &name :
         {SkinDirFormat::regionsFile, SkinDirFormat::backgroundPng, QStringLiteral("topbar.png"),
          QStringLiteral("library.png"), QStringLiteral("region3.png"),
          SkinDirFormat::backgroundOpacityFile, SkinDirFormat::fontColorFile}) {
        EXPECT_TRUE(QFileInfo::exists(skinDir + "/" + name)) << name.toStdString();
    }
    // The two regions a new design has and the added one. Being the third, its picture is exported
    // as region3.png.
    EXPECT_EQ(SkinSlots::parseRegionLines(skinDir + "/" + SkinDirFormat::regionsFile).size(), 3);
    EXPECT_EQ(readText(skinDir + "/" + SkinDirFormat::backgroundOpacityFile),
              QStringLiteral("0.35\n"));
    // PNG keeps colours exactly, so one pixel of the plain yellow picture is enough to show that
    // the right one was exported.
    EXPECT_EQ(QImage(skinDir + "/region3.png").pixelColor(0, 0), QColor(Qt::yellow));

    const QList<SlotCard> cards = SlotWorkflow::slotCards(h.design);
    EXPECT_EQ(cards.at(0).texts,
              (SlotCardTexts{"自定义皮肤1", "已保存 · 3 区域", QStringLiteral("默认")}));
    EXPECT_TRUE(cards.at(0).isActive);
    // The badge belongs to the active slot, so the second card has none.
    EXPECT_FALSE(cards.at(1).texts.badge);
    EXPECT_TRUE(h.design.statusBar().showDefaultBadge);
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot1"));

    // Away to slot2 and back: the design comes back as it was saved.
    const ProjectFile saved = h.design.snapshotProject();
    SlotWorkflow::selectSlot(h.design, "slot2");
    // Slot 2 was never saved and opens with the default regions. Nothing of slot 1's design may be
    // carried over.
    EXPECT_EQ(h.design.regions().list(), SkinRegion::defaults());
    EXPECT_FALSE(h.design.statusBar().showDefaultBadge);
    SlotWorkflow::selectSlot(h.design, "slot1");
    EXPECT_EQ(h.design.snapshotProject(), saved);
    // The design keeps the path of the picture that was chosen, not that of the copy in the skin
    // folder.
    EXPECT_EQ(h.design.regions().list().at(2).imagePath, picture);

    // A video for the track library, exported with the top bar's "保存皮肤".
    const QString clip = makeClip(m_home.path("loop.mp4"));
    ASSERT_FALSE(h.design.pickSlotImage("library", clip).alert);
    ASSERT_TRUE(h.save());
    ASSERT_TRUE(h.report->succeeded) << h.events.join(", ").toStdString();
    // Only the start is compared, as the text goes on with the canvas size. The region count is
    // still 3, since the video fills a region that was already there.
    EXPECT_TRUE(h.status->startsWith("已导出：" + skinDir + "\n3 个区域 · 画布 "))
        << h.status->toStdString();
    const QStringList frames =
        QDir(skinDir + "/" + SkinDirFormat::libraryFramesDir).entryList({"*.jpg"}, QDir::Files);
    // One second at 30 frames a second should give about ten pictures, so roughly every third
    // frame is kept. One more or less is allowed for rounding at the ends of the clip.
    EXPECT_GE(frames.size(), 9);
    EXPECT_LE(frames.size(), 11);
    EXPECT_TRUE(QFileInfo::exists(skinDir + "/" + SkinDirFormat::libraryFpsFile));

    // "应用并重启 Serato" with a Serato bundle, the engine and fake system tools in place.
    FakeTools tools;
    const LaunchEnvironment environment = tools.environment();
    const QString bundle = makeBundle(environment.applicationsDir,
                                      QStringLiteral("Serato DJ Pro.app"), QStringLiteral("5.0.2"));
    // Plain text will do, because the fake open command does not load the file. Its path is what
    // counts: it has to come back in the arguments below.
    const QString engine = writeTestFile(AppPaths::kitDir() + "/bin/lumeshade.dylib", "engine");
    ASSERT_TRUE(h.save(ExportCompletion::Restart));
    // The export only reports that a launch is wanted. The test then does the launch itself, with
    // the fake environment.
    ASSERT_TRUE(h.report->launchSerato);

    const LaunchOutcome launched =
        SeratoLauncher(environment)
            .launchSerato(LaunchRequest::current(SeratoApp{bundle}, h.design.skinName()));
    EXPECT_FALSE(launched.alert) << launched.alert->message.toStdString();
    EXPECT_EQ(launched.status, QStringLiteral("已启动 Serato DJ Pro，皮肤：自定义皮肤1"));
    const QList<QStringList> opens = tools.calls("open");
    ASSERT_EQ(opens.size(), 1);
    // Compared whole and in order, so an argument added, lost or moved fails. skinDir is the
    // folder the saves above wrote, which ties the launch to the saved skin.
    EXPECT_EQ(opens.first(),
              QStringList({"open", "-a", bundle, "--env", "LUMESHADE_DIR=" + skinDir, "--env",
                           "DYLD_INSERT_LIBRARIES=" + engine, "--env",
                           "QTWEBENGINE_DISABLE_SANDBOX=1", "--env",
                           "QTWEBENGINE_RESOURCES_PATH=" + bundle +
                               "/Contents/qt/lib/QtWebEngineCore.framework/Versions/A/Resources"}));
}
