/*
 * Follows the slots through a session: start, switching, adding, deleting, cancelling and
 * launching with a given slot. A StudioDesign holds the slot being edited, while SkinSlots keeps
 * the active slot, the list of slots and the default skin in stored settings, and the two can
 * differ after cancelCustomSkin. Leaving a slot saves its design first and loads the target
 * second, so many tests read the project file of the slot that was left. writeSlot prepares slots
 * through the same save as the program uses.
 */
#include "StudioFixture.h"

#include "platform/Preferences.h"
#include "store/SkinSlots.h"

#include <functional>

namespace {

// Writes slot n's project: the default design under name, with the given photo.
void writeSlot(int n, const QString &name, const QString &photo = {})
{
    StudioDesign design;
    design.setSkinName(name);
    if (!photo.isEmpty()) {
        design.loadPhoto(photo);
    }
    // The current slot decides which project file the save below writes, so it has to be set
    // first.
    design.setCurrentSlotID(SkinSlots::slotID(n));
    // ASSERT returns from this helper only; the calling test carries on after a failure.
    ASSERT_FALSE(design.saveCurrentSlot(false).alert);
}

} // namespace

using SlotFlowTest = StudioTest;

TEST_F(SlotFlowTest, FirstStartTakesSlotOneWithoutStoringIt)
{
    StudioDesign design;
    const StudioResult result = design.loadInitialSlot();
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot1"));
    EXPECT_EQ(design.regions().list(), SkinRegion::defaults());
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤1"));
    EXPECT_EQ(result.refresh, Refresh::Full);
    // With nothing stored, slot 1 is used without being recorded. A stored value that is not a
    // usable slot is overwritten instead, as the next test shows.
    EXPECT_FALSE(Preferences::contains(SkinSlots::keyActiveSlot));
    EXPECT_EQ(design.statusBar(), (StatusBarTexts{"皮肤：自定义皮肤1", "未配置 · 2 区域", false}));
    EXPECT_EQ(DesignSlots::slotCard("slot2", std::nullopt),
              (SlotCardTexts{"自定义皮肤2", "未配置", std::nullopt}));
}

TEST_F(SlotFlowTest, StartFallsBackToTheFirstSlotAndRewritesTheActiveSlot)
{
    // slot9 is not in the list of a fresh home, and none names no slot at all.
    for (const QString &stored : {QStringLiteral("slot9"), QStringLiteral("none")}) {
        SkinSlots::setActiveSlotID(stored);
        StudioDesign design;
        design.loadInitialSlot();
        EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot1")) << stored.toStdString();
        EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot1"));
    }
}

// Loading the slot at start must bring in its photo too. If it did not, the silent save on
// switching or quitting would write a project without the photo and lose the path for good.
TEST_F(SlotFlowTest, StartLoadsTheSlotsPhotoAsSwitchingDoesAndSavesKeepIt)
{
    const QString photo = writePng("photo.png");
    writeSlot(1, "一", photo);
    writeSlot(2, "二", photo);

    StudioDesign design;
    const StudioResult start = design.loadInitialSlot();
    EXPECT_FALSE(start.alert);
    EXPECT_EQ(design.skinName(), QStringLiteral("一"));
    EXPECT_EQ(design.backdrop().photoPath(), photo);
    // 8 by 6 is the size writePng uses when none is given.
    EXPECT_EQ(design.backdrop().photoImage().size(), QSize(8, 6));
    EXPECT_EQ(design.prepareExport().request.image.size(), QSize(8, 6)) << "not the black base";
    // Stands for the save on quitting: the photo path must survive it without an edit.
    design.saveCurrentSlot(true);
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)).photoPath, photo);

    // Saves slot 1 and then loads slot 2; the other order would write the second design into the
    // first slot's file.
    const StudioResult result = design.selectSlot("slot2");
    EXPECT_EQ(design.backdrop().photoPath(), photo);
    EXPECT_EQ(result.status, QStringLiteral("已切换到「二」：当前槽位已自动保存，目标槽位已加载"));
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)).photoPath, photo) << "slot1 was saved";
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot2"));
}

TEST_F(SlotFlowTest, AMissingSlotPhotoStaysQuietAtStartAndOnSwitching)
{
    const QString photo = writePng("gone.png");
    writeSlot(1, "一", photo);
    writeSlot(2, "二", photo);
    // Both slots were saved while the photo existed, so the path is in their projects but leads
    // nowhere now. Neither start nor switching should meet the user with an alert for that.
    ASSERT_TRUE(QFile::remove(photo));

    StudioDesign design;
    EXPECT_FALSE(design.loadInitialSlot().alert);
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
    EXPECT_FALSE(design.selectSlot("slot2").alert);
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
}

TEST_F(SlotFlowTest, SwitchingSaysWhatTheLoadLeftOut)
{
    QByteArray lines = "# 分区皮肤\n";
    for (int i = 0; i < 600; ++i) {
        lines += "zone" + QByteArray::number(i) + " 0.1 0.1 0.2 0.2 0.6\n";
    }
    writeTestFile(SkinSlots::customDir(3) + "/regions.txt", lines);
    SkinSlots::setCustomSlotIndices({1, 3});

    StudioDesign design;
    design.loadInitialSlot();
    const StudioResult switched = design.selectSlot("slot3");
    EXPECT_EQ(switched.status,
              QStringLiteral("已切换到「自定义皮肤3」：当前槽位已自动保存，目标槽位"
                             "已加载；区域过多，只读取了前 500 个，略去 100 个"));
}

TEST_F(SlotFlowTest, ClickingTheCurrentSlotSavesNothing)
{
    StudioDesign design;
    design.loadInitialSlot();
    const StudioResult result = design.selectSlot("slot1");
    // Refresh::None and the absent project file together show that neither a load nor a save took
    // place.
    EXPECT_EQ(result.refresh, Refresh::None);
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(1)));
}

TEST_F(SlotFlowTest, NewSkinIsSavedAtOnceAndTheFullListRefuses)
{
    StudioDesign design;
    design.loadInitialSlot();
    // The third region marks the design, so the file of slot 1 can show that it was saved before
    // the new skin replaced it.
    design.addRegion();
    StudioResult result = design.addCustomSkin();
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot4"));
    EXPECT_TRUE(result.slotListChanged);
    EXPECT_EQ(result.status, QStringLiteral("已新建「自定义皮肤4」：调整设计后点「保存皮肤」保存"));
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)).regions.size(), 3);
    // The new slot's file is there at once with the two default regions; otherwise the card would
    // read 未配置.
    EXPECT_EQ(DesignSlots::slotCard("slot4", std::nullopt),
              (SlotCardTexts{"自定义皮肤4", "已保存 · 2 区域", std::nullopt}));

    QList<int> all;
    for (int i = 1; i <= 20; ++i) {
        all.append(i);
    }
    // Fills the list to its limit of 20. The design stays in slot 4, and the region added next
    // must be saved even though the new skin is refused.
    SkinSlots::setCustomSlotIndices(all);
    design.addRegion();
    result = design.addCustomSkin();
    EXPECT_EQ(result.alert, Alert({"皮肤数量已满", "最多支持 20 个自定义皮肤。"}));
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot4"));
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(4)).regions.size(), 3)
        << "saved before refusing";
}

// Takes the reasons against deleting in turn: no slot selected, then the last slot left. Only when
// neither applies does the check return a question in place of a stop.
TEST_F(SlotFlowTest, DeletingNeedsASlotAnotherSlotAndConsent)
{
    StudioDesign design;
    design.setCurrentSlotID("none");
    EXPECT_EQ(design.deleteCurrentCustomSkinCheck().stop,
              Alert({"未选中皮肤", "请先在皮肤库里选择一个自定义皮肤。"}));

    SkinSlots::setCustomSlotIndices({2});
    design.setCurrentSlotID("slot2");
    EXPECT_EQ(design.deleteCurrentCustomSkinCheck().stop,
              Alert({"至少保留一个皮肤", "皮肤库至少要保留一个自定义皮肤。"}));

    SkinSlots::setCustomSlotIndices({2, 5});
    writeSlot(2, "二");
    writeSlot(5, "五");
    const Precheck check = design.deleteCurrentCustomSkinCheck();
    EXPECT_FALSE(check.stop);
    // The last member is the index of the default button, here 1 for 取消, so that Return does not
    // delete anything.
    EXPECT_EQ(check.question, Question({"删除「自定义皮肤2」？",
                                        "工程文件与导出目录都会被删除，无法撤销。",
                                        {"删除", "取消"},
                                        1}))
        << "Return answers 取消";

    const StudioResult result = design.deleteCurrentCustomSkin();
    // The status names the slot by its numbered title, not by the skin name 二 saved in it.
    EXPECT_EQ(result.status, QStringLiteral("已删除「自定义皮肤2」"));
    EXPECT_TRUE(result.slotListChanged);
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(2)));
    // The remaining slot takes over and its project is loaded, so the design never stays attached
    // to the deleted slot.
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot5"));
    EXPECT_EQ(design.skinName(), QStringLiteral("五"));
    EXPECT_EQ(SkinSlots::customSlotIndices(), QList<int>({5}));
}

TEST_F(SlotFlowTest, CancellingLeavesNoActiveSlotAndNoDefault)
{
    // The badge compares names, so the default is set to the name that slot 1 has on a first
    // start.
    SkinSlots::setDefaultSkinName(QStringLiteral("自定义皮肤1"));
    StudioDesign design;
    design.loadInitialSlot();
    EXPECT_TRUE(design.statusBar().showDefaultBadge);

    const StudioResult result = design.cancelCustomSkin();
    EXPECT_EQ(result.status, QStringLiteral("已清除默认皮肤：当前：原版（未换肤）"));
    // activeCardID and the stored active slot go to none, while currentSlotID remains slot1.
    // Deleting follows the first and refuses; saving follows the second and still works.
    EXPECT_EQ(design.activeCardID(), QStringLiteral("none"));
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("none"));
    EXPECT_FALSE(SkinSlots::defaultSkinName());
    EXPECT_EQ(design.statusBar(),
              (StatusBarTexts{"当前：原版（未换肤）", "未设置默认皮肤", false}));
    EXPECT_EQ(design.deleteCurrentCustomSkinCheck().stop,
              Alert({"未选中皮肤", "请先在皮肤库里选择一个自定义皮肤。"}));
    // The design is still slot1's own.
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot1"));
    EXPECT_FALSE(design.saveCurrentSlot(false).alert);
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(1)));
    // A default skin of the same name, set while the design stays untouched, shows no badge
    // beside "未设置默认皮肤".
    SkinSlots::setDefaultSkinName(QStringLiteral("自定义皮肤1"));
    EXPECT_EQ(design.statusBar(),
              (StatusBarTexts{"当前：原版（未换肤）", "未设置默认皮肤", false}));
}

// After cancelling, no card is active but the edits still belong to slot 1. Whichever way the user
// leaves, they must land in that slot's project.
TEST_F(SlotFlowTest, EditsAfterCancellingAreSavedIntoTheSlot)
{
    struct Case
    {
        const char *name;
        std::function<void(StudioDesign &)> leave;
        QString activeAfter;
    };
    // Clicking the own card saves and makes slot 1 active again, unlike a click on a slot that is
    // already active. Saving on quit does not bring the slot back: none stays stored.
    const QList<Case> cases = {
        {"switch", [](StudioDesign &d) { d.selectSlot("slot2"); }, "slot2"},
        {"own card", [](StudioDesign &d) { d.selectSlot("slot1"); }, "slot1"},
        {"quit", [](StudioDesign &d) { d.saveCurrentSlot(true); }, "none"},
        {"new skin", [](StudioDesign &d) { d.addCustomSkin(); }, "slot4"},
    };
    for (const Case &c : cases) {
        // A home of its own for each case, set up before the design, so that projects and the slot
        // list from one case do not reach the next.
        TempHome home;
        StudioDesign design;
        design.loadInitialSlot();
        design.cancelCustomSkin();
        design.addRegion();
        design.setSkinName("改过");
        c.leave(design);
        const ProjectFile saved = ProjectFile::read(SkinSlots::projectPath(1));
        EXPECT_EQ(saved.regions.size(), 3) << c.name;
        EXPECT_EQ(saved.skinName, QStringLiteral("改过")) << c.name;
        EXPECT_EQ(SkinSlots::activeSlotID(), c.activeAfter) << c.name;
        EXPECT_EQ(design.activeCardID(), c.activeAfter) << c.name;
    }
}

TEST_F(SlotFlowTest, DefaultBadgeGoesOnlyToTheSlotOfThatName)
{
    // The badge is matched with the skin name saved in the project, not with the slot's title.
    writeSlot(1, "夜店");
    writeSlot(2, "白天");
    EXPECT_EQ(DesignSlots::slotCard("slot1", "夜店").badge, QStringLiteral("默认"));
    EXPECT_FALSE(DesignSlots::slotCard("slot2", "夜店").badge);
    EXPECT_EQ(DesignSlots::slotCard("slot2", "夜店").subtitle, QStringLiteral("已保存 · 2 区域"));
}

TEST_F(SlotFlowTest, LaunchSlotLoadsOnlyValidSlots)
{
    writeSlot(3, "三");
    StudioDesign design;
    // 0 and 21 lie just outside the range of 1 to 20. A refused launch slot leaves the design in
    // slot 1.
    EXPECT_FALSE(design.applyLaunchSlot("slot0"));
    EXPECT_FALSE(design.applyLaunchSlot("slot21"));
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot1"));

    ASSERT_TRUE(design.applyLaunchSlot("slot3"));
    EXPECT_EQ(design.currentSlotID(), QStringLiteral("slot3"));
    EXPECT_EQ(design.skinName(), QStringLiteral("三"));
    // A slot given at launch is stored as active, just as if the user had switched to it.
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot3"));
}
