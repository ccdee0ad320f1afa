/*
 * Checks reading a bundle's version out of property list bytes: ordinary XML and binary input,
 * damaged or wrongly typed input, and arrays nested up to 100000 deep. Ordinary lists come from
 * libplist through the shared fixtures, while the extreme ones are assembled byte by byte, which
 * also allows reference cycles that a tree of nodes cannot express. The builders put a readable
 * version at the top level, so a missing result for a deep list comes from its nesting and not
 * from an absent key.
 */
#include "LaunchFixtures.h"

#include "launch/InfoPlist.h"

#include "TempHome.h"

#include <QTemporaryDir>

#include <plist/plist.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

TEST(InfoPlistTest, MajorVersionIsTheFirstNonEmptyPieceAsAnInteger)
{
    // Empty pieces are skipped, so "..5.1" gives 5, but the first non-empty piece must be a number
    // as a whole: "5a" and "5 " are refused. 99999999999 does not fit an int and gives nothing
    // instead of a wrapped value.
    const struct
    {
        const char *version;
        std::optional<int> major;
    } cases[] = {
        {"5.0.2", 5},        {"4.1", 4},   {"5", 5},     {"3.2.1", 3},
        {"..5.1", 5},        {"10.0", 10}, {"", {}},     {"...", {}},
        {"v5.0", {}},        {"5a.1", {}}, {"5 .1", {}}, {"4.x", 4},
        {"99999999999", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InfoPlist::majorVersion(QString::fromUtf8(c.version)), c.major) << c.version;
    }
}

TEST(InfoPlistTest, ReadsTheVersionFromXmlAndBinaryPropertyLists)
{
    for (const PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
        EXPECT_EQ(InfoPlist::topLevelString(infoPlist(QStringLiteral("5.0.2"), format),
                                            "CFBundleShortVersionString"),
                  QStringLiteral("5.0.2"));
        EXPECT_EQ(InfoPlist::topLevelString(infoPlist(std::nullopt, format),
                                            "CFBundleShortVersionString"),
                  std::nullopt);
    }
}

TEST(InfoPlistTest, AnythingButATopLevelDictionaryWithAStringGivesNothing)
{
    const QByteArray binary = infoPlist(QStringLiteral("5.0"), PlistFormat::Binary);
    const QByteArray xml = infoPlist(QStringLiteral("5.0"), PlistFormat::Xml);
    // Key name and version both occur as text here, but as neighbouring array elements, so a plain
    // search for the key would wrongly succeed.
    const QByteArray notDictionary =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
        "<string>CFBundleShortVersionString</string><string>5.0</string></array></plist>";
    const QByteArray integerVersion =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleShortVersionString</key><integer>5</integer></dict></plist>";
    // The truncated binary list loses part of its 32-byte trailer, where the object count and
    // table offset stand. The last input has the right magic, but its trailer bytes are all 0xFF,
    // so every size and offset read from it is absurdly large.
    const QByteArray inputs[] = {
        {},
        "not a property list at all",
        notDictionary,
        integerVersion,
        xml.left(xml.size() / 2),
        binary.left(binary.size() - 10),
        QByteArray("bplist00") + QByteArray(64, '\xff'),
    };
    for (const QByteArray &input : inputs) {
        EXPECT_EQ(InfoPlist::topLevelString(input, "CFBundleShortVersionString"), std::nullopt)
            << input.toStdString();
    }
}

// Property lists nested far deeper than any Info.plist, as a hostile bundle could carry them.
// Each holds the version at its top level, next to the deep part.
QByteArray deepXmlPlist(int depth)
{
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                       "<key>CFBundleShortVersionString</key><string>5.0</string><key>deep</key>";
    bytes += QByteArray("<array>").repeated(depth);
    bytes += QByteArray("</array>").repeated(depth);
    return bytes + "</dict></plist>\n";
}

void appendBigEndian(QByteArray &bytes, quint64 value, int size)
{
    // Most significant byte first, as binary property lists require: value 0x0102 with size 4
    // becomes 00 00 01 02.
    for (int i = size - 1; i >= 0; --i) {
        bytes.append(char((value >> (8 * i)) & 0xFF));
    }
}

// A binary property list written by hand: object 0 is the top dictionary {version: "5.0",
// "deep": object 4}, then from object 4 on a chain of one-element arrays, each holding the
// next; the last array is empty, or holds the object named by lastRef (a way back up).
QByteArray handBinaryPlist(int chain, std::optional<quint64> lastRef)
{
    // Two-byte references end at 65535, too few for a chain of 100000 objects.
    const int refSize = 4;
    QByteArray bytes = "bplist00";
    // Start of each object in the file, indexed by object number. An offset has to be noted just
    // before its object's bytes are appended, or the table written at the end points to the wrong
    // place.
    QList<quint64> offsets;
    const auto ref = [&](quint64 index) { appendBigEndian(bytes, index, refSize); };
    offsets.append(quint64(bytes.size()));
    // 0xD2 marks a dictionary with two pairs. The key references come first (1 and 2), then the
    // values in the same order (3 and 4).
    bytes += char(0xD2);
    ref(1), ref(2), ref(3), ref(4);
    offsets.append(quint64(bytes.size()));
    // 0x5F is a text whose length follows as an integer: 0x10 announces one byte, and 0x1A is 26,
    // the length of the key. The literals stay separate because a hex escape would otherwise
    // swallow the C and F that follow it.
    bytes += QByteArray("\x5F\x10\x1A") + "CFBundleShortVersionString";
    offsets.append(quint64(bytes.size()));
    bytes += QByteArray("\x54") + "deep";
    offsets.append(quint64(bytes.size()));
    bytes += QByteArray("\x53") + "5.0";
    for (int i = 0; i < chain; ++i) {
        offsets.append(quint64(bytes.size()));
        const bool last = i == chain - 1;
        if (last && !lastRef) {
            bytes += char(0xA0);
        } else {
            bytes += char(0xA1);
            // Array i is object 4 + i. With a chain of 3, object 4 holds 5, 5 holds 6, and 6 is
            // the empty end. With a chain of 50 and lastRef 4, object 53 points back to object 4.
            ref(last ? *lastRef : quint64(4 + i + 1));
        }
    }
    const quint64 tableOffset = quint64(bytes.size());
    for (const quint64 offset : offsets) {
        appendBigEndian(bytes, offset, 4);
    }
    // The trailer must be exactly 32 bytes, since readers locate it from the end of the file: 6
    // zero bytes, two size bytes and three 8-byte numbers.
    bytes += QByteArray(6, '\0');
    bytes += char(4); // offset size
    bytes += char(refSize);
    appendBigEndian(bytes, quint64(offsets.size()), 8);
    appendBigEndian(bytes, 0, 8); // top object
    appendBigEndian(bytes, tableOffset, 8);
    return bytes;
}

// The version at the top and a chain of arrays depth deep, written by libplist itself.
QByteArray nestedLibplist(int depth, PlistFormat format)
{
    plist_t dict = plist_new_dict();
    plist_dict_set_item(dict, "CFBundleShortVersionString", plist_new_string("4.2"));
    plist_t inner = plist_new_array();
    plist_dict_set_item(dict, "nested", inner);
    // Starts at 1 because the array already in the dictionary is the first level. Appending passes
    // ownership to the parent, so freeing the dictionary later frees the whole chain.
    for (int i = 1; i < depth; ++i) {
        plist_t next = plist_new_array();
        plist_array_append_item(inner, next);
        inner = next;
    }
    return serializedPlist(dict, format);
}

TEST(InfoPlistTest, NestingDeeperThanAnyInfoPlistGivesNoVersionInsteadOfACrash)
{
    const int deep = 100000;
    // The XML variants keep the opening tags but remove the closing ones or put them inside
    // comments, so a depth check that subtracts every literal closing tag would be misled. The
    // cyclic binary lists are small files with endless nesting, so limiting the file size or
    // object count would not stop them.
    const struct
    {
        const char *label;
        QByteArray bytes;
    } cases[] = {
        {"XML", deepXmlPlist(deep)},
        {"XML without its closing tags", deepXmlPlist(deep).replace("</array>", "")},
        {"XML whose closing tags hide in a comment",
         deepXmlPlist(deep).replace("</array>", "<!--</array>-->")},
        {"binary", handBinaryPlist(deep, std::nullopt)},
        {"binary array holding itself", handBinaryPlist(1, 4)},
        {"binary cycle through the chain", handBinaryPlist(50, 4)},
        {"binary cycle back to the top", handBinaryPlist(50, 0)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(InfoPlist::majorVersionFromBytes(c.bytes), std::nullopt) << c.label;
    }

    // Read from a bundle's file the same way.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Info.plist"));
    writeTestFile(path, handBinaryPlist(deep, std::nullopt));
    EXPECT_EQ(InfoPlist::bundleMajorVersion(path), std::nullopt);
}

TEST(InfoPlistTest, OrdinaryNestingStillYieldsTheVersion)
{
    // Together with the test above this brackets the accepted depth: 60 nested arrays must still
    // be read, 100000 must not.
    for (const PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
        for (const int depth : {1, 10, 60}) {
            EXPECT_EQ(InfoPlist::majorVersionFromBytes(nestedLibplist(depth, format)), 4)
                << "depth " << depth << (format == PlistFormat::Xml ? " XML" : " binary");
        }
    }
    // The hand-made layout itself is sound: shallow, it is read like any other.
    EXPECT_EQ(InfoPlist::majorVersionFromBytes(handBinaryPlist(3, std::nullopt)), 5);
    // Same check for the XML builder, showing that the plain deep XML case above is refused for
    // its depth and not for malformed text.
    EXPECT_EQ(InfoPlist::majorVersionFromBytes(deepXmlPlist(3)), 5);
}

} // namespace
