/*
 * Exercises the mapping between a StudioDesign and the ProjectFile it is stored as, in both
 * directions. Input is either a design filled through its public setters or a ProjectFile built by
 * hand; snapshotProject and saveProject carry it out, applyProject and openProject carry it in,
 * and the result is compared as a whole document or member by member. Cleaning of the skin name
 * belongs to the way out, while clamping, filtering and defaults belong to the way in. Pictures
 * and templates are real files under the fixture's m_home, because loading checks for some of them
 * on disk.
 */
#include "StudioFixture.h"

#include "model/RegionPalette.h"
#include "model/SkinFontColor.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"
#include "store/SkinSlots.h"

namespace {

// The four rectangle numbers all differ, so swapping two of them would show in the QRectF
// comparison made later. Picture, circle flag and lock are left at whatever a new ProjectRegion
// holds, and tests that need them set them afterwards.
ProjectRegion storedRegion(const QString &name)
{
    ProjectRegion region;
    region.name = name;
    region.x = 0.1;
    region.y = 0.2;
    region.w = 0.3;
    region.h = 0.4;
    region.opacity = 0.6;
    return region;
}

// Sets two members and leaves the rest at ProjectFile's initial values, so whatever else a design
// shows after applying it is a default or a kept setting. The opacity 0.5 differs from the 0.6 of
// fillDesign, which proves that it came from here.
ProjectFile minimalProject()
{
    ProjectFile project;
    project.skinName = QStringLiteral("最小");
    project.backgroundOpacity = 0.5;
    return project;
}

} // namespace

class ProjectMappingTest : public StudioTest
{
protected:
    // A design that uses every part of the document.
    void fillDesign(StudioDesign &design)
    {
        // Both template files must exist: applyProject drops a replacement whose template is
        // missing, and the round trip would then lose its icons. The second argument is the
        // template's fmt.
        writeTemplate(QStringLiteral("play.bin"), 4);
        writeTemplate(QStringLiteral("cue.bin"), 13);
        design.reloadIconTemplates();
        design.setIconReplacements(
            {{"play.bin", writePng("icons/play.png")}, {"cue.bin", writePng("icons/cue.png")}});

        // Outer blanks and a slash are put in so that the saved name has to differ from the typed
        // one.
        design.setSkinName(QStringLiteral("  夜店/灯光  "));
        design.loadPhoto(writePng("photo.png", Qt::green, QSize(40, 30)));
        design.setPhotoTransform({1.5, 0.2, -0.3});
        design.bgOpacityChanged(0.6);
        // A design starts with two regions, so the new one sits at index 2 and goes by the key
        // region3. chooseRegionImage names no region; its picture lands on this new one, so the
        // order of these calls matters.
        design.addRegion();
        design.chooseRegionImage(writePng("region.png"));
        design.applyRegionTransforms({{"region3", 2.5, -0.4, 0.4}});
        // Index 0 is topbar, which gets the lock but no picture. That leaves one region with a
        // picture and one without in the same document.
        design.setRegionLocked(true, 0);
        design.pickSlotImage(QStringLiteral("library"), writePng("library.png"));
        design.slotOpacityChanged(QStringLiteral("library"), 0.45);
        design.applyPhotoParam(DesignBackdrop::tagLibraryScale, 1.25);
        design.applyPhotoParam(DesignBackdrop::tagLibraryOffsetY, 0.5);
        design.chooseExportDir(m_home.path("exports"));
    }
};

TEST_F(ProjectMappingTest, RoundTripThroughTheFileGivesTheSameDocument)
{
    StudioDesign design;
    fillDesign(design);
    const ProjectFile first = design.snapshotProject();
    // Stops early if the design holds less than planned, since two documents that both lost their
    // regions or icons would still compare equal below.
    ASSERT_EQ(first.regions.size(), 3);
    ASSERT_EQ(first.icons->size(), 2);

    StudioDesign reopened;
    // The document goes through its encoded bytes and not just through the struct. The false means
    // not quiet, so a photo that could not be found would raise an alert here.
    const StudioResult result = reopened.applyProject(ProjectFile::decode(first.encode()), false);
    EXPECT_FALSE(result.alert);
    EXPECT_EQ(result.refresh, Refresh::Full);
    EXPECT_TRUE(result.skinNameChanged);

    const ProjectFile second = reopened.snapshotProject();
    EXPECT_EQ(second, first);
    // Equal members could still be written differently; comparing the bytes shows that reopening
    // and saving an unedited project gives the identical file.
    EXPECT_EQ(second.encode(), first.encode());
    EXPECT_EQ(reopened.backdrop().photoImage().size(), QSize(40, 30));
    // The selection starts at the first region after applying a project that has regions; with
    // none it is -1.
    EXPECT_EQ(reopened.regions().selectedIndex(), 0);
}

// Complements the round trip, which cannot notice a member that snapshotProject forgets: it would
// be missing from both documents and they would still be equal. Here the members are checked
// against the values fillDesign put in.
TEST_F(ProjectMappingTest, SnapshotFillsEveryMember)
{
    StudioDesign design;
    fillDesign(design);
    const ProjectFile project = design.snapshotProject();

    EXPECT_EQ(project.skinName, QStringLiteral("夜店_灯光"));
    EXPECT_EQ(project.photoPath, m_home.path("photo.png"));
    EXPECT_DOUBLE_EQ(project.backgroundOpacity, 0.6);
    EXPECT_EQ(project.fontColor, QStringLiteral("#F2F5F7"));
    EXPECT_EQ(project.exportDir, m_home.path("exports"));
    // The transform {1.5, 0.2, -0.3} is scale, x offset, y offset. The comparison is exact because
    // the values lie inside the allowed ranges and must come through unchanged.
    EXPECT_EQ(project.photoScale, 1.5);
    EXPECT_EQ(project.photoOffsetX, 0.2);
    EXPECT_EQ(project.photoOffsetY, -0.3);
    EXPECT_EQ(project.libraryImageScale, 1.25);
    // fillDesign sets the library scale and y offset only, so 0 shows that those two edits did not
    // touch x.
    EXPECT_EQ(project.libraryImageOffsetX, 0);
    EXPECT_EQ(project.libraryImageOffsetY, 0.5);
    EXPECT_EQ(project.slotImages,
              (QMap<QString, QString>{{"library", m_home.path("library.png")}}));
    // Only library was changed, yet upper and lower are listed too: the snapshot holds the opacity
    // of each partition, at 1 when untouched.
    EXPECT_EQ(project.slotOpacity,
              (QMap<QString, double>{{"upper", 1}, {"lower", 1}, {"library", 0.45}}));
    EXPECT_EQ(project.slotMid, 0.42);
    EXPECT_EQ(project.slotLibrary, 0.64);

    const ProjectRegion &topbar = project.regions.at(0);
    EXPECT_EQ(topbar.name, QStringLiteral("topbar"));
    EXPECT_EQ(topbar.locked, true);
    EXPECT_EQ(topbar.isCircle, false);
    EXPECT_FALSE(topbar.imagePath) << "no picture, no member";
    // The picture transform is present at its neutral values even for a region that has no
    // picture.
    EXPECT_EQ(topbar.imageScale, 1);
    EXPECT_EQ(topbar.imageOffsetX, 0);
    EXPECT_EQ(topbar.imageOffsetY, 0);
    const ProjectRegion &added = project.regions.at(2);
    EXPECT_EQ(added.imagePath, m_home.path("region.png"));
    EXPECT_EQ(added.imageScale, 2.5);
    EXPECT_EQ(added.imageOffsetX, -0.4);

    ASSERT_TRUE(project.icons);
    // cue.bin comes first by name although play.bin was listed first when the replacements were
    // set.
    EXPECT_EQ(project.icons->at(0), (ProjectIcon{"cue.bin", m_home.path("icons/cue.png")}));
    EXPECT_EQ(project.icons->at(1).templateName, QStringLiteral("play.bin"));
}

TEST_F(ProjectMappingTest, IconsAreSortedInCodePointOrderAndSavesAreByteIdentical)
{
    // No template or picture exists for these names. setIconReplacements takes the pairs unchecked
    // and the snapshot writes them; the filtering is done by applyProject and reloadIconTemplates.
    StudioDesign design;
    // U+FF21 sorts before U+1F3B5 by code point but after it by UTF-16 code unit.
    design.setIconReplacements({{QString::fromUtf8("\xF0\x9F\x8E\xB5.bin"), "/i/note.png"},
                                {QString::fromUtf8("\xEF\xBC\xA1.bin"), "/i/a-wide.png"},
                                {"b.bin", "/i/b.png"},
                                {"B.bin", "/i/B.png"}});
    const ProjectFile project = design.snapshotProject();
    QStringList names;
    for (const ProjectIcon &icon : *project.icons) {
        names.append(icon.templateName);
    }
    // In UTF-16, U+1F3B5 begins with the surrogate D83C, which is less than FF21, so the plain
    // QString order of a QMap would swap the last two names. Upper-case B (0x42) precedes b
    // (0x62), so the order is not case-blind either.
    EXPECT_EQ(names, QStringList({"B.bin", "b.bin", QString::fromUtf8("\xEF\xBC\xA1.bin"),
                                  QString::fromUtf8("\xF0\x9F\x8E\xB5.bin")}));
    EXPECT_EQ(design.snapshotProject().encode(), project.encode());
}

TEST_F(ProjectMappingTest, SkinNameIsCleanedOnTheWayOutOnly)
{
    // Outer white space is dropped, and slash and colon each become an underscore. A name with
    // nothing but white space falls back to 我的皮肤, and a blank inside the name stays.
    const QList<std::pair<QString, QString>> cases = {
        {" a/b:c ", "a_b_c"},
        {"  \t ", "我的皮肤"},
        {"\n夜 店\n", "夜 店"},
    };
    for (const auto &[typed, saved] : cases) {
        StudioDesign design;
        design.setSkinName(typed);
        EXPECT_EQ(design.snapshotProject().skinName, saved) << typed.toStdString();
    }

    // On the way in the stored name is kept as it stands, blanks and slash included. Cleaning
    // waits for the next snapshot.
    StudioDesign design;
    ProjectFile project = minimalProject();
    project.skinName = QStringLiteral(" a/b ");
    design.applyProject(project, true);
    EXPECT_EQ(design.skinName(), QStringLiteral(" a/b "));
}

TEST_F(ProjectMappingTest, MinimalDocumentGivesTheDefaultsAndKeepsTheExportFolder)
{
    // Starting from a filled design makes a member that applyProject forgets to reset show its old
    // value in the checks below.
    StudioDesign design;
    fillDesign(design);
    const QString exportRoot = design.exportRoot();
    // Taken as a starting point because fillDesign has already raised the revision by loading a
    // photo.
    const int revision = design.backdrop().photoRevision();

    const StudioResult result = design.applyProject(minimalProject(), false);

    EXPECT_FALSE(result.alert);
    // minimalProject names no export folder. The current one is kept, in contrast to the other
    // settings, which go back to their defaults.
    EXPECT_FALSE(result.exportRootChanged);
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
    EXPECT_FALSE(design.backdrop().photoPath());
    // Losing the photo counts as one change of photo, although no new picture was loaded.
    EXPECT_EQ(design.backdrop().photoRevision(), revision + 1);
    EXPECT_TRUE(design.regions().list().isEmpty());
    EXPECT_EQ(design.regions().selectedIndex(), -1);
    EXPECT_EQ(design.backdrop().photoTransform(), PhotoTransform());
    EXPECT_EQ(design.backdrop().libraryTransform(), PhotoTransform());
    EXPECT_EQ(design.backdrop().slotOpacities(), DesignBackdrop::defaultSlotOpacities());
    EXPECT_TRUE(design.backdrop().slotImagePaths().isEmpty());
    EXPECT_DOUBLE_EQ(design.backdrop().slotMid(), 0.42);
    EXPECT_DOUBLE_EQ(design.backdrop().slotLibrary(), 0.64);
    EXPECT_EQ(design.backdrop().fontColor(), SkinFontColor::defaultColor());
    EXPECT_TRUE(design.state().iconReplacements.isEmpty());
    EXPECT_EQ(design.exportRoot(), exportRoot);
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.5);
    EXPECT_EQ(design.skinName(), QStringLiteral("最小"));
}

// Runs the same stored numbers through photo, library and region transforms, so that all three are
// held to one pair of limits: scale 0.2 to 3, offset -1 to 1.
TEST_F(ProjectMappingTest, TransformsAreClampedOnTheWayIn)
{
    struct Case
    {
        double stored, storedOffset, scale, offset;
    };
    // A stored scale of 5 comes out as 3 and 0.1 as 0.2; offsets 2.5 and -3 come out as 1 and -1.
    // The last row lies inside both ranges and passes unchanged.
    const QList<Case> cases = {{5, 2.5, 3, 1}, {0.1, -3, 0.2, -1}, {1.7, 0.4, 1.7, 0.4}};
    for (const Case &c : cases) {
        ProjectFile project = minimalProject();
        const double offset = c.storedOffset;
        project.photoScale = c.stored;
        project.photoOffsetX = offset;
        // The negated y offset makes each out-of-range row hit both ends, and tells x from y: 2.5
        // gives x 1 and y -1.
        project.photoOffsetY = -offset;
        project.libraryImageScale = c.stored;
        // The library y offset is left unset and must come out as 0, not as a copy of x.
        project.libraryImageOffsetX = offset;
        ProjectRegion region = storedRegion("r");
        region.imageScale = c.stored;
        region.imageOffsetY = offset;
        project.regions = {region};

        StudioDesign design;
        design.applyProject(project, true);
        EXPECT_EQ(design.backdrop().photoTransform(),
                  (PhotoTransform{c.scale, c.offset, -c.offset}))
            << c.stored;
        EXPECT_EQ(design.backdrop().libraryTransform(), (PhotoTransform{c.scale, c.offset, 0}))
            << c.stored;
        EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageScale, c.scale);
        EXPECT_DOUBLE_EQ(design.regions().list().at(0).imageOffsetY, c.offset);
    }
}

// A region whose name contains deck in either case is left out, but a region's colour follows its
// position in the stored list, not in the filtered one. Deleting the deck entries before choosing
// colours would recolour the regions after them.
TEST_F(ProjectMappingTest, DeckRegionsAreDroppedButStillCountForThePalette)
{
    ProjectFile project = minimalProject();
    const QStringList names = {"deck", "topbar", "library", "Deck_L", "my zone", "leftdeck",
                               "r6",   "r7",     "r8",      "r9",     "r10",     "twelfth"};
    for (const QString &name : names) {
        project.regions.append(storedRegion(name));
    }
    // Index 1 is topbar, which becomes index 0 in the design once deck is gone.
    project.regions[1].isCircle = true;
    project.regions[1].imagePath = QStringLiteral("/gone/top.png");

    StudioDesign design;
    design.applyProject(project, true);

    const QList<SkinRegion> &regions = design.regions().list();
    // Twelve names less deck, Deck_L and leftdeck.
    ASSERT_EQ(regions.size(), 9);
    EXPECT_EQ(regions.at(0).key, QStringLiteral("topbar"));
    EXPECT_EQ(regions.at(0).title, QStringLiteral("顶栏"));
    EXPECT_EQ(regions.at(0).color, paletteColor(1));
    EXPECT_TRUE(regions.at(0).isCircle);
    EXPECT_FALSE(regions.at(0).locked);
    EXPECT_EQ(regions.at(0).imagePath, QStringLiteral("/gone/top.png"))
        << "region pictures are not checked";
    EXPECT_EQ(regions.at(1).title, QStringLiteral("曲库"));
    EXPECT_EQ(regions.at(2).key, QStringLiteral("my_zone"));
    // The blank in the name becomes an underscore in the key. With no built-in title like 顶栏 or
    // 曲库, the key serves as title.
    EXPECT_EQ(regions.at(2).title, QStringLiteral("my_zone"));
    // my zone is fifth in the stored list, so it has colour 4 although it is third in the design.
    EXPECT_EQ(regions.at(2).color, paletteColor(4));
    EXPECT_EQ(regions.last().key, QStringLiteral("twelfth"));
    // twelfth has stored index 11 and comes out with colour 1, so the palette has wrapped round by
    // then.
    EXPECT_EQ(regions.last().color, paletteColor(1));
    EXPECT_EQ(QRectF(regions.last().x, regions.last().y, regions.last().w, regions.last().h),
              QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_DOUBLE_EQ(regions.last().opacity, 0.6);
}

// Stored opacities are laid over a map that begins with upper, lower and library at 1. A further
// key such as topbar is taken as well, and its 7 is not clamped, unlike the transforms.
TEST_F(ProjectMappingTest, PartitionOpacitiesStartAtOneAndTakeEveryStoredEntry)
{
    ProjectFile project = minimalProject();
    project.slotOpacity = QMap<QString, double>{{"upper", 0.5}, {"topbar", 7}};
    // A partition picture that does not exist keeps its path; loading does not check it.
    project.slotImages = QMap<QString, QString>{{"library", "/missing/clip.mp4"}};
    project.slotMid = 0.3;

    StudioDesign design;
    design.applyProject(project, true);
    EXPECT_EQ(design.backdrop().slotOpacities(),
              (QMap<QString, double>{{"upper", 0.5}, {"lower", 1}, {"library", 1}, {"topbar", 7}}));
    EXPECT_EQ(design.backdrop().slotImagePaths().value("library"),
              QStringLiteral("/missing/clip.mp4"));
    EXPECT_DOUBLE_EQ(design.backdrop().slotMid(), 0.3);
    // slotMid was stored and slotLibrary was not, so each falls back to its default on its own.
    EXPECT_DOUBLE_EQ(design.backdrop().slotLibrary(), 0.64);
}

TEST_F(ProjectMappingTest, IconsWithoutPictureOrTemplateAreDroppedSilently)
{
    writeTemplate(QStringLiteral("play.bin"), 4);
    writeTemplate(QStringLiteral("stop.bin"), 4);
    ProjectFile project = minimalProject();
    // play.bin has both template and picture, stop.bin lacks the picture, and gone.bin lacks the
    // template, so one of the three survives.
    project.icons = QList<ProjectIcon>{{"play.bin", writePng("play.png")},
                                       {"stop.bin", m_home.path("deleted.png")},
                                       {"gone.bin", writePng("gone.png")}};

    StudioDesign design;
    // Even when not quiet no alert comes up for the dropped icons; a missing photo is treated
    // differently.
    const StudioResult result = design.applyProject(project, false);
    EXPECT_FALSE(result.alert);
    EXPECT_EQ(design.state().iconReplacements,
              (QMap<QString, QString>{{"play.bin", m_home.path("play.png")}}));
    // The test never calls reloadIconTemplates, so applyProject must have read the template folder
    // itself before filtering the icons.
    EXPECT_EQ(design.slotSide().iconTemplates().size(), 2);
}

TEST_F(ProjectMappingTest, MissingPhotoIsReportedOnlyWhenNotQuiet)
{
    for (const bool quiet : {false, true}) {
        StudioDesign design;
        // The old photo is there to show that it is cleared even when the new one cannot be found.
        design.loadPhoto(writePng("old.png"));
        ProjectFile project = minimalProject();
        project.photoPath = m_home.path("vanished.jpg");

        const StudioResult result = design.applyProject(project, quiet);
        EXPECT_TRUE(design.backdrop().photoImage().isNull());
        EXPECT_FALSE(design.backdrop().photoPath());
        // loadPhoto makes the revision 1 and clearing makes it 2; the photo that was not found
        // adds nothing.
        EXPECT_EQ(design.backdrop().photoRevision(), 2);
        if (quiet) {
            EXPECT_FALSE(result.alert);
        } else {
            EXPECT_EQ(result.alert,
                      Alert({"照片找不到", "工程里记录的照片路径不存在：\n" + project.photoPath}));
        }
    }
}

// Quiet mode covers a path that does not exist, not a file that exists but cannot be decoded: the
// alert appears although applyProject is told to be quiet. The message gives the file name without
// its folder.
TEST_F(ProjectMappingTest, UndecodablePhotoDoesNotLeaveThePreviousPhotoBehind)
{
    StudioDesign design;
    design.loadPhoto(writePng("old.png"));
    ProjectFile project = minimalProject();
    project.photoPath = writeTestFile(m_home.path("broken.jpg"), "not a jpeg");

    const StudioResult result = design.applyProject(project, true);
    EXPECT_TRUE(design.backdrop().photoImage().isNull());
    EXPECT_FALSE(design.backdrop().photoPath());
    EXPECT_EQ(result.alert, Alert({"无法读取图片", "文件可能不是受支持的图片格式：broken.jpg"}));
}

TEST_F(ProjectMappingTest, ExportDirIsRememberedInThePreferences)
{
    StudioDesign design;
    ProjectFile project = minimalProject();
    project.exportDir = m_home.path("elsewhere");
    StudioResult result = design.applyProject(project, true);
    EXPECT_TRUE(result.exportRootChanged);
    // The folder must reach the stored preference as well as the open design.
    EXPECT_EQ(Preferences::text(AppPaths::keyExportRoot), m_home.path("elsewhere"));
    EXPECT_EQ(design.exportRoot(), m_home.path("elsewhere"));

    // An empty folder in a project means no wish, so the last folder stays and no change is
    // reported.
    project.exportDir = QString();
    result = design.applyProject(project, true);
    EXPECT_FALSE(result.exportRootChanged);
    EXPECT_EQ(design.exportRoot(), m_home.path("elsewhere"));
}

TEST_F(ProjectMappingTest, SavedProjectOpensAndABrokenOneChangesNothing)
{
    StudioDesign design;
    fillDesign(design);
    const QString path = m_home.path("saved/夜店.skinproj");
    StudioResult result = design.saveProject(path);
    EXPECT_EQ(result.status, "工程已保存：" + path);

    StudioDesign other;
    result = other.openProject(path);
    EXPECT_EQ(result.status, "已打开工程：" + path);
    EXPECT_EQ(other.snapshotProject(), design.snapshotProject());

    const ProjectFile before = other.snapshotProject();
    // This is valid JSON but holds the name alone, so reading is refused before the design is
    // touched. The snapshot taken before proves that nothing was half applied.
    result =
        other.openProject(writeTestFile(m_home.path("broken.skinproj"), R"({"skinName": "x"})"));
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("打开工程失败"));
    EXPECT_FALSE(result.alert->message.isEmpty());
    EXPECT_FALSE(result.status);
    EXPECT_EQ(other.snapshotProject(), before);

    // broken.skinproj is a regular file, written above, so a path that uses it as a folder cannot
    // be written to.
    result = design.saveProject(m_home.path("broken.skinproj") + "/inside.skinproj");
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("保存失败"));
}

TEST_F(ProjectMappingTest, ProjectThatWouldNotReadBackIsNeverWritten)
{
    StudioDesign design;
    const QString slotPath = SkinSlots::projectPath(1);
    // A good project must be in the slot first, to see later whether the refused save has damaged
    // it.
    ASSERT_FALSE(design.saveCurrentSlot(false).alert);
    const ProjectFile before = ProjectFile::read(slotPath);

    // A name field holding more than a project file may: the encoding passes the read bound.
    design.setSkinName(QString(ProjectFile::maxFileBytes, QLatin1Char('a')));
    const QString path = m_home.path("huge.skinproj");
    StudioResult result = design.saveProject(path);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("保存失败"));
    EXPECT_TRUE(result.alert->message.contains(QStringLiteral("16 MB")));
    // The size is checked before the target comes into being, so a refused save leaves no partial
    // file behind.
    EXPECT_FALSE(QFileInfo::exists(path));

    result = design.saveCurrentSlot(false);
    ASSERT_TRUE(result.alert);
    EXPECT_EQ(result.alert->title, QStringLiteral("槽位保存失败"));
    EXPECT_EQ(ProjectFile::read(slotPath), before) << "the slot's file is left as it was";
}

TEST_F(ProjectMappingTest, OpeningAProjectWithTooManyRegionsSaysHowManyWereLeftOut)
{
    ProjectFile project = minimalProject();
    // Three more than the limit, which gives the 500 read and 3 left out in the status text.
    for (qsizetype i = 0; i < ProjectFile::maxRegions + 3; ++i) {
        project.regions.append(storedRegion(QStringLiteral("zone%1").arg(i)));
    }
    const QString path = writeTestFile(m_home.path("many.skinproj"), project.encode());

    StudioDesign design;
    const StudioResult result = design.openProject(path);
    EXPECT_EQ(design.regions().list().size(), ProjectFile::maxRegions);
    EXPECT_EQ(result.status,
              "已打开工程：" + path + QStringLiteral("；区域过多，只读取了前 500 个，略去 3 个"));
    // The user's own file is only read here and not moved aside, so the status line is enough. A
    // slot's project over the limit does raise an alert.
    EXPECT_FALSE(result.alert);
}
