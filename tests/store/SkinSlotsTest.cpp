/*
 * Checks that a skin slot's number, id, folder name, project file and stored preferences agree
 * with each other. The tests put files, folders and raw preference values in place through the
 * temporary home, call SkinSlots, then look at its answer and at what is left on disk or in the
 * preferences. The list of slots lives in a preference and is rebuilt from the disk when that
 * value is unusable, so reading it can also write it. Display names and region counts come from
 * the slot's project, with fallbacks when that can't be read. Removal is tested mainly for what it
 * must leave alone.
 */
#include "store/SkinSlots.h"
#include "store/ProjectFile.h"

#include "TempHome.h"
#include "platform/AppPaths.h"
#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

using SkinSlotsTest = TempHomeTest;

// Gives the encoded bytes of a project, ready to be written to a slot's path. Region names are
// distinct: a count of 3 gives deck, zone1 and zone2, and the default of 0 gives a project without
// regions.
QByteArray projectNamed(const QString &skinName, int regionCount = 0)
{
    ProjectFile p;
    p.skinName = skinName;
    for (int i = 0; i < regionCount; ++i) {
        ProjectRegion r;
        r.name = i == 0 ? QStringLiteral("deck") : QStringLiteral("zone%1").arg(i);
        p.regions.append(r);
    }
    return p.encode();
}

// ASSERT_TRUE needs a function that returns void, and it leaves only this helper. After a failure
// the calling test goes on, with the failure recorded.
void makeDir(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path));
}

// Both ends are included, so range(1, 20) is the full list of slots. A last below first gives an
// empty list.
QList<int> range(int first, int last)
{
    QList<int> list;
    for (int n = first; n <= last; ++n) {
        list.append(n);
    }
    return list;
}

} // namespace

TEST(SkinSlotsIdTest, ParseAcceptsOnlySlotOneToTwenty)
{
    // The prefix is case-sensitive and the number must lie between 1 and 20. "slot 3" would slip
    // through a conversion that skips white space, and the twenty nines don't fit in 64 bits, so
    // overflow has to end as no slot instead of wrapping into the range.
    const QList<std::pair<QString, std::optional<int>>> cases = {
        {"slot1", 1},
        {"slot20", 20},
        {"slot0", std::nullopt},
        {"slot21", std::nullopt},
        {"slotx", std::nullopt},
        {"Slot3", std::nullopt},
        {"none", std::nullopt},
        {"slot", std::nullopt},
        {"slot-3", std::nullopt},
        {"slot 3", std::nullopt},
        {"", std::nullopt},
        {"slot99999999999999999999", std::nullopt},
    };
    for (const auto &[id, expected] : cases) {
        EXPECT_EQ(SkinSlots::parse(id), expected) << id.toStdString();
    }
    EXPECT_EQ(SkinSlots::slotID(7), QStringLiteral("slot7"));
    EXPECT_EQ(SkinSlots::customName(4), QStringLiteral("自定义皮肤4"));
}

TEST_F(SkinSlotsTest, PlacesFollowHomeAndExportRoot)
{
    EXPECT_EQ(SkinSlots::projectPath(3), m_home.home() + "/Lumeshade/projects/slot3.skinproj");
    EXPECT_EQ(SkinSlots::customDir(3), m_home.home() + "/Lumeshade/skins/自定义皮肤3");
    // Only the preference changes between the two customDir calls, so the folder has to be worked
    // out from the current root at each call and not remembered.
    Preferences::setText(AppPaths::keyExportRoot, m_home.root() + "/elsewhere");
    EXPECT_EQ(SkinSlots::customDir(3), m_home.root() + "/elsewhere/自定义皮肤3");
}

TEST_F(SkinSlotsTest, FreshLibraryStartsWithThreeSlotsAndStoresThem)
{
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 3}));
    // The first read has a side effect: the three starting slots are written to the preference,
    // not just returned.
    EXPECT_EQ(Preferences::intList(SkinSlots::keyCustomSlots), (QList<int>{1, 2, 3}));
}

TEST_F(SkinSlotsTest, LostListIsRebuiltFromTheFilesOnDisk)
{
    // Of these entries only slot5.skinproj, slot12.bak and the folder ending in 8 name a slot.
    // Names alone decide, as the empty slot12.bak shows. Slots 1 to 3 join the result although
    // nothing on disk mentions them, which gives 1, 2, 3, 5, 8, 12.
    const QString projects = SkinSlots::projectsDir();
    writeTestFile(projects + "/slot5.skinproj", "{}");
    writeTestFile(projects + "/slot12.bak", "");
    writeTestFile(projects + "/slot0.skinproj", "");
    writeTestFile(projects + "/slotx.skinproj", "");
    writeTestFile(projects + "/notes.txt", "");
    makeDir(AppPaths::exportRoot() + "/自定义皮肤8");
    makeDir(AppPaths::exportRoot() + "/自定义皮肤");
    makeDir(AppPaths::exportRoot() + "/我的皮肤");

    const QList<QVariant> wrongValues = {
        QVariant(),                                     // absent
        QVariant(QStringLiteral("abc")),                // a text
        QVariant(QVariantList{1, QStringLiteral("x")}), // a list with a non-integer
        QVariant(QVariantList{}),                       // empty
        QVariant(QVariantList{0, 25}),                  // no slot number at all
    };
    // Each round overwrites the good list that the round before it stored, so every bad value sets
    // off a rebuild of its own.
    for (const QVariant &value : wrongValues) {
        SCOPED_TRACE(value.toString().toStdString());
        // An invalid QVariant stands for a key that isn't there, so the key is removed instead of
        // being given a value.
        if (value.isValid()) {
            Preferences::setRaw(SkinSlots::keyCustomSlots, value);
        } else {
            Preferences::remove(SkinSlots::keyCustomSlots);
        }
        EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 3, 5, 8, 12}));
        EXPECT_EQ(Preferences::intList(SkinSlots::keyCustomSlots), (QList<int>{1, 2, 3, 5, 8, 12}));
    }
}

TEST_F(SkinSlotsTest, RebuiltListKeepsOnlySlotNumbers)
{
    writeTestFile(SkinSlots::projectsDir() + "/slot5.skinproj", "");
    writeTestFile(SkinSlots::projectsDir() + "/slot25.skinproj", "");
    makeDir(AppPaths::exportRoot() + "/自定义皮肤40");
    // Slots 25 and 40 have entries on disk but lie above 20, so the rebuild leaves them out and
    // only 5 joins the starting three.
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 3, 5}));
}

TEST_F(SkinSlotsTest, StoredListIsReadSortedAndWrittenClean)
{
    // A usable stored list is taken as it is, apart from its order: slots 1 and 2 are not added
    // back, since the user may have removed them.
    Preferences::setIntList(SkinSlots::keyCustomSlots, {7, 3});
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{3, 7}));

    // Writing cleans the list before it is stored: 25 and 0 are out of range, the second 3 is a
    // duplicate, and the rest is sorted to 1, 3.
    SkinSlots::setCustomSlotIndices({3, 25, 3, 0, 1});
    EXPECT_EQ(Preferences::intList(SkinSlots::keyCustomSlots), (QList<int>{1, 3}));
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 3}));
}

TEST_F(SkinSlotsTest, AddTakesTheNextNumberOrTheLowestGapAtTheTop)
{
    // With all twenty numbers in use there is nothing to hand out, and the refused call must leave
    // the list as it was.
    SkinSlots::setCustomSlotIndices(range(1, 20));
    EXPECT_EQ(SkinSlots::addCustomSlot(), std::nullopt);
    EXPECT_EQ(SkinSlots::customSlotIndices(), range(1, 20));

    SkinSlots::setCustomSlotIndices({1, 2, 5});
    // The new number is the highest one plus one, so 5 leads to 6 and the free numbers 3 and 4 are
    // passed over.
    EXPECT_EQ(SkinSlots::addCustomSlot(), 6);
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 5, 6}));

    // Slot 20 exists but 4 and 9 were removed: the number must still be a slot number.
    QList<int> gaps = range(1, 20);
    // With 20 in the list the next number would be 21, so the free ones are used from the bottom:
    // 4, then 9, then none.
    gaps.removeAll(4);
    gaps.removeAll(9);
    SkinSlots::setCustomSlotIndices(gaps);
    EXPECT_EQ(SkinSlots::addCustomSlot(), 4);
    EXPECT_EQ(SkinSlots::addCustomSlot(), 9);
    EXPECT_EQ(SkinSlots::addCustomSlot(), std::nullopt);
    EXPECT_EQ(SkinSlots::customSlotIndices(), range(1, 20));
}

TEST_F(SkinSlotsTest, RemoveDeletesOnlyThatSlot)
{
    writeTestFile(SkinSlots::projectPath(4), projectNamed("four"));
    writeTestFile(SkinSlots::projectPath(5), projectNamed("five"));
    writeTestFile(SkinSlots::customDir(4) + "/regions.txt", "a 0 0 1 1\n");
    // A file in a subfolder makes sure that the slot's folder is removed with everything below it,
    // not only when it is flat.
    writeTestFile(SkinSlots::customDir(4) + "/bg_library_frames/f0001.jpg", "x");
    writeTestFile(SkinSlots::customDir(5) + "/regions.txt", "a 0 0 1 1\n");
    writeTestFile(AppPaths::exportRoot() + "/夜店/regions.txt", "a 0 0 1 1\n");
    SkinSlots::setCustomSlotIndices({1, 4, 5});
    // The default skin is stored by name, so removing slot 4 must also clear a default that
    // carries that slot's folder name. Otherwise it would point to a skin that is gone.
    SkinSlots::setDefaultSkinName(SkinSlots::customName(4));

    SkinSlots::removeCustomSlot(4);

    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(4)));
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::customDir(4)));
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::projectPath(5)));
    EXPECT_TRUE(QFileInfo::exists(SkinSlots::customDir(5) + "/regions.txt"));
    EXPECT_TRUE(QFileInfo::exists(AppPaths::exportRoot() + "/夜店/regions.txt"));
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 5}));
    EXPECT_EQ(SkinSlots::defaultSkinName(), std::nullopt);

    // Another slot's removal leaves a default skin that is not its own; a missing slot is fine.
    SkinSlots::setDefaultSkinName(QStringLiteral("夜店"));
    // Slot 7 is not in the list and has no files, so this call must change neither the list nor
    // the default.
    SkinSlots::removeCustomSlot(7);
    EXPECT_EQ(SkinSlots::defaultSkinName(), QStringLiteral("夜店"));
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 5}));
}

TEST_F(SkinSlotsTest, RemoveNeverFollowsLinksOutOfItsFolders)
{
    const QString outside = m_home.root() + "/outside";
    writeTestFile(outside + "/keep.txt", "precious");
    writeTestFile(outside + "/project.skinproj", projectNamed("x"));
    // QFile::link does not create parent folders, so both must exist before the links are made.
    QDir().mkpath(SkinSlots::projectsDir());
    QDir().mkpath(AppPaths::exportRoot());
    ASSERT_TRUE(QFile::link(outside, SkinSlots::customDir(4)));
    ASSERT_TRUE(QFile::link(outside + "/project.skinproj", SkinSlots::projectPath(4)));

    SkinSlots::removeCustomSlot(4);

    // exists() answers for a link's target, so it would also be false for a dangling link left
    // behind. isSymLink() looks at the entry itself.
    EXPECT_FALSE(QFileInfo(SkinSlots::customDir(4)).isSymLink());
    EXPECT_FALSE(QFileInfo(SkinSlots::projectPath(4)).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(outside + "/project.skinproj"));
}

TEST_F(SkinSlotsTest, RemoveWithTheExportRootAtHomeTouchesOnlyTheSlotFolder)
{
    // The slot folder now lies directly beside the user's own folders, so removal must take that
    // one folder and never the root around it.
    Preferences::setText(AppPaths::keyExportRoot, m_home.home());
    writeTestFile(m_home.home() + "/Documents/thesis.txt", "precious");
    writeTestFile(m_home.home() + "/自定义皮肤4/regions.txt", "a 0 0 1 1\n");

    SkinSlots::removeCustomSlot(4);

    EXPECT_FALSE(QFileInfo::exists(m_home.home() + "/自定义皮肤4"));
    EXPECT_TRUE(QFileInfo::exists(m_home.home() + "/Documents/thesis.txt"));
}

TEST_F(SkinSlotsTest, RemoveWithARelativeExportRootResolvesItFromTheCurrentFolder)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_home.root()));
    // The current folder belongs to the whole process. The guard puts it back even when an ASSERT
    // leaves the test early, so later tests don't run from the temporary folder.
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    Preferences::setText(AppPaths::keyExportRoot, QStringLiteral("relroot"));
    // The files are written and checked through absolute paths, so the expected places don't
    // depend on how the relative root gets resolved.
    const QString root = m_home.root() + "/relroot";
    const QString outside = m_home.root() + "/outside";
    writeTestFile(root + "/自定义皮肤4/regions.txt", "a 0 0 1 1\n");
    writeTestFile(root + "/自定义皮肤4/bg_library_frames/f0001.jpg", "x");
    writeTestFile(root + "/夜店/regions.txt", "a 0 0 1 1\n");
    writeTestFile(outside + "/regions.txt", "a 0 0 1 1\n");
    ASSERT_TRUE(QFile::link(outside, root + "/自定义皮肤5"));
    // Both slots must be visible through the relative root first. Without this, the checks after
    // the removal could pass because the files were never found.
    ASSERT_TRUE(SkinSlots::isConfigured(QStringLiteral("slot4")));
    ASSERT_TRUE(SkinSlots::isConfigured(QStringLiteral("slot5")));

    SkinSlots::removeCustomSlot(4);
    SkinSlots::removeCustomSlot(5);

    EXPECT_FALSE(QFileInfo::exists(root + "/自定义皮肤4"));
    EXPECT_FALSE(QFileInfo(root + "/自定义皮肤5").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(outside + "/regions.txt"));
    EXPECT_TRUE(QFileInfo::exists(root + "/夜店/regions.txt"));
    EXPECT_FALSE(SkinSlots::isConfigured(QStringLiteral("slot4")));
}

TEST_F(SkinSlotsTest, ActiveSlotAndDefaultSkinPreferences)
{
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("slot1"));
    SkinSlots::setActiveSlotID(QStringLiteral("none"));
    EXPECT_EQ(SkinSlots::activeSlotID(), QStringLiteral("none"));

    EXPECT_EQ(SkinSlots::defaultSkinName(), std::nullopt);
    // An empty stored text counts as no default skin. The setter goes further: given an empty name
    // it removes the key altogether.
    Preferences::setText(SkinSlots::keyDefaultSkin, QString());
    EXPECT_EQ(SkinSlots::defaultSkinName(), std::nullopt);
    SkinSlots::setDefaultSkinName(QStringLiteral("夜店"));
    EXPECT_EQ(SkinSlots::defaultSkinName(), QStringLiteral("夜店"));
    SkinSlots::setDefaultSkinName(QString());
    EXPECT_FALSE(Preferences::contains(SkinSlots::keyDefaultSkin));
}

TEST_F(SkinSlotsTest, DisplayNameFallsBackToTheSlotName)
{
    EXPECT_EQ(SkinSlots::displayName(QStringLiteral("slot4")), QStringLiteral("自定义皮肤4"));
    // Ids that are no slot share one name, whether it is the explicit "none" or a number out of
    // range.
    EXPECT_EQ(SkinSlots::displayName(QStringLiteral("none")), QStringLiteral("原版"));
    EXPECT_EQ(SkinSlots::displayName(QStringLiteral("slot21")), QStringLiteral("原版"));

    // A readable name is kept as it is, spaces around it included. A blank name, a project cut
    // after 30 bytes, an array at the top level and a run of zero bytes all fall back to the
    // slot's own name.
    const QList<std::pair<QByteArray, QString>> cases = {
        {projectNamed(QStringLiteral("  夜店  ")), QStringLiteral("  夜店  ")},
        {projectNamed(QStringLiteral(" \t\n ")), QStringLiteral("自定义皮肤4")},
        {projectNamed(QStringLiteral("夜店")).left(30), QStringLiteral("自定义皮肤4")},
        {"[\"skinName\", \"夜店\"]", QStringLiteral("自定义皮肤4")},
        {QByteArray(64, '\0'), QStringLiteral("自定义皮肤4")},
    };
    for (const auto &[bytes, expected] : cases) {
        // Every round rewrites the same project file, so the name has to be read from disk anew at
        // each call.
        writeTestFile(SkinSlots::projectPath(4), bytes);
        EXPECT_EQ(SkinSlots::displayName(QStringLiteral("slot4")), expected) << bytes.toStdString();
    }
}

TEST_F(SkinSlotsTest, ConfiguredAndRegionCountUseProjectThenSkinDirectory)
{
    EXPECT_FALSE(SkinSlots::isConfigured(QStringLiteral("slot2")));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot2")), 0);

    // Two of the four lines count: topbar with four numbers and library with five. The comment
    // line and the one with only two numbers are skipped.
    writeTestFile(SkinSlots::customDir(2) + "/regions.txt",
                  "# comment\ntopbar 0 0 1 0.1\nbad 1 2\nlibrary 0 0.5 1 0.5 0.4\n");
    EXPECT_TRUE(SkinSlots::isConfigured(QStringLiteral("slot2")));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot2")), 2);

    // A damaged project still counts as configured; its count comes from the skin directory.
    writeTestFile(SkinSlots::projectPath(2), "{\"skinName\": ");
    EXPECT_TRUE(SkinSlots::isConfigured(QStringLiteral("slot2")));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot2")), 2);

    // A readable project counts every entry, even those applying it would drop.
    writeTestFile(SkinSlots::projectPath(2), projectNamed("x", 5));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot2")), 5);

    // Slot 3 has a project but no skin folder, the reverse of slot 2 at the start. Either one is
    // enough to be configured.
    writeTestFile(SkinSlots::projectPath(3), projectNamed("x", 1));
    EXPECT_TRUE(SkinSlots::isConfigured(QStringLiteral("slot3")));
    EXPECT_FALSE(SkinSlots::isConfigured(QStringLiteral("none")));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("none")), 0);
}

// The colours depend on the slot number modulo 6, so slots 1, 7 and 13 share a pair and slot 6 is
// the last of the cycle. An id that is no slot has no colours.
TEST(SkinSlotsColorTest, ThumbColorsRepeatEverySixSlots)
{
    const auto first = SkinSlots::thumbColors(QStringLiteral("slot1"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->first, QColor(0x1E, 0x3A, 0x2F));
    EXPECT_EQ(first->second, QColor(0x3B, 0xA7, 0x76));
    EXPECT_EQ(SkinSlots::thumbColors(QStringLiteral("slot13")), first);
    EXPECT_EQ(SkinSlots::thumbColors(QStringLiteral("slot7")), first);
    const auto sixth = SkinSlots::thumbColors(QStringLiteral("slot6"));
    ASSERT_TRUE(sixth);
    EXPECT_EQ(sixth->second, QColor(0x3E, 0x9B, 0xD4));
    EXPECT_EQ(SkinSlots::thumbColors(QStringLiteral("none")), std::nullopt);
}

TEST_F(SkinSlotsTest, RegionCountCountsPastTheReadBound)
{
    // Going 20 past the bound shows that counting doesn't stop where reading regions does. The
    // CRLF line ends must not disturb the count either.
    const int many = int(RegionLines::maxRegions) + 20;
    QByteArray lines;
    for (int i = 0; i < many; ++i) {
        lines += "zone" + QByteArray::number(i) + " 0 0 1 1\r\n";
    }
    writeTestFile(SkinSlots::customDir(4) + "/regions.txt", lines);
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot4")), many);

    // From here on the count comes from the project, which must not be capped either.
    writeTestFile(SkinSlots::projectPath(4), projectNamed("x", many));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot4")), many);
}

TEST_F(SkinSlotsTest, KeptProjectsAreNeitherSlotsNorProjects)
{
    // What a slot's unreadable project is moved aside to.
    const QString kept =
        writeTestFile(SkinSlots::projectsDir() + "/slot7.unreadable-20240501-093000.skinproj.bak",
                      projectNamed("旧的", 2));
    writeTestFile(SkinSlots::projectsDir() + "/slot9.unreadable-20240501-093000-2.skinproj.bak",
                  "{");
    // slot12.bak counts as a slot in the rebuild test above, but these names have more text
    // between the number and the ending, so 7 and 9 must not turn up.
    EXPECT_EQ(SkinSlots::customSlotIndices(), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(SkinSlots::isConfigured(QStringLiteral("slot7")));
    EXPECT_EQ(SkinSlots::displayName(QStringLiteral("slot7")), QStringLiteral("自定义皮肤7"));
    EXPECT_EQ(SkinSlots::regionCount(QStringLiteral("slot7")), 0);

    // Deleting the slot leaves the kept file alone.
    SkinSlots::setCustomSlotIndices({1, 7});
    // Gives slot 7 a real project next to the kept one, so the removal has to tell two files with
    // the same prefix apart.
    writeTestFile(SkinSlots::projectPath(7), projectNamed("新的", 1));
    SkinSlots::removeCustomSlot(7);
    EXPECT_FALSE(QFileInfo::exists(SkinSlots::projectPath(7)));
    EXPECT_TRUE(QFileInfo(kept).isFile());
}
