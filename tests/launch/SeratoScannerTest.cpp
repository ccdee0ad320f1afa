/*
 * Tests how Serato bundles are found and how one of them stays selected. The scanner tests write
 * small bundles into a temporary folder and check which are kept, in what order, and which file
 * inside a bundle counts as its executable. The selection tests need no disk: they feed lists of
 * apps to refresh() one after another and follow the index. Since the selection carries its index
 * from one refresh to the next, the steps of that test depend on their order.
 */
#include "LaunchFixtures.h"

#include "launch/SeratoScanner.h"
#include "launch/SeratoSelection.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, so comparing the result checks the sorting as well.
QStringList names(const QList<SeratoApp> &apps)
{
    QStringList result;
    for (const SeratoApp &app : apps) {
        result.append(app.name());
    }
    return result;
}

class SeratoScannerTest : public ::testing::Test
{
protected:
    // Only gives the path; the folder comes into being when a test puts the first bundle into it.
    QString apps() const { return m_dir.path() + QStringLiteral("/Applications"); }

    QTemporaryDir m_dir;
};

// Each rejected bundle fails for one reason: version 3 or 6, a property list that is absent,
// broken or has no version, a suffix in capitals, or a name that does not begin with Serato.
TEST_F(SeratoScannerTest, KeepsSeratoBundlesOfVersionFourAndFiveInNaturalOrder)
{
    makeBundle(apps(), QStringLiteral("Serato DJ Pro.app"), QStringLiteral("3.1"));
    // Property lists exist as XML and as binary, and the scanner has to read the version from
    // both.
    makeBundle(apps(), QStringLiteral("Serato DJ Pro 10.app"), QStringLiteral("5.0"),
               PlistFormat::Binary);
    makeBundle(apps(), QStringLiteral("Serato DJ Pro 9.app"), QStringLiteral("4.2"));
    // The prefix matches in any case, and a version without a dot is enough.
    makeBundle(apps(), QStringLiteral("SERATO lite.app"), QStringLiteral("5"), PlistFormat::Binary);
    makeBundle(apps(), QStringLiteral("Serato Six.app"), QStringLiteral("6.0"));
    makeBundle(apps(), QStringLiteral("Serato NoKey.app"), std::nullopt);
    // Adds a well-formed property list without a version, which differs from having none, as
    // Serato NoPlist has.
    writeTestFile(apps() + QStringLiteral("/Serato NoKey.app/Contents/Info.plist"),
                  infoPlist(std::nullopt, PlistFormat::Xml));
    makeBundle(apps(), QStringLiteral("Serato NoPlist.app"), std::nullopt);
    makeBundle(apps(), QStringLiteral("Serato Broken.app"), std::nullopt);
    writeTestFile(apps() + QStringLiteral("/Serato Broken.app/Contents/Info.plist"),
                  "<plist><dict>");
    makeBundle(apps(), QStringLiteral("Serato Upper.APP"), QStringLiteral("5.0"));
    makeBundle(apps(), QStringLiteral("Rane Serato.app"), QStringLiteral("5.0"));

    const QList<SeratoApp> found = SeratoScanner::scan(apps());
    // Comparing by character codes would put "SERATO lite" first and 10 before 9; natural order
    // reads the digits as numbers and ignores case.
    EXPECT_EQ(names(found),
              (QStringList{QStringLiteral("Serato DJ Pro 9"), QStringLiteral("Serato DJ Pro 10"),
                           QStringLiteral("SERATO lite")}));
    EXPECT_EQ(found.first().path, apps() + QStringLiteral("/Serato DJ Pro 9.app"));
}

TEST_F(SeratoScannerTest, AMissingApplicationsFolderGivesNothing)
{
    EXPECT_TRUE(SeratoScanner::scan(apps() + QStringLiteral("/missing")).isEmpty());
}

// A file named exactly like the main executable wins. Failing that, another executable stands in,
// but not a crash handler, a name ending in .app, a folder or a file without execute permission.
TEST_F(SeratoScannerTest, FindsTheExecutableThatStandsInForSerato)
{
    struct Entry
    {
        const char *name;
        bool executable;
        // When true, a folder is made and the executable flag is not used.
        bool folder = false;
    };
    const struct
    {
        const char *label;
        QList<Entry> entries;
        // A file name inside Contents/MacOS; nothing means that no file there qualifies.
        std::optional<QString> expected;
    } cases[] = {
        {"main executable",
         {{"Serato DJ Pro", true}, {"Another", true}},
         QStringLiteral("Serato DJ Pro")},
        {"stand-in after a crash handler and a nested bundle",
         {{"Aa Helper.app", true}, {"Crashpad Handler", true}, {"Serato DJ Pro 2", true}},
         QStringLiteral("Serato DJ Pro 2")},
        {"main file not executable",
         {{"Serato DJ Pro", false}, {"Serato DJ Pro 2", true}},
         QStringLiteral("Serato DJ Pro 2")},
        {"only a nested bundle folder, a plain file and a crash handler",
         {{"Helper.app", true, true}, {"readme", false}, {"serato_crashpad_handler", true}},
         std::nullopt},
        {"folder named like the executable", {{"Serato DJ Pro", true, true}}, std::nullopt},
    };
    // Gives each case a bundle of its own, so entries of earlier cases cannot be picked up.
    int number = 0;
    for (const auto &c : cases) {
        const QString bundle =
            makeBundle(apps(), QStringLiteral("Case %1.app").arg(++number), QStringLiteral("5.0"));
        const QString macOS = bundle + QStringLiteral("/Contents/MacOS");
        // makeBundle supplies this executable, and it would win in every case if it stayed.
        QFile::remove(macOS + QStringLiteral("/Serato DJ Pro"));
        for (const Entry &entry : c.entries) {
            const QString path = macOS + QLatin1Char('/') + QString::fromUtf8(entry.name);
            if (entry.folder) {
                // Folders normally carry the execute bit too, so a test of permissions alone would
                // accept this one.
                QDir().mkpath(path);
            } else {
                writeScript(path, "#!/bin/sh\n", entry.executable);
            }
        }
        const std::optional<QString> expected =
            c.expected ? std::optional<QString>(macOS + QLatin1Char('/') + *c.expected)
                       : std::nullopt;
        EXPECT_EQ(SeratoScanner::seratoBinary(bundle), expected) << c.label;
    }
    EXPECT_EQ(SeratoScanner::seratoBinary(apps() + QStringLiteral("/Missing.app")), std::nullopt);
}

// Nothing has to exist at these paths, because the selection works on the app values alone.
QList<SeratoApp> appsNamed(const QStringList &names)
{
    QList<SeratoApp> apps;
    for (const QString &name : names) {
        apps.append(SeratoApp{QStringLiteral("/Applications/") + name + QStringLiteral(".app")});
    }
    return apps;
}

// The selection remembers a position, not a bundle, so a rescan can put another app under the same
// index.
TEST(SeratoSelectionTest, RescansKeepTheIndexClampedIntoTheNewList)
{
    SeratoSelection selection;
    EXPECT_EQ(selection.selectedSeratoApp(), std::nullopt);
    // The placeholder is a title without an app behind it, which is why the popup is disabled
    // while it shows.
    EXPECT_EQ(selection.itemTitles(), QStringList{QStringLiteral("未找到 Serato")});
    EXPECT_FALSE(selection.popupEnabled());

    selection.refresh(appsNamed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(selection.selectedIndex(), 0);
    EXPECT_EQ(selection.itemTitles(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(selection.popupEnabled());

    selection.select(2);
    selection.select(7); // not an item: ignored
    selection.refresh(appsNamed({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X")}));
    // C was selected at index 2 and X has taken its place.
    EXPECT_EQ(selection.selectedSeratoApp()->name(), QStringLiteral("X")); // same index, new bundle

    selection.refresh(appsNamed({QStringLiteral("A"), QStringLiteral("B")}));
    // Index 2 does not exist in a list of two, so it is clamped to 1.
    EXPECT_EQ(selection.selectedIndex(), 1); // the old index is gone: the last item

    selection.refresh({});
    EXPECT_EQ(selection.selectedSeratoApp(), std::nullopt);
    EXPECT_EQ(selection.itemTitles(), QStringList{QStringLiteral("未找到 Serato")});

    // The empty list has reset the index: had 1 survived, B would be selected here.
    selection.refresh(appsNamed({QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(selection.selectedSeratoApp()->name(), QStringLiteral("A"));
}

} // namespace
