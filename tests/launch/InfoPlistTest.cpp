#include "LaunchFixtures.h"

#include "launch/InfoPlist.h"

#include <gtest/gtest.h>

namespace {

TEST(InfoPlistTest, MajorVersionIsTheFirstNonEmptyPieceAsAnInteger)
{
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
    const QByteArray notDictionary =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>"
        "<string>CFBundleShortVersionString</string><string>5.0</string></array></plist>";
    const QByteArray integerVersion =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>CFBundleShortVersionString</key><integer>5</integer></dict></plist>";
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

} // namespace
