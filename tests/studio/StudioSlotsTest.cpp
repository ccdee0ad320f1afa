#include "StudioFixture.h"

#include "store/SkinSlots.h"

using SlotDesignTest = StudioTest;

TEST_F(SlotDesignTest, ResetGivesTheDefaultDesignUnderTheName)
{
    StudioDesign design;
    design.loadPhoto(writePng("photo.png"));
    design.addRegion();
    design.bgOpacityChanged(0.9);
    design.pickSlotImage("library", writePng("lib.png"));
    design.slotOpacityChanged("upper", 0.3);
    design.applyPhotoParam(StudioDesign::tagLibraryOffsetX, 0.4);
    design.setPhotoTransform({2, 0, 0});
    design.setIconReplacements({{"x.bin", "/p/x.png"}});

    const StudioResult result = design.resetEditorToDefaults(QStringLiteral("自定义皮肤7"));

    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_TRUE(result.skinNameChanged);
    EXPECT_FALSE(result.status);
    StudioDesign fresh;
    fresh.setSkinName(QStringLiteral("自定义皮肤7"));
    EXPECT_EQ(design.snapshotProject(), fresh.snapshotProject());
    EXPECT_EQ(design.regions(), SkinRegion::defaults());
    EXPECT_EQ(design.selectedIndex(), 0);
    EXPECT_EQ(design.photoRevision(), 2);
}

TEST_F(SlotDesignTest, SavedSlotLoadsBackWithItsStatus)
{
    StudioDesign design;
    design.setSkinName(QStringLiteral("夜店"));
    design.addRegion();
    ASSERT_FALSE(design.saveCurrentSlot(false).alert);
    const ProjectFile saved = design.snapshotProject();
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), saved);

    design.resetEditorToDefaults(QStringLiteral("别的"));
    const StudioResult result = design.loadCustomSlot(1);
    EXPECT_EQ(design.snapshotProject(), saved);
    EXPECT_EQ(result.status, QStringLiteral("已加载 自定义皮肤1（3 区域）"));
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_TRUE(result.skinNameChanged);
}

TEST_F(SlotDesignTest, SlotProjectWithoutLibraryPictureTakesTheOneLeftInItsSkinDirectory)
{
    StudioDesign design;
    design.setCurrentSlotID("slot2");
    design.saveCurrentSlot(true);
    const QString dir = SkinSlots::customDir(2);
    writePng(QDir(m_home.root()).relativeFilePath(dir) + "/bg_library.png");
    writeTestFile(dir + "/bg_library.gif", "gif");

    design.loadCustomSlot(2);
    EXPECT_EQ(design.slotImagePaths().value("library"), dir + "/bg_library.gif");

    QDir().mkpath(dir + "/bg_library_frames");
    design.loadCustomSlot(2);
    EXPECT_EQ(design.slotImagePaths().value("library"), dir + "/bg_library_frames");

    design.pickSlotImage("library", writePng("mine.png"));
    design.saveCurrentSlot(true);
    design.loadCustomSlot(2);
    EXPECT_EQ(design.slotImagePaths().value("library"), m_home.path("mine.png"));
}

TEST_F(SlotDesignTest, UnreadableProjectFallsBackToTheSkinDirectoryThenToTheDefaults)
{
    writeTestFile(SkinSlots::projectPath(3), "{ not json");
    const QString dir = SkinSlots::customDir(3);
    writeTestFile(dir + "/regions.txt", "zone 0.1 0.1 0.5 0.5 0.8\n");

    StudioDesign design;
    StudioResult result = design.loadCustomSlot(3);
    EXPECT_EQ(result.status, QStringLiteral("已加载 自定义皮肤3（1 区域）"));
    ASSERT_EQ(design.regions().size(), 1);
    EXPECT_EQ(design.regions().at(0).key, QStringLiteral("zone"));
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤3"));

    result = design.loadCustomSlot(4);
    EXPECT_FALSE(result.status) << "the status line stays as it was";
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(design.regions(), SkinRegion::defaults());
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤4"));
}

TEST_F(SlotDesignTest, SavingReportsFailuresUnlessSilentAndSkipsNonSlots)
{
    StudioDesign design;
    design.setCurrentSlotID("none");
    EXPECT_FALSE(design.saveCurrentSlot(false).alert);
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectsDir()));

    // A file where the projects folder should be makes every write fail.
    writeTestFile(SkinSlots::projectsDir(), "in the way");
    design.setCurrentSlotID("slot1");
    EXPECT_FALSE(design.saveCurrentSlot(true).alert);
    const StudioResult result = design.saveCurrentSlot(false);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("槽位保存失败"));
    EXPECT_FALSE(result.alert->message.isEmpty());
}
