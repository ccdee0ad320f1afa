/*
 * Tests a single slot's project file: saving it, loading it, and what happens when it cannot be
 * read. loadCustomSlot tries the project first, then the slot's skin directory, then the default
 * design. A project that cannot be read, or only in part, is moved aside before a save can write
 * over it, and the user is told where it went. The helpers in the second anonymous namespace read
 * files back as bytes, because that promise is about the untouched original.
 */
#include "StudioFixture.h"

#include "store/SkinSlots.h"

using SlotDesignTest = StudioTest;

TEST_F(SlotDesignTest, ResetGivesTheDefaultDesignUnderTheName)
{
    StudioDesign design;
    // Changes photo, regions, opacities, partition picture, transforms and icons, so that whatever
    // the reset misses shows in the comparison with a fresh design.
    design.loadPhoto(writePng("photo.png"));
    design.addRegion();
    design.bgOpacityChanged(0.9);
    design.pickSlotImage("library", writePng("lib.png"));
    design.slotOpacityChanged("upper", 0.3);
    design.applyPhotoParam(DesignBackdrop::tagLibraryOffsetX, 0.4);
    design.setPhotoTransform({2, 0, 0});
    design.setIconReplacements({{"x.bin", "/p/x.png"}});

    const StudioResult result = design.resetEditorToDefaults(QStringLiteral("自定义皮肤7"));

    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_TRUE(result.skinNameChanged);
    EXPECT_FALSE(result.status);
    StudioDesign fresh;
    fresh.setSkinName(QStringLiteral("自定义皮肤7"));
    EXPECT_EQ(design.snapshotProject(), fresh.snapshotProject());
    EXPECT_EQ(design.regions().list(), SkinRegion::defaults());
    EXPECT_EQ(design.regions().selectedIndex(), 0);
    // loadPhoto made it 1 and the reset, by removing the photo, makes it 2.
    EXPECT_EQ(design.backdrop().photoRevision(), 2);
}

TEST_F(SlotDesignTest, SavedSlotLoadsBackWithItsStatus)
{
    StudioDesign design;
    design.setSkinName(QStringLiteral("夜店"));
    design.addRegion();
    ASSERT_FALSE(design.saveCurrentSlot(false).alert);
    const ProjectFile saved = design.snapshotProject();
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), saved);

    // Puts another design in place first, so the equality below can only come from loading.
    design.resetEditorToDefaults(QStringLiteral("别的"));
    const StudioResult result = design.loadCustomSlot(1);
    EXPECT_EQ(design.snapshotProject(), saved);
    // The status uses the slot's title and not the saved name 夜店; 3 is the two default regions and
    // the added one.
    EXPECT_EQ(result.status, QStringLiteral("已加载 自定义皮肤1（3 区域）"));
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_TRUE(result.skinNameChanged);
}

// A library picture named in the project wins. Without one, the skin directory is searched in the
// order bg_library_frames, bg_library.gif, bg_library.png.
TEST_F(SlotDesignTest, SlotProjectWithoutLibraryPictureTakesTheOneLeftInItsSkinDirectory)
{
    StudioDesign design;
    design.setCurrentSlotID("slot2");
    design.saveCurrentSlot(true);
    const QString dir = SkinSlots::customDir(2);
    // writePng takes a path relative to the home, while customDir gives an absolute one.
    writePng(QDir(m_home.root()).relativeFilePath(dir) + "/bg_library.png");
    writeTestFile(dir + "/bg_library.gif", "gif");

    design.loadCustomSlot(2);
    EXPECT_EQ(design.backdrop().slotImagePaths().value("library"), dir + "/bg_library.gif");

    // The folder is empty and the GIF is not a real picture, so the choice rests on which names
    // exist, not on their content.
    QDir().mkpath(dir + "/bg_library_frames");
    design.loadCustomSlot(2);
    EXPECT_EQ(design.backdrop().slotImagePaths().value("library"), dir + "/bg_library_frames");

    design.pickSlotImage("library", writePng("mine.png"));
    design.saveCurrentSlot(true);
    design.loadCustomSlot(2);
    EXPECT_EQ(design.backdrop().slotImagePaths().value("library"), m_home.path("mine.png"));
}

TEST_F(SlotDesignTest, UnreadableProjectFallsBackToTheSkinDirectoryThenToTheDefaults)
{
    // A skin directory exists for this slot, so the damaged project leads to it and not to the
    // defaults.
    writeTestFile(SkinSlots::projectPath(3), "{ not json");
    const QString dir = SkinSlots::customDir(3);
    writeTestFile(dir + "/regions.txt", "zone 0.1 0.1 0.5 0.5 0.8\n");

    StudioDesign design;
    StudioResult result = design.loadCustomSlot(3);
    EXPECT_EQ(result.status, QStringLiteral("已加载 自定义皮肤3（1 区域）"));
    ASSERT_EQ(design.regions().list().size(), 1);
    EXPECT_EQ(design.regions().list().at(0).key, QStringLiteral("zone"));
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤3"));

    // Slot 4 has neither project nor directory, which is the ordinary case of an unused slot:
    // defaults, its own title as name, and no status.
    result = design.loadCustomSlot(4);
    EXPECT_FALSE(result.status) << "the status line stays as it was";
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_EQ(design.regions().list(), SkinRegion::defaults());
    EXPECT_EQ(design.skinName(), QStringLiteral("自定义皮肤4"));
}

TEST_F(SlotDesignTest, SavingReportsFailuresUnlessSilentAndSkipsNonSlots)
{
    StudioDesign design;
    design.setCurrentSlotID("none");
    EXPECT_FALSE(design.saveCurrentSlot(false).alert);
    // With no slot current nothing is written at all; not even the projects folder is created.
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

namespace {

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look the
// same to the caller.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files a slot's project was moved aside to.
QStringList keptProjects(int n)
{
    // The part after unreadable- varies, hence the wildcard. The folder is read anew on each call,
    // so the list must be fetched again after a load or save. A folder that does not exist gives
    // an empty list.
    return QDir(SkinSlots::projectsDir())
        .entryList({QStringLiteral("slot%1.unreadable-*.skinproj.bak").arg(n)}, QDir::Files);
}

// Encodes the regions directly from a ProjectFile, so the count may pass maxRegions; the limit
// applies when reading.
QByteArray projectWithRegions(qsizetype count)
{
    ProjectFile project;
    project.skinName = QStringLiteral("很多区域");
    for (qsizetype i = 0; i < count; ++i) {
        ProjectRegion region;
        region.name = QStringLiteral("zone%1").arg(i);
        region.w = 0.1;
        region.h = 0.1;
        region.opacity = 1;
        project.regions.append(region);
    }
    return project.encode();
}

} // namespace

TEST_F(SlotDesignTest, UnreadableSlotProjectIsKeptAsideOnceAndNeverWrittenOver)
{
    QByteArray valid;
    {
        StudioDesign design;
        // A real project is needed for the truncated case: half of it starts out correctly and
        // breaks off in the middle.
        valid = design.snapshotProject().encode();
    }
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // Grown to this size after writing (sparse) when not 0.
        qint64 size = 0;
    };
    const QList<Case> cases = {
        {"damaged", "{ not json"},
        {"truncated", valid.left(valid.size() / 2)},
        {"a member of another type",
         R"({"skinName": "夜店", "photoPath": "", "backgroundOpacity": "0.35", "regions": []})"},
        {"too big", "{}", ProjectFile::maxFileBytes + 1},
    };
    const QString path = SkinSlots::projectPath(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Kept files of the previous case would make the count of one below fail.
        for (const QString &name : keptProjects(2)) {
            QFile::remove(SkinSlots::projectsDir() + QLatin1Char('/') + name);
        }
        writeTestFile(path, c.bytes);
        if (c.size > 0) {
            growTo(path, c.size);
        }
        // Read after growing, so for the oversized case the comparison covers the added bytes too.
        const QByteArray original = fileBytes(path);

        StudioDesign design;
        design.setCurrentSlotID("slot2");
        const StudioResult loaded = design.loadCustomSlot(2);
        EXPECT_EQ(design.regions().list(), SkinRegion::defaults()) << "the fallback design";

        const QStringList kept = keptProjects(2);
        ASSERT_EQ(kept.size(), 1);
        const QString keptPath = SkinSlots::projectsDir() + QLatin1Char('/') + kept.first();
        // Compared inside EXPECT_TRUE so that a failure does not print both arrays, which hold
        // more than 16 MB in the last case.
        EXPECT_TRUE(fileBytes(keptPath) == original);
        ASSERT_TRUE(loaded.alert);
        EXPECT_EQ(loaded.alert->title, QStringLiteral("工程文件读不了"));
        EXPECT_TRUE(loaded.alert->message.contains(keptPath))
            << loaded.alert->message.toStdString();
        EXPECT_TRUE(loaded.alert->message.contains(QStringLiteral("自定义皮肤2")));

        // The silent save writes a fresh project and leaves the kept file as it was.
        EXPECT_FALSE(design.saveCurrentSlot(true).alert);
        EXPECT_NO_THROW(ProjectFile::read(path));
        EXPECT_TRUE(fileBytes(keptPath) == original);

        // Told once: the next load reads the fresh project without a word.
        EXPECT_FALSE(design.loadCustomSlot(2).alert);
        // The same single name again: a readable project is not moved aside a second time.
        EXPECT_EQ(keptProjects(2), kept);
    }
}

// The file is checked again at the time of saving, not just on loading. Otherwise a project
// changed in between would be overwritten without a copy.
TEST_F(SlotDesignTest, SaveKeepsAProjectAsideThatStoppedReadingAfterItWasLoaded)
{
    StudioDesign design;
    design.saveCurrentSlot(true);
    design.loadCustomSlot(1);
    // Another program writes the slot's file in a form this one cannot read.
    writeTestFile(SkinSlots::projectPath(1), "{\"skinName\": 3}");

    const StudioResult saved = design.saveCurrentSlot(true);
    ASSERT_EQ(keptProjects(1).size(), 1);
    EXPECT_EQ(fileBytes(SkinSlots::projectsDir() + QLatin1Char('/') + keptProjects(1).first()),
              "{\"skinName\": 3}");
    // The alert appears even for a silent save. Silent holds back reports of a failed write, but
    // the user has to learn that a file was moved.
    ASSERT_TRUE(saved.alert);
    EXPECT_EQ(saved.alert->title, QStringLiteral("工程文件读不了"));
    // Moving the old file aside did not stop the save; the slot now holds the current design.
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(1)), design.snapshotProject());
}

TEST_F(SlotDesignTest, SlotProjectWithTooManyRegionsLoadsTheFirstAndKeepsTheWholeFile)
{
    const qsizetype many = ProjectFile::maxRegions + 20;
    const QByteArray original = projectWithRegions(many);
    writeTestFile(SkinSlots::projectPath(2), original);

    StudioDesign design;
    design.setCurrentSlotID("slot2");
    const StudioResult loaded = design.loadCustomSlot(2);
    ASSERT_EQ(design.regions().list().size(), ProjectFile::maxRegions);
    // The regions are zone0 to zone519 and the first 500 are taken, so the last one is zone499.
    EXPECT_EQ(design.regions().list().last().key, QStringLiteral("zone499"));
    EXPECT_EQ(
        loaded.status,
        QStringLiteral("已加载 自定义皮肤2（500 区域）；区域过多，只读取了前 500 个，略去 20 个"));

    const QStringList kept = keptProjects(2);
    // The file could be read, but the design now lacks 20 of its regions and the next save would
    // drop them for good. That is why the whole file is kept as if it were unreadable.
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = SkinSlots::projectsDir() + QLatin1Char('/') + kept.first();
    EXPECT_TRUE(fileBytes(keptPath) == original);
    ASSERT_TRUE(loaded.alert);
    EXPECT_EQ(loaded.alert->title, QStringLiteral("区域过多"));
    EXPECT_TRUE(loaded.alert->message.contains(keptPath));
    // The message gives the full count of the file, 500 read plus 20 left out.
    EXPECT_TRUE(loaded.alert->message.contains(QStringLiteral("520")));

    design.saveCurrentSlot(true);
    EXPECT_EQ(ProjectFile::read(SkinSlots::projectPath(2)).regions.size(), ProjectFile::maxRegions);
    EXPECT_TRUE(fileBytes(keptPath) == original);
}

TEST_F(SlotDesignTest, SkinDirectoryWithThousandsOfLinesLoadsTheFirstAndSaysHowManyWereLeftOut)
{
    // Lines end in CR LF, and the opacity is the last field, so the check for 0.6 below also shows
    // that the CR does not spoil the number.
    QByteArray lines = "# 分区皮肤\r\n";
    for (int i = 0; i < 20000; ++i) {
        lines += "zone" + QByteArray::number(i) + " 0.1 0.1 0.2 0.2 0.6\r\n";
    }
    const QString regionsPath = writeTestFile(SkinSlots::customDir(3) + "/regions.txt", lines);

    StudioDesign design;
    design.setCurrentSlotID("slot3");
    const StudioResult loaded = design.loadCustomSlot(3);
    ASSERT_EQ(design.regions().list().size(), 500);
    EXPECT_DOUBLE_EQ(design.regions().list().first().opacity, 0.6);
    // 20000 lines less the 500 taken leaves 19500.
    EXPECT_EQ(loaded.status, QStringLiteral("已加载 自定义皮肤3（500 区域）；区域过多，只读取了前 "
                                            "500 个，略去 19500 个"));
    EXPECT_FALSE(loaded.alert) << "nothing was moved";

    // Only an export writes regions.txt: the silent save leaves the directory as it was.
    design.saveCurrentSlot(true);
    EXPECT_TRUE(fileBytes(regionsPath) == lines);
    // Nothing has to be kept aside here: the shortened design goes into the slot's project, which
    // did not exist before, and regions.txt keeps all its lines.
    EXPECT_TRUE(keptProjects(3).isEmpty());
}
