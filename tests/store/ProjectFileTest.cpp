/*
 * Exercises the project document as JSON: ProjectFile::encode and decode in memory, then write and
 * read on disk. fullDocument sets the optional members too and serves as the sample for round
 * trips, while minimalJson supplies a small accepted text, which many refusal cases bend by one
 * fault. Decoding reports trouble by throwing, whereas write returns a message that is empty on
 * success. The two bounds act differently: too many bytes refuse the file, too many regions are
 * cut and counted.
 */
#include "store/ProjectFile.h"

#include "store/JsonErrorText.h"

#include "TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a fresh value on each call, so tests can change their copy or compare two independent
// builds. A top-level member added here raises the count of 17 names expected below.
ProjectFile fullDocument()
{
    ProjectFile p;
    p.skinName = QStringLiteral("夜店 skin");
    p.photoPath = QStringLiteral("/photos/a.jpg");
    p.backgroundOpacity = 0.35;
    ProjectRegion plain;
    plain.name = QStringLiteral("topbar");
    plain.x = 0;
    plain.y = 0;
    plain.w = 1;
    plain.h = 0.065;
    plain.opacity = 0.55;
    // Starts as a copy of the plain region and adds the optional members, so one list holds a
    // region without them and one with them.
    ProjectRegion rich = plain;
    rich.name = QStringLiteral("zone1");
    rich.isCircle = true;
    rich.locked = false;
    rich.imagePath = QStringLiteral("/pics/z.png");
    rich.imageScale = 1.5;
    rich.imageOffsetX = -0.25;
    rich.imageOffsetY = 0.125;
    p.regions = {plain, rich};
    p.fontColor = QStringLiteral("#F2F5F7");
    p.exportDir = QStringLiteral("/skins");
    p.icons = QList<ProjectIcon>{{QStringLiteral("a.bin"), QStringLiteral("/i/a.png")},
                                 {QStringLiteral("b.bin"), QStringLiteral("/i/b.png")}};
    p.photoScale = 1.2;
    p.photoOffsetX = 0.1;
    p.photoOffsetY = -0.1;
    p.libraryImageScale = 2;
    p.libraryImageOffsetX = 0.5;
    p.libraryImageOffsetY = -0.5;
    p.slotImages = QMap<QString, QString>{{QStringLiteral("library"), QStringLiteral("/v.mp4")},
                                          {QStringLiteral("upper"), QStringLiteral("/u.png")}};
    p.slotOpacity =
        QMap<QString, double>{{QStringLiteral("library"), 0.5}, {QStringLiteral("upper"), 1.0}};
    p.slotMid = 0.4;
    p.slotLibrary = 0.66;
    return p;
}

// extraMembers goes in just before the closing brace, so it must start with a comma. The regions
// value is the only "[]" in the text without extras, and the refusal cases rely on that when they
// replace it.
QByteArray minimalJson(const QByteArray &extraMembers = QByteArray())
{
    return "{\"skinName\": \"s\", \"photoPath\": \"\", \"backgroundOpacity\": 1, \"regions\": []" +
           extraMembers + "}";
}

// The member names at the given indentation, in file order.
QStringList keysAtIndent(const QByteArray &json, int indent)
{
    // The quote must follow right after the given number of spaces, so deeper lines do not match:
    // indent 4 gives the members of the top object, 12 those of objects in a top-level array.
    const QRegularExpression re(QStringLiteral("^ {%1}\"([^\"]+)\":").arg(indent),
                                QRegularExpression::MultilineOption);
    QStringList keys;
    auto it = re.globalMatch(QString::fromUtf8(json));
    while (it.hasNext()) {
        keys.append(it.next().captured(1));
    }
    return keys;
}

// True when the members of every object of the pretty-printed text appear in sorted order.
bool everyObjectSorted(const QByteArray &json)
{
    const QRegularExpression keyLine(QStringLiteral("^( *)\"([^\"]+)\":"));
    QMap<int, QString> lastKey; // indentation -> previous key in the open object
    for (const QString &line : QString::fromUtf8(json).split(QLatin1Char('\n'))) {
        // The size lost by trimming is the indentation, since the indented JSON text has no blanks
        // at its line ends.
        const int indent = int(line.size() - line.trimmed().size());
        // Any line closes the objects nested deeper than it.
        for (auto it = lastKey.begin(); it != lastKey.end();) {
            // The brace that ends a region stands at 8 and erases the key kept for 12, so "h" of
            // the next region is not compared with "y" of the last one.
            it = it.key() > indent ? lastKey.erase(it) : std::next(it);
        }
        const QRegularExpressionMatch m = keyLine.match(line);
        if (!m.hasMatch()) {
            continue;
        }
        const QString key = m.captured(2);
        // The strict comparison also refuses a name that appears twice in one object.
        if (lastKey.contains(indent) && !(lastKey[indent] < key)) {
            return false;
        }
        lastKey[indent] = key;
    }
    return true;
}

} // namespace

TEST(ProjectFileTest, FullDocumentSurvivesEncodeAndDecode)
{
    const ProjectFile original = fullDocument();
    EXPECT_EQ(ProjectFile::decode(original.encode()), original);
}

TEST(ProjectFileTest, EncodingIsSortedDeterministicAndLeavesOutAbsentMembers)
{
    const QByteArray full = fullDocument().encode();
    // Two separately built documents must give the same bytes, and so must a document that went
    // through decode.
    EXPECT_EQ(full, fullDocument().encode());
    EXPECT_EQ(ProjectFile::decode(full).encode(), full);

    // Four required members and thirteen optional ones.
    EXPECT_EQ(keysAtIndent(full, 4).size(), 17);
    EXPECT_TRUE(everyObjectSorted(full)) << full.toStdString();

    ProjectFile minimal;
    minimal.skinName = QStringLiteral("s");
    ProjectRegion region;
    region.name = QStringLiteral("r");
    minimal.regions = {region};
    const QByteArray bytes = minimal.encode();
    EXPECT_EQ(keysAtIndent(bytes, 4),
              (QStringList{"backgroundOpacity", "photoPath", "regions", "skinName"}));
    EXPECT_EQ(keysAtIndent(bytes, 12), (QStringList{"h", "name", "opacity", "w", "x", "y"}));
}

TEST(ProjectFileTest, NullsAreAbsentAndUnknownMembersAreIgnored)
{
    // A null optional member reads as absent, not as a wrong type. Unknown names are passed over
    // whatever they hold, even regions2, which starts like a known one.
    const ProjectFile p = ProjectFile::decode(minimalJson(
        ", \"fontColor\": null, \"icons\": null, \"slotMid\": null, \"slotOpacity\": null,"
        " \"formatVersion\": 7, \"futureThing\": {\"deep\": [1, 2]},"
        " \"regions2\": \"x\""));
    EXPECT_EQ(p.skinName, QStringLiteral("s"));
    EXPECT_FALSE(p.fontColor);
    EXPECT_FALSE(p.icons);
    EXPECT_FALSE(p.slotMid);
    EXPECT_FALSE(p.slotOpacity);

    const ProjectFile r = ProjectFile::decode(
        "{\"skinName\": \"s\", \"photoPath\": \"\", \"backgroundOpacity\": 1, \"regions\": ["
        "{\"name\": \"a\", \"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"opacity\": 1,"
        " \"isCircle\": null, \"imagePath\": null, \"shadow\": true}]}");
    ASSERT_EQ(r.regions.size(), 1);
    EXPECT_FALSE(r.regions[0].isCircle);
    EXPECT_FALSE(r.regions[0].imagePath);
}

TEST(ProjectFileTest, DecodeRefusesBrokenDocumentsNamingTheFault)
{
    // Left open without its closing brace, so that a case can append another member before closing
    // it.
    const QByteArray region =
        "{\"name\": \"a\", \"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1, \"opacity\": 1";
    struct Case
    {
        const char *what;
        QByteArray json;
        QString messagePart;
    };
    // Each case names the part of the message that must locate the fault: a path such as
    // regions[0].opacity for a bad member, with indexes from 0, or just JSON when the text does
    // not parse or its top level is no object.
    const QList<Case> cases = {
        {"missing regions", "{\"skinName\": \"s\", \"photoPath\": \"\", \"backgroundOpacity\": 1}",
         "regions"},
        {"missing skinName", "{\"photoPath\": \"\", \"backgroundOpacity\": 1, \"regions\": []}",
         "skinName"},
        {"null required member",
         "{\"skinName\": \"s\", \"photoPath\": null, \"backgroundOpacity\": 1, \"regions\": []}",
         "photoPath"},
        {"text where a number is required",
         "{\"skinName\": \"s\", \"photoPath\": \"\", \"backgroundOpacity\": \"0.5\", "
         "\"regions\": []}",
         "backgroundOpacity"},
        {"number where a text is required",
         "{\"skinName\": 5, \"photoPath\": \"\", \"backgroundOpacity\": 1, \"regions\": []}",
         "skinName"},
        {"regions not an array",
         "{\"skinName\": \"s\", \"photoPath\": \"\", \"backgroundOpacity\": 1, \"regions\": {}}",
         "regions"},
        {"region not an object", minimalJson().replace("[]", "[" + region + "}, 3]"), "regions[1]"},
        {"region member missing",
         minimalJson().replace("[]", "[{\"name\": \"a\", \"x\": 0, \"y\": 0, \"w\": 1, \"h\": 1}]"),
         "regions[0].opacity"},
        {"region number as text",
         minimalJson().replace("[]", "[" + region + ", \"imageScale\": \"2\"}]"),
         "regions[0].imageScale"},
        {"region flag as text",
         minimalJson().replace("[]", "[" + region + ", \"locked\": \"yes\"}]"),
         "regions[0].locked"},
        {"optional number as text", minimalJson(", \"photoScale\": \"1\""), "photoScale"},
        {"icon without source", minimalJson(", \"icons\": [{\"template\": \"a.bin\"}]"),
         "icons[0].source"},
        {"partition opacity as text", minimalJson(", \"slotOpacity\": {\"upper\": \"x\"}"),
         "slotOpacity.upper"},
        {"partition picture as null", minimalJson(", \"slotImages\": {\"upper\": null}"),
         "slotImages.upper"},
        {"top level is an array", "[1, 2]", "JSON"},
        {"truncated", minimalJson().left(40), "JSON"},
        {"empty", "", "JSON"},
        {"garbage", "\x89PNG\r\n\x1a\n\0\0", "JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only ProjectFileError is caught; another exception type leaves the loop and fails the
        // whole test. ADD_FAILURE lets the remaining cases run.
        try {
            ProjectFile::decode(c.json);
            ADD_FAILURE() << "accepted";
        } catch (const ProjectFileError &e) {
            EXPECT_TRUE(e.message().contains(c.messagePart)) << e.message().toStdString();
        }
    }
}

TEST(ProjectFileTest, MalformedJsonMessageNamesTheFaultInChineseWithItsOffset)
{
    // A project cut off inside its region list.
    const QByteArray json = "{\"skinName\": \"s\", \"regions\": [{\"name\": \"a\"";
    QJsonParseError expected;
    // Qt parses the same bytes first, so the expected error and offset come from the parser and
    // not from numbers written here.
    QJsonDocument::fromJson(json, &expected);
    ASSERT_NE(expected.error, QJsonParseError::NoError);
    // Caught below as OperationError, so a decoding fault must be of that type or derived from it.
    try {
        ProjectFile::decode(json);
        FAIL();
    } catch (const OperationError &e) {
        const QString message = e.message();
        EXPECT_TRUE(message.contains(JsonErrorText::phrase(expected.error)))
            << message.toStdString();
        // Qt's own wording must not stand in the message beside the translated phrase.
        EXPECT_FALSE(message.contains(expected.errorString())) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("第 %1 字节").arg(expected.offset)))
            << message.toStdString();
    }
}

TEST(ProjectFileTest, ReadRefusesMissingAndOversizedFiles)
{
    QTemporaryDir dir;
    const QString good = writeTestFile(dir.filePath("good.skinproj"), fullDocument().encode());
    EXPECT_EQ(ProjectFile::read(good), fullDocument());

    EXPECT_THROW(ProjectFile::read(dir.filePath("missing.skinproj")), ProjectFileError);
    EXPECT_THROW(ProjectFile::read(dir.path()), ProjectFileError);

    // A sparse file: large on paper, nothing written.
    QFile huge(dir.filePath("huge.skinproj"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(ProjectFile::maxFileBytes + 1));
    huge.close();
    try {
        ProjectFile::read(huge.fileName());
        FAIL();
    } catch (const ProjectFileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("过大"))) << e.message().toStdString();
    }
}

TEST(ProjectFileTest, WhatIsWrittenUpToTheSizeBoundReadsBackAndNothingLargerIsWritten)
{
    // A document whose encoding is exactly the bound: the skin name takes up the rest, one byte
    // per ASCII character.
    ProjectFile document = fullDocument();
    document.skinName.clear();
    // Measured with an empty name, the size already counts the quotes and all other members. If
    // that were 2000 bytes, the name would need maxFileBytes - 2000 letters.
    const qint64 rest = ProjectFile::maxFileBytes - document.encode().size();
    ASSERT_GT(rest, 0);
    document.skinName = QString(rest, QLatin1Char('a'));
    ASSERT_EQ(document.encode().size(), ProjectFile::maxFileBytes);

    QTemporaryDir dir;
    const QString path = dir.filePath("big.skinproj");
    EXPECT_EQ(document.write(path), QString());
    EXPECT_EQ(ProjectFile::read(path), document);

    // One byte more would not read back: refused with a message, the file on disk untouched.
    const QByteArray before = document.encode();
    document.skinName += QLatin1Char('a');
    const QString error = document.write(path);
    EXPECT_TRUE(error.contains(QStringLiteral("16 MB"))) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.size(), ProjectFile::maxFileBytes);
    // Compared as a bool, so a mismatch does not print megabytes of content.
    EXPECT_TRUE(file.readAll() == before);

    const QString fresh = dir.filePath("fresh.skinproj");
    // A refused write must not leave a new file behind either.
    EXPECT_FALSE(document.write(fresh).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST(ProjectFileTest, DecodingKeepsTheFirstRegionsAndCountsTheRest)
{
    ProjectFile document = fullDocument();
    const qsizetype many = ProjectFile::maxRegions + 7;
    document.regions.clear();
    for (qsizetype i = 0; i < many; ++i) {
        ProjectRegion region;
        region.name = QStringLiteral("zone%1").arg(i);
        // Distinct names and positions let the comparison below notice a wrong selection or order.
        region.x = double(i);
        document.regions.append(region);
    }

    // Starts at a value that is no possible count, so the 7 must have been written by the call.
    qsizetype omitted = -1;
    const ProjectFile read = ProjectFile::decode(document.encode(), &omitted);
    EXPECT_EQ(omitted, 7);
    ASSERT_EQ(read.regions.size(), ProjectFile::maxRegions);
    EXPECT_EQ(read.regions, document.regions.first(ProjectFile::maxRegions));
    EXPECT_EQ(read.skinName, document.skinName);

    // Within the bound nothing is left out.
    omitted = -1;
    EXPECT_EQ(ProjectFile::decode(fullDocument().encode(), &omitted), fullDocument());
    EXPECT_EQ(omitted, 0);

    // Regions past the bound are still checked: a broken one refuses the file.
    QJsonDocument json = QJsonDocument::fromJson(document.encode());
    QJsonObject root = json.object();
    QJsonArray regions = root.value("regions").toArray();
    regions.append(QJsonValue(QStringLiteral("not a region")));
    root.insert("regions", regions);
    EXPECT_THROW(ProjectFile::decode(QJsonDocument(root).toJson()), ProjectFileError);
}
