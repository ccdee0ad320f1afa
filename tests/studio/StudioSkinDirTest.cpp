/*
 * Covers two ways in which a design depends on files it did not write as a project: an exported
 * skin directory read by loadFromSkinDir, and the icon templates that replacements are matched
 * with. The directory is written by hand through writeSkinDir, and its content replaces the design
 * as a whole or, when regions.txt is missing, not at all. The icon tests change files between
 * calls, since replacements are held by template name and checked again by resolvedIcons and
 * reloadIconTemplates.
 */
#include "StudioFixture.h"

#include "store/SkinDirReader.h"

class SkinDirTest : public StudioTest
{
protected:
    // An exported skin directory written by hand.
    QString writeSkinDir(const QString &relative, const QByteArray &regionsTxt)
    {
        const QString dir = m_home.path(relative);
        writeTestFile(dir + "/regions.txt", regionsTxt);
        // A region's picture is found by the region's key, so this one belongs to the topbar line
        // of regions.txt.
        writePng(relative + "/topbar.png");
        writePng(relative + "/background.png", Qt::darkCyan, QSize(60, 37));
        writeTestFile(dir + "/background.opacity", "0.35\n");
        writeTestFile(dir + "/video.font.color", "#FF8000\n");
        writeTestFile(dir + "/bg_slots.txt",
                      "# 歌单底图：名称 y0 y1 不透明度\nlibrary 0.640 1.000 0.50\n");
        writePng(relative + "/bg_library.png");
        return dir;
    }
};

TEST_F(SkinDirTest, DesignTakesWhatTheDirectoryHolds)
{
    // Numbers after the name are the rectangle and then the opacity. deck_l is left out like the
    // deck regions of a project, so two regions remain.
    const QString dir = writeSkinDir(
        "skins/old", "# c\ndeck_l 0 0 1 0.1\ntopbar 0 0 1 0.065 0.55\nzone 0.1 0.2 0.3 0.4 0.5\n");
    // The reader's own result serves as the expected value, so this test checks what the design
    // does with it rather than the parsing.
    const std::optional<SkinDirDesign> expected = SkinDirReader::read(dir);
    ASSERT_TRUE(expected);

    StudioDesign design;
    // These edits give the design icons, transforms and a selection that the directory knows
    // nothing about, so each has to be reset by the load. Without them the checks for defaults
    // would pass untested.
    design.setIconReplacements({{"play.bin", writePng("play.png")}});
    design.applyPhotoParam(DesignBackdrop::tagLibraryScale, 2);
    design.setPhotoTransform({2, 0.5, 0.5});
    design.canvasDidSelect(1);

    const std::optional<StudioResult> result =
        design.loadFromSkinDir(dir, QStringLiteral("旧皮肤"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->refresh, Refresh::Full);
    EXPECT_TRUE(result->skinNameChanged);

    EXPECT_EQ(design.regions().list(), expected->regions);
    ASSERT_EQ(design.regions().list().size(), 2);
    EXPECT_EQ(design.regions().list().at(0).imagePath, dir + "/topbar.png");
    EXPECT_EQ(design.regions().selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(design.backdrop().backgroundOpacity(), 0.35);
    EXPECT_EQ(design.backdrop().fontColor(), expected->fontColor);
    EXPECT_EQ(design.backdrop().slotImagePaths(), expected->slotImages);
    EXPECT_EQ(design.backdrop().slotOpacities(), expected->slotOpacity);
    EXPECT_DOUBLE_EQ(design.backdrop().slotMid(), 0.42);
    EXPECT_DOUBLE_EQ(design.backdrop().slotLibrary(), 0.64);
    EXPECT_EQ(design.backdrop().photoImage().size(), QSize(60, 37));
    EXPECT_EQ(design.backdrop().photoPath(), dir + "/background.png");
    // One load, one step: resetting the old state does not count as a second change of photo.
    EXPECT_EQ(design.backdrop().photoRevision(), 1);
    EXPECT_EQ(design.backdrop().photoTransform(), PhotoTransform());
    EXPECT_EQ(design.backdrop().libraryTransform(), PhotoTransform());
    EXPECT_EQ(design.skinName(), QStringLiteral("旧皮肤"));
    EXPECT_TRUE(design.state().iconReplacements.isEmpty());
}

TEST_F(SkinDirTest, DirectoryWithoutRegionsLeavesTheDesignAlone)
{
    const QString dir = writeSkinDir("skins/partial", "");
    // All the other files stay, so regions.txt alone decides whether a directory counts as a skin.
    QFile::remove(dir + "/regions.txt");
    StudioDesign design;
    const ProjectFile before = design.snapshotProject();

    // An empty result tells the caller that nothing was loaded; the design, its name and its photo
    // revision are as before.
    EXPECT_FALSE(design.loadFromSkinDir(dir, QStringLiteral("x")));
    EXPECT_EQ(design.snapshotProject(), before);
    EXPECT_EQ(design.backdrop().photoRevision(), 0);
}

// A regions.txt holding comments is present and therefore valid. It gives an empty list with
// selection -1, not the default regions.
TEST_F(SkinDirTest, CommentsOnlyGiveADesignWithoutRegions)
{
    const QString dir = writeSkinDir("skins/empty", "# one\n# two\n");
    StudioDesign design;
    ASSERT_TRUE(design.loadFromSkinDir(dir, QStringLiteral("空")));
    EXPECT_TRUE(design.regions().list().isEmpty());
    EXPECT_EQ(design.regions().selectedIndex(), -1);
}

TEST_F(SkinDirTest, ResolvedIconsSaysWhyEachReplacementCannotBeWritten)
{
    writeTemplate(QStringLiteral("b.bin"), 7);
    writeTemplate(QStringLiteral("c.bin"), 4);
    writeTemplate(QStringLiteral("d.bin"), 13, 5, 3);
    StudioDesign design;
    design.reloadIconTemplates();
    const QString deleted = writePng("c.png");
    // Each letter stands for one outcome: a.bin has no template, b.bin has fmt 7, c.bin loses its
    // picture below, and d.bin can be written. The skipped list comes in order of template name,
    // not in this order.
    design.setIconReplacements({{"d.bin", writePng("d.png", Qt::blue, QSize(9, 9))},
                                {"c.bin", deleted},
                                {"b.bin", writePng("b.png")},
                                {"a.bin", writePng("a.png")}});
    // Removed after the replacement is set, so the lost picture has to be noticed when resolving.
    QFile::remove(deleted);

    const ResolvedIcons resolved = design.resolvedIcons();
    EXPECT_EQ(resolved.skipped, QStringList({"a.bin（模板已不存在）", "b.bin（不支持 fmt 7）",
                                             "c.bin（源图读不到）"}));
    ASSERT_EQ(resolved.pairs.size(), 1);
    EXPECT_EQ(resolved.pairs.at(0).iconTemplate.name, QStringLiteral("d.bin"));
    EXPECT_EQ(resolved.pairs.at(0).iconTemplate.header.fmt, 13);
    // The picture is handed over at its own 9 by 9 size.
    EXPECT_EQ(resolved.pairs.at(0).picture.size(), QSize(9, 9));
}

TEST_F(SkinDirTest, ReloadingTemplatesDropsReplacementsWhoseTemplateIsGone)
{
    const QString keep = writeTemplate(QStringLiteral("keep.bin"), 4);
    const QString lose = writeTemplate(QStringLiteral("lose.bin"), 4);
    StudioDesign design;
    design.setIconReplacements({{"keep.bin", "/p/k.png"}, {"lose.bin", "/p/l.png"}});
    // Neither picture path exists, yet both replacements survive: reloading looks at templates
    // only.
    design.reloadIconTemplates();
    EXPECT_EQ(design.state().iconReplacements.size(), 2);

    QFile::remove(lose);
    design.reloadIconTemplates();
    EXPECT_EQ(design.state().iconReplacements, (QMap<QString, QString>{{"keep.bin", "/p/k.png"}}));
    ASSERT_EQ(design.slotSide().iconTemplates().size(), 1);
    EXPECT_EQ(design.slotSide().iconTemplates().at(0).path, keep);
}
