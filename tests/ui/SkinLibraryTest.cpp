// The skin library column, the status bar and saving: cards, slot switches, exports through the
// window's buttons, the export folder and project files.

#include "UiFixture.h"

#include "export/SkinDirFormat.h"
#include "store/ProjectFile.h"
#include "store/SkinSlots.h"
#include "ui/DoubleSlider.h"
#include "ui/RegionTableView.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/ThemeButton.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Writes a card as "id|title|subtitle|badge", with "|active" added for the active one. A card
// without a badge leaves that place empty, so an active card without one ends in "||active". The
// lines follow the order in which skinCards() iterates.
QStringList cardLines(const StudioController &controller)
{
    QStringList lines;
    for (SkinCardView *card : controller.skinCards()) {
        lines << card->slotID() + "|" + card->title() + "|" + card->subtitle() + "|" +
                     card->badge().value_or("") + (card->isActive() ? "|active" : "");
    }
    return lines;
}

} // namespace

TEST_F(ControllerTest, FirstStartShowsThreeUnconfiguredSlotsWithTheFirstActive)
{
    start();
    EXPECT_EQ(cardLines(*controller),
              QStringList({"slot1|自定义皮肤1|未配置||active", "slot2|自定义皮肤2|未配置|",
                           "slot3|自定义皮肤3|未配置|"}));
    EXPECT_EQ(c().skinListStack->count(), 3);
    EXPECT_EQ(controller->skinCards().value("slot1")->size(), QSize(178, 56));
    EXPECT_EQ(c().statusSkinLabel->text(), "皮肤：自定义皮肤1");
    // A slot that was never saved still opens with two regions. Other tests count from this 2: one
    // added region makes 3, two deletions make none.
    EXPECT_EQ(c().statusMetaLabel->text(), "未配置 · 2 区域");
    EXPECT_EQ(c().statusZoomLabel->text(), "预览 100%");
}

TEST_F(ControllerTest, ClickingACardSavesTheCurrentSlotAndLoadsTheOther)
{
    start();
    // The third region marks slot 1, since a fresh slot has two; the region counts below then tell
    // which slot is loaded.
    click(c().addRegionBtn);
    QTest::mouseClick(controller->skinCards().value("slot2"), Qt::LeftButton);
    // Slot 1 had no saved project at the start, so it is the switch itself that writes this file.
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(1)));
    EXPECT_EQ(controller->design().currentSlotID(), "slot2");
    EXPECT_EQ(controller->statusText(),
              "已切换到「自定义皮肤2」：当前槽位已自动保存，目标槽位已加载");
    // Slot 2 opens with its own two regions; the one added to slot 1 must not come along.
    EXPECT_EQ(controller->design().regions().list().size(), 2);
    EXPECT_EQ(c().skinNameField->text(), "自定义皮肤2");
    EXPECT_TRUE(controller->skinCards().value("slot2")->isActive());
    EXPECT_EQ(controller->skinCards().value("slot1")->subtitle(), "已保存 · 3 区域");

    // The way back loads slot 1 again, and the table must show its three rows as well as the
    // design.
    QTest::mouseClick(controller->skinCards().value("slot1"), Qt::LeftButton);
    EXPECT_EQ(controller->design().regions().list().size(), 3);
    EXPECT_EQ(c().tableView->rowCount(), 3);
}

TEST_F(ControllerTest, NewAndDeletedSlotsRebuildTheCardsAndAskBeforeDeleting)
{
    start();
    click(c().addSkinBtn);
    EXPECT_EQ(controller->design().currentSlotID(), "slot4");
    ASSERT_TRUE(controller->skinCards().contains("slot4"));
    // A new slot is saved as it is made, unlike the three slots of a first start, which read 未配置
    // until they are saved.
    EXPECT_EQ(controller->skinCards().value("slot4")->subtitle(), "已保存 · 2 区域");
    EXPECT_TRUE(controller->skinCards().value("slot4")->isActive());
    EXPECT_EQ(c().skinListStack->count(), 4);

    // Answers are indices into the question's buttons: 0 is 删除 and 1 is 取消.
    dialogs.answers = {1}; // "取消"
    click(c().deleteSkinBtn);
    const ScriptedDialogs::Call question = dialogs.of(ScriptedDialogs::Kind::Ask).last();
    EXPECT_EQ(question.title, "删除「自定义皮肤4」？");
    EXPECT_EQ(question.text, "工程文件与导出目录都会被删除，无法撤销。");
    EXPECT_EQ(question.buttons, QStringList({"删除", "取消"}));
    EXPECT_EQ(question.defaultButton, 1) << "Return answers 取消";
    // The question was declined, so all four cards must still be there.
    EXPECT_EQ(controller->skinCards().size(), 4);

    dialogs.answers = {0};
    click(c().deleteSkinBtn);
    EXPECT_EQ(controller->skinCards().size(), 3);
    EXPECT_EQ(c().skinListStack->count(), 3);
    // The deleted slot was the current one, so another has to take its place: the first.
    EXPECT_EQ(controller->design().currentSlotID(), "slot1");
    EXPECT_EQ(controller->statusText(), "已删除「自定义皮肤4」");
    // The card, the list entry and the project file on disk must all go.
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(4)));
}

TEST_F(ControllerTest, CancellingTheCustomSkinLeavesNoActiveCardAndRestartsSeratoUntouched)
{
    start();
    click(c().cancelCustomBtn);
    EXPECT_EQ(c().statusSkinLabel->text(), "当前：原版（未换肤）");
    EXPECT_EQ(c().statusMetaLabel->text(), "未设置默认皮肤");
    // Clearing the skin leaves the slots alone; they merely lose their active mark.
    for (SkinCardView *card : controller->skinCards()) {
        EXPECT_FALSE(card->isActive());
    }
    // There is no bundle to restart yet. The default skin is cleared all the same, and one alert
    // reports both facts.
    EXPECT_EQ(dialogs.alerts().last(),
              "没有可用的 Serato: 在 /Applications 里没有找到 Serato*.app。已清除默认皮肤设置。");

    const QString bundle =
        makeBundle(tools.environment().applicationsDir, "Serato DJ Pro.app", "5.0");
    click(c().rescanBtn);
    click(c().cancelCustomBtn);
    EXPECT_EQ(controller->statusText(), "已清除默认皮肤，并以原版方式启动 Serato DJ Pro（未注入）");
    // The record of open is read after the call is done.
    ASSERT_TRUE(tools.waitForOpenDone());
    // The bundle is opened without any --env pair, so no skin and no engine go with it.
    EXPECT_EQ(tools.calls("open").last(), QStringList({"open", "-a", bundle}));
}

// After cancelling, no card is active, yet an edit still belongs to the slot that was current. If
// the save on a switch or on quitting went by the active mark, the edit would be lost.
TEST_F(ControllerTest, EditsAfterCancellingTheCustomSkinAreKeptInTheSlot)
{
    start();
    click(c().cancelCustomBtn);
    click(c().addRegionBtn);
    QTest::mouseClick(controller->skinCards().value("slot2"), Qt::LeftButton);
    // Read from the file and not from the design: the two starting regions plus the added one.
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)).regions.size(), 3);
    EXPECT_TRUE(controller->skinCards().value("slot2")->isActive());

    // Cancelling again and quitting keeps the edit as well.
    click(c().cancelCustomBtn);
    click(c().addRegionBtn);
    controller->saveBeforeQuit();
    // Slot 2 became current with the click above and began with two regions, so the 3 is the edit
    // made after the second cancel.
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(2)).regions.size(), 3);
}

TEST_F(ControllerTest, AValueStillBeingTypedIsSavedWhenTheSlotChangesOrTheProgramQuits)
{
    start();
    // Clicking a card leaves the focus in the field, so its editing has not ended.
    QLineEdit *scale = c().photoFields.at(0);
    scale->setFocus();
    scale->selectAll();
    // The typed text replaces the selected value. No Return follows and the focus does not move,
    // so the switch itself has to take over the 2.5 before it saves slot 1.
    QTest::keyClicks(scale, "2.5");
    QTest::mouseClick(controller->skinCards().value("slot2"), Qt::LeftButton);
    // value_or(0) turns a scale that was not saved into a plain failed comparison instead of
    // access to an empty optional.
    EXPECT_DOUBLE_EQ(ProjectFile::read(SkinSlots::projectPath(1)).libraryImageScale.value_or(0),
                     2.5);

    // Field 0 holds the scale and field 1 the horizontal offset. This time quitting has to take
    // over the unfinished text, and slot 2 is the one saved.
    QLineEdit *offsetX = c().photoFields.at(1);
    offsetX->setFocus();
    offsetX->selectAll();
    QTest::keyClicks(offsetX, "-0.3");
    controller->saveBeforeQuit();
    EXPECT_DOUBLE_EQ(ProjectFile::read(SkinSlots::projectPath(2)).libraryImageOffsetX.value_or(0),
                     -0.3);
}

TEST_F(ControllerTest, StartShowsTheSlotsPhoto)
{
    const QString photo = picture("slot.png", QSize(120, 80));
    ProjectFile project;
    project.skinName = "有照片";
    project.photoPath = photo;
    // The project must be on disk before start(), which loads slot 1.
    writeTestFile(SkinSlots::projectPath(1), project.encode());
    start();
    EXPECT_EQ(controller->design().backdrop().photoPath(), photo);
    EXPECT_TRUE(c().photoLabel->text().contains("slot.png"))
        << c().photoLabel->text().toStdString();
    // Saving without an edit must write the photo's path back; a start that showed the photo but
    // did not keep its path would lose it here.
    controller->saveBeforeQuit();
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)).photoPath, photo);
    EXPECT_TRUE(dialogs.alerts().isEmpty());
}

TEST_F(ControllerTest, ExportIntoAnotherSlotsSkinDirectoryAsksAndDefaultsToCancel)
{
    ProjectFile other;
    // The export folder is named after the skin. With slot 2 carrying slot 1's name, both would
    // write to the same skins/自定义皮肤1.
    other.skinName = "自定义皮肤1";
    writeTestFile(SkinSlots::projectPath(2), other.encode());
    start();
    // No answer is scripted, so ask returns -1; a question closed that way must count as declined
    // and start no export.
    click(c().saveSkinBtn);
    const QList<ScriptedDialogs::Call> asked = dialogs.of(ScriptedDialogs::Kind::Ask);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().title, "皮肤目录重名");
    EXPECT_EQ(asked.first().buttons, QStringList({"仍然导出", "取消"}));
    EXPECT_EQ(asked.first().defaultButton, 1);
    EXPECT_FALSE(controller->isExporting());

    // 0 is 仍然导出, so the same click now goes ahead.
    dialogs.answers = {0};
    click(c().saveSkinBtn);
    EXPECT_TRUE(controller->isExporting());
    // The export runs in the background; it has to end before the fixture is taken down.
    ASSERT_TRUE(waitForExport());
}

TEST_F(ControllerTest, ExportIntoAFolderThatIsNoSkinShowsTheFailure)
{
    const QString dir = m_home.home() + "/Lumeshade/skins/自定义皮肤1";
    // The target folder already exists and holds a file of the user's own instead of a skin.
    const QString mine = writeTestFile(dir + "/mine.txt", "keep me");
    start();
    click(c().saveSkinBtn);
    // The click starts the export normally; the refusal arrives with the end of the background
    // work, so the alert is looked for after the wait.
    ASSERT_TRUE(waitForExport());
    ASSERT_EQ(dialogs.of(ScriptedDialogs::Kind::Alert).size(), 1);
    const ScriptedDialogs::Call failure = dialogs.of(ScriptedDialogs::Kind::Alert).first();
    EXPECT_EQ(failure.title, "导出失败");
    EXPECT_TRUE(failure.text.startsWith("文件夹「" + dir + "」不是皮肤目录"))
        << failure.text.toStdString();
    EXPECT_EQ(controller->statusText(), "导出失败");
    EXPECT_TRUE(c().exportBtn->isEnabled());
    // A failed export must not become the default skin.
    EXPECT_FALSE(SkinSlots::defaultSkinName());
    // The export must neither replace nor empty the folder it refused.
    EXPECT_TRUE(QFileInfo::exists(mine));
}

TEST_F(ControllerTest, SavingExportsInTheBackgroundWithButtonsHeldAndReportsTheDefaultSkin)
{
    start();
    QList<bool> running;
    // Collects each change of the running state, so that the list can be compared as a whole at
    // the end.
    QObject::connect(controller.get(), &StudioController::exportRunningChanged,
                     [&running](bool value) { running << value; });
    click(c().saveSkinBtn);
    // The checks from here to waitForExport look at the state during the export and have to stay
    // before that wait.
    ASSERT_TRUE(controller->isExporting());
    EXPECT_EQ(c().exportBtn->text(), "导出中…");
    EXPECT_FALSE(c().exportBtn->isEnabled());
    EXPECT_FALSE(c().launchBtn->isEnabled());
    EXPECT_FALSE(c().saveSkinBtn->isEnabled());
    EXPECT_EQ(controller->statusText(), "正在导出「自定义皮肤1」…");

    // A second request while the first runs starts nothing, and the slot whose folder is being
    // written cannot be deleted.
    controller->exportSkin();
    EXPECT_EQ(controller->statusText(), "正在导出，请等待当前导出完成");
    EXPECT_FALSE(c().deleteSkinBtn->isEnabled());
    // The button is disabled, so the controller is called directly: it must refuse by itself and
    // not rely on the button.
    controller->deleteCurrentCustomSkin();
    EXPECT_EQ(controller->statusText(), "正在导出，请等待当前导出完成");
    EXPECT_EQ(SkinSlots::customSlotIndices(), QList<int>({1, 2, 3}));

    ASSERT_TRUE(waitForExport());
    // One start and one end: the refused second request sent no signal of its own.
    EXPECT_EQ(running, QList<bool>({true, false}));
    EXPECT_EQ(c().exportBtn->text(), "保存皮肤");
    EXPECT_TRUE(c().exportBtn->isEnabled());
    EXPECT_TRUE(c().saveSkinBtn->isEnabled());
    EXPECT_TRUE(c().deleteSkinBtn->isEnabled());
    EXPECT_EQ(controller->statusText(),
              "皮肤已保存到列表：自定义皮肤1\n图片和参数已保存，独立皮肤目录已生成。");
    const QString dir = m_home.home() + "/Lumeshade/skins/自定义皮肤1";
    EXPECT_TRUE(QFileInfo::exists(dir + "/" + SkinDirFormat::regionsFile));
    EXPECT_EQ(SkinSlots::defaultSkinName(), "自定义皮肤1");
    // The finished export makes the skin the default, which gives the card its 默认 badge.
    EXPECT_EQ(cardLines(*controller).first(), "slot1|自定义皮肤1|已保存 · 2 区域|默认|active");
    EXPECT_FALSE(c().statusDefaultBadge->isHidden());
    EXPECT_EQ(c().statusMetaLabel->text(), "已配置 · 2 区域");

    // The top bar's button keeps the export report.
    c().skinNameField->selectAll();
    QTest::keyClick(c().skinNameField, Qt::Key_Backspace);
    click(c().exportBtn);
    // An empty name is replaced by 我的皮肤, in the field as well as in the folder exported to.
    EXPECT_EQ(c().skinNameField->text(), "我的皮肤");
    ASSERT_TRUE(waitForExport());
    // Just the start and the end of the report are compared, so the canvas size between them is
    // left open.
    EXPECT_TRUE(controller->statusText().startsWith("已导出：" + m_home.home() +
                                                    "/Lumeshade/skins/我的皮肤\n2 个区域 · 画布 "));
    EXPECT_TRUE(controller->statusText().endsWith(
        "\n已设为默认皮肤：我的皮肤（下次打开自动选中当前槽位）"));
}

TEST_F(ControllerTest, ExportQuestionsComeThroughTheDialogsAndDecliningExportsNothing)
{
    start();
    // Two clicks delete both regions of a fresh slot, which leaves the background as the one thing
    // to export.
    click(c().deleteRegionBtn);
    click(c().deleteRegionBtn);
    // 1 is 取消.
    dialogs.answers = {1};
    click(c().exportBtn);
    const ScriptedDialogs::Call question = dialogs.of(ScriptedDialogs::Kind::Ask).last();
    EXPECT_EQ(question.title, "只导出背景图");
    EXPECT_EQ(question.text,
              "当前没有区域，将只写入 background.png（底图透明度 0.35）。\n确定继续？");
    EXPECT_EQ(question.buttons, QStringList({"继续导出", "取消"}));
    EXPECT_FALSE(controller->isExporting());

    // With no region and a background of zero opacity nothing would be visible. This is refused
    // with an alert, not asked, so no answer is scripted.
    c().bgOpacitySlider->slider()->setValue(0);
    click(c().exportBtn);
    EXPECT_EQ(dialogs.of(ScriptedDialogs::Kind::Alert).last().title, "没有可显示的内容");
    EXPECT_FALSE(controller->isExporting());
}

TEST_F(ControllerTest, ApplyAndRestartLaunchesSeratoWithTheSavedSkin)
{
    const QString bundle =
        makeBundle(tools.environment().applicationsDir, "Serato DJ Pro.app", "5.0");
    // The engine and the bundle are in place before start(), so the launch button is enabled
    // without a rescan.
    const QString engine = installEngine();
    start();
    ASSERT_TRUE(c().launchBtn->isEnabled());
    click(c().applySkinBtn);
    // The launch follows the export, since the skin's folder has to be complete before Serato is
    // given its path.
    ASSERT_TRUE(waitForExport());
    const QList<QStringList> opens = tools.calls("open");
    ASSERT_EQ(opens.size(), 1);
    const QString dir = m_home.home() + "/Lumeshade/skins/自定义皮肤1";
    // The first entry is the tool's name, open, so mid(1) leaves its arguments. Each variable for
    // the program is an --env followed by one NAME=value, and a missing pair or another order
    // fails the comparison.
    EXPECT_EQ(opens.first().mid(1),
              QStringList({"-a", bundle, "--env", "LUMESHADE_DIR=" + dir, "--env",
                           "DYLD_INSERT_LIBRARIES=" + engine, "--env",
                           "QTWEBENGINE_DISABLE_SANDBOX=1", "--env",
                           "QTWEBENGINE_RESOURCES_PATH=" + bundle +
                               "/Contents/qt/lib/QtWebEngineCore.framework/Versions/A/Resources"}));
    EXPECT_EQ(controller->statusText(), "已启动 Serato DJ Pro，皮肤：自定义皮肤1");
    EXPECT_TRUE(c().launchBtn->isEnabled());
}

TEST_F(ControllerTest, ExportFolderAndProjectFilesGoThroughTheirPanels)
{
    start();
    const QString root = m_home.path("exports");
    QDir().mkpath(root);
    dialogs.paths = {root};
    click(c().chooseExportDirBtn);
    EXPECT_EQ(dialogs.calls.last().title, "选择导出目录");
    // No folder has been chosen yet, so the panel starts at the default skins folder.
    EXPECT_EQ(dialogs.calls.last().startDir, m_home.home() + "/Lumeshade/skins");
    EXPECT_EQ(c().exportDirLabel->text(), root);
    EXPECT_EQ(controller->statusText(), "导出目录：" + root + "（已记住）");

    // A cancelled panel must keep the folder chosen before.
    dialogs.paths = {std::nullopt};
    click(c().chooseExportDirBtn);
    EXPECT_EQ(c().exportDirLabel->text(), root);

    // The project is saved with three regions. One is deleted afterwards, so the 3 found after
    // opening must come from the file.
    click(c().addRegionBtn);
    const QString project = m_home.path("mine.skinproj");
    dialogs.paths = {project};
    click(c().saveProjectBtn);
    const ScriptedDialogs::Call save = dialogs.calls.last();
    EXPECT_EQ(save.title, "保存工程");
    EXPECT_EQ(save.suggestedName, "自定义皮肤1.skinproj");
    EXPECT_EQ(save.type, "skinproj");
    EXPECT_EQ(controller->statusText(), "工程已保存：" + project);

    click(c().deleteRegionBtn);
    dialogs.paths = {project};
    click(c().openProjectBtn);
    EXPECT_EQ(dialogs.calls.last().title, "打开工程");
    EXPECT_EQ(controller->design().regions().list().size(), 3);
    EXPECT_EQ(c().tableView->rowCount(), 3);
    EXPECT_EQ(controller->statusText(), "已打开工程：" + project);

    // The file exists but does not parse. The failure must leave the open design with its three
    // regions untouched.
    dialogs.paths = {writeTestFile(m_home.path("bad.skinproj"), "{ no json")};
    click(c().openProjectBtn);
    EXPECT_EQ(dialogs.of(ScriptedDialogs::Kind::Alert).last().title, "打开工程失败");
    EXPECT_EQ(controller->design().regions().list().size(), 3);
}
