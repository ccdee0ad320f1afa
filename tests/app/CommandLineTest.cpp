/*
 * Checks how command-line words turn into launch parameters, how relative paths are resolved, how
 * a single region transform is read and which words are handed to the self-test. The larger tests
 * run through tables of input and expected result and put the failing row into the message. In the
 * first table the expectation starts from default parameters, so a row states only what its words
 * change, and the comparison also catches a field that changed when it should not have.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// One row of the table: the words typed and the change they should make to default parameters. An
// empty expect function therefore means that the words have no effect.
struct LaunchCase
{
    const char *what;
    QStringList args; // after the program path
    // Receives a default-constructed object and sets just the fields that should differ from it.
    std::function<void(LaunchParameters &)> expect;
};

// Writes the parameters on one line for failure messages. An absent optional prints a marker word,
// which tells it apart from one that holds an empty string. The comparison does not go through
// this text, so a field left out here is still compared but does not show up in the message.
std::string describe(const LaunchParameters &p)
{
    QString text =
        QStringLiteral("photo=%1 scale=%2 offx=%3 offy=%4 demo=%5 regions=%6 slot=%7 open=%8")
            .arg(p.photoPath.value_or(QStringLiteral("<none>")))
            .arg(p.transform.scale)
            .arg(p.transform.offsetX)
            .arg(p.transform.offsetY)
            .arg(p.previewDemo)
            .arg(p.demoRegions)
            .arg(p.slot.value_or(QStringLiteral("<none>")))
            .arg(p.openPath.value_or(QStringLiteral("<none>")));
    for (const RegionImageArg &image : p.regionImages) {
        text += QStringLiteral(" image[%1|%2]").arg(image.key, image.path);
    }
    for (const RegionTransformArg &tf : p.regionTransforms) {
        text += QStringLiteral(" tf[%1|%2|%3|%4]")
                    .arg(tf.key)
                    .arg(tf.scale)
                    .arg(tf.offsetX)
                    .arg(tf.offsetY);
    }
    return text.toStdString();
}

// Options match in exact spelling and case, and unknown words are skipped one at a time. An option
// that takes a value uses up the next word even if that looks like an option: in "--photo --scale
// 2" the photo is "--scale" and the "2" is left over as an unknown word. An option in last place,
// with no value after it, has no effect. When an option for a single value is repeated, the last
// one counts.
TEST(LaunchArguments, OptionsFillTheParametersAsTyped)
{
    // Numbers out of range and text that is not a number are treated differently. Scale 9 becomes
    // 3.0 and scale 0 becomes 0.2, but "abc", " 2", "2x" and "nan" give the default, even after an
    // earlier valid value: "2" followed by "abc" does not keep 2. The region count works alike: 0
    // and -3 become 1, 99999999999 stops at the largest int, and 7 followed by "x" returns to the
    // default.
    const QList<LaunchCase> cases = {
        {"no arguments", {}, [](LaunchParameters &) {}},
        {"unknown words and case variants are ignored",
         {QStringLiteral("-psn_0_1"), QStringLiteral("--Photo"), QStringLiteral("a.png")},
         [](LaunchParameters &) {}},
        {"scale not a number",
         {QStringLiteral("--scale"), QStringLiteral("abc")},
         [](LaunchParameters &) {}},
        {"scale above the range",
         {QStringLiteral("--scale"), QStringLiteral("9")},
         [](LaunchParameters &p) { p.transform.scale = 3.0; }},
        {"scale zero",
         {QStringLiteral("--scale"), QStringLiteral("0")},
         [](LaunchParameters &p) { p.transform.scale = 0.2; }},
        {"scale with a leading blank",
         {QStringLiteral("--scale"), QStringLiteral(" 2")},
         [](LaunchParameters &) {}},
        {"scale with trailing garbage",
         {QStringLiteral("--scale"), QStringLiteral("2x")},
         [](LaunchParameters &) {}},
        {"scale nan",
         {QStringLiteral("--scale"), QStringLiteral("nan")},
         [](LaunchParameters &) {}},
        {"a later unusable scale resets the earlier one",
         {QStringLiteral("--scale"), QStringLiteral("2"), QStringLiteral("--scale"),
          QStringLiteral("abc")},
         [](LaunchParameters &) {}},
        {"offsets clamped or kept",
         {QStringLiteral("--offx"), QStringLiteral("-5"), QStringLiteral("--offy"),
          QStringLiteral("0.25")},
         [](LaunchParameters &p) {
             // The offset -5 stops at the limit of -1, while 0.25 is within range and stays as
             // typed.
             p.transform.offsetX = -1;
             p.transform.offsetY = 0.25;
         }},
        {"regions 0",
         {QStringLiteral("--regions"), QStringLiteral("0")},
         [](LaunchParameters &p) { p.demoRegions = 1; }},
        {"regions -3",
         {QStringLiteral("--regions"), QStringLiteral("-3")},
         [](LaunchParameters &p) { p.demoRegions = 1; }},
        {"regions x",
         {QStringLiteral("--regions"), QStringLiteral("7"), QStringLiteral("--regions"),
          QStringLiteral("x")},
         [](LaunchParameters &) {}},
        {"regions empty", {QStringLiteral("--regions"), QString()}, [](LaunchParameters &) {}},
        {"regions 7",
         {QStringLiteral("--regions"), QStringLiteral("7")},
         [](LaunchParameters &p) { p.demoRegions = 7; }},
        {"regions beyond int",
         {QStringLiteral("--regions"), QStringLiteral("99999999999")},
         [](LaunchParameters &p) { p.demoRegions = std::numeric_limits<int>::max(); }},
        {"region images: without '=', empty path, '=' inside the path",
         {QStringLiteral("--region-image"), QStringLiteral("library"),
          QStringLiteral("--region-image"), QStringLiteral("library="),
          QStringLiteral("--region-image"), QStringLiteral("a=b=c")},
         [](LaunchParameters &p) {
             // A word without '=' is dropped, but "library=" is kept with an empty path. The split
             // is at the first '=', so "a=b=c" gives the key "a" and the path "b=c".
             p.regionImages = {{QStringLiteral("library"), QString()},
                               {QStringLiteral("a"), QStringLiteral("b=c")}};
         }},
        {"region transforms: rejected ones dropped, accepted ones unclamped",
         {QStringLiteral("--region-tf"), QStringLiteral("topbar=1.5,0.1"),
          QStringLiteral("--region-tf"), QStringLiteral("=1,0,0"), QStringLiteral("--region-tf"),
          QStringLiteral("topbar=1.5, 0.1 ,-0.2"), QStringLiteral("--region-tf"),
          QStringLiteral("topbar=9,2,-2")},
         [](LaunchParameters &p) {
             // The first word has just two numbers and the second an empty key, so both are
             // dropped. The other two share a key and are both kept, in the order typed. The scale
             // of 9 stays 9 here, whereas the --scale option would limit it to 3.0.
             p.regionTransforms = {{QStringLiteral("topbar"), 1.5, 0.1, -0.2},
                                   {QStringLiteral("topbar"), 9, 2, -2}};
         }},
        {"photo as the last argument", {QStringLiteral("--photo")}, [](LaunchParameters &) {}},
        {"a valued option consumes the next argument whatever it is",
         {QStringLiteral("--photo"), QStringLiteral("--scale"), QStringLiteral("2")},
         [](LaunchParameters &p) { p.photoPath = QStringLiteral("--scale"); }},
        {"repeated photo overwrites",
         {QStringLiteral("--photo"), QStringLiteral("a.png"), QStringLiteral("--photo"),
          QStringLiteral("b.png")},
         [](LaunchParameters &p) { p.photoPath = QStringLiteral("b.png"); }},
        {"open as the last argument", {QStringLiteral("--open")}, [](LaunchParameters &) {}},
        {"open takes the next argument, a later one overwrites it",
         {QStringLiteral("--open"), QStringLiteral("a.skinproj"), QStringLiteral("--open"),
          QStringLiteral("--photo")},
         [](LaunchParameters &p) { p.openPath = QStringLiteral("--photo"); }},
        {"open beside photo",
         {QStringLiteral("--open"), QStringLiteral("b.png"), QStringLiteral("--photo"),
          QStringLiteral("c.png"), QStringLiteral("--OPEN"), QStringLiteral("d.png")},
         [](LaunchParameters &p) {
             // "--OPEN" is not the option because of its case, so "d.png" is a stray word and does
             // not replace "b.png".
             p.openPath = QStringLiteral("b.png");
             p.photoPath = QStringLiteral("c.png");
         }},
        {"preview demo and slot",
         {QStringLiteral("--preview-demo"), QStringLiteral("--slot"), QStringLiteral("slot3")},
         [](LaunchParameters &p) {
             // This option takes no value, so the "--slot" after it is still read as an option.
             p.previewDemo = true;
             p.slot = QStringLiteral("slot3");
         }},
    };
    for (const LaunchCase &c : cases) {
        LaunchParameters expected;
        c.expect(expected);
        // The rows leave out the program path, which comes first in a real argument list, so it is
        // added here.
        const LaunchParameters parsed =
            parseLaunchArguments(QStringList{QStringLiteral("/usr/bin/vellacor")} + c.args);
        EXPECT_EQ(parsed, expected) << c.what << "\n  got:      " << describe(parsed)
                                    << "\n  expected: " << describe(expected);
    }
}

// Sends each path through the photo, region image and open options at once, since all three must
// resolve alike. A relative path is joined to the base and tidied, so "pics/../a b.png" loses its
// detour. An absolute path stays as typed, double slash included, and an empty path stays empty
// and does not become the base directory.
TEST(LaunchArguments, PicturePathsAndTheOpenedFileAreMadeAbsoluteAgainstTheWorkingDirectory)
{
    // Passed in as an argument, so the result does not depend on the directory the tests are run
    // from.
    const QString base = QStringLiteral("/work/dir");
    const struct
    {
        QString path;
        QString absolute;
    } cases[] = {
        {QStringLiteral("photo.jpg"), QStringLiteral("/work/dir/photo.jpg")},
        {QStringLiteral("pics/../a b.png"), QStringLiteral("/work/dir/a b.png")},
        {QStringLiteral("./x=y.png"), QStringLiteral("/work/dir/x=y.png")},
        {QStringLiteral("--scale"), QStringLiteral("/work/dir/--scale")},
        {QStringLiteral("/elsewhere/p.png"), QStringLiteral("/elsewhere/p.png")},
        {QStringLiteral("/kept//as/typed.png"), QStringLiteral("/kept//as/typed.png")},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        const LaunchParameters parsed = CommandLine::withAbsolutePaths(
            parseLaunchArguments({QStringLiteral("prog"), QStringLiteral("--photo"), c.path,
                                  QStringLiteral("--region-image"),
                                  QStringLiteral("topbar=") + c.path, QStringLiteral("--open"),
                                  c.path}),
            base);
        // An optional equals a plain string only if it holds a value, so the row with the empty
        // path also checks that the option counts as given.
        EXPECT_EQ(parsed.photoPath, c.absolute) << c.path.toStdString();
        EXPECT_EQ(parsed.openPath, c.absolute) << c.path.toStdString();
        // Ends the test here if the list has another size, because first() on an empty list is not
        // allowed.
        ASSERT_EQ(parsed.regionImages.size(), 1);
        EXPECT_EQ(parsed.regionImages.first().path, c.absolute) << c.path.toStdString();
    }
    // Nothing given stays nothing.
    EXPECT_EQ(CommandLine::withAbsolutePaths(parseLaunchArguments({QStringLiteral("prog")}), base),
              LaunchParameters{});
}

TEST(RegionTransformArgument, AcceptsExactlyThreeNumbersAfterANonEmptyKey)
{
    struct Case
    {
        QString text;
        // No value means that the text must be rejected as a whole.
        std::optional<RegionTransformArg> expected;
    };
    // Blanks and tabs around a number are ignored, but those in the key are part of it. Empty
    // pieces between commas are skipped, so "a=,1,,2,,3," still yields three numbers; a piece
    // holding just a blank is not empty, and "a=1, ,2,3" fails. A line break after the last number
    // and a second '=' are rejected too. Values are not limited to any range: 9, 2 and -2 come
    // back unchanged.
    const QList<Case> cases = {
        {QStringLiteral("topbar=1.5,0.1,-0.2"), RegionTransformArg{"topbar", 1.5, 0.1, -0.2}},
        {QStringLiteral(" top bar =1,2,3"), RegionTransformArg{" top bar ", 1, 2, 3}},
        {QStringLiteral("a=\t1 ,\t2\t, 3 "), RegionTransformArg{"a", 1, 2, 3}},
        {QStringLiteral("a=,1,,2,,3,"), RegionTransformArg{"a", 1, 2, 3}},
        {QStringLiteral("a=9,2,-2"), RegionTransformArg{"a", 9, 2, -2}},
        {QStringLiteral("topbar"), std::nullopt},
        {QStringLiteral("=1,0,0"), std::nullopt},
        {QStringLiteral("a=1,2"), std::nullopt},
        {QStringLiteral("a=1,2,3,4"), std::nullopt},
        {QStringLiteral("a=1, ,2,3"), std::nullopt},
        {QStringLiteral("a=1,2,x"), std::nullopt},
        {QStringLiteral("a=b=1,2,3"), std::nullopt},
        {QStringLiteral("a=1,2,3\n"), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parseRegionTransform(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(SelfTestArguments, EverythingAfterTheFirstSelftestWord)
{
    // The search ends at the first match, so the words before it are dropped and a second
    // "--selftest" is passed on like any other word.
    EXPECT_EQ(CommandLine::selfTestArguments({"x", "--selftest", "--name", "A"}),
              QStringList({"--name", "A"}));
    EXPECT_EQ(CommandLine::selfTestArguments({"prog", "--selftest", "--selftest"}),
              QStringList({"--selftest"}));
    // The word counts even where "--photo" would take it as its value. With nothing after it the
    // result is an empty list, which differs from the missing value below.
    EXPECT_EQ(CommandLine::selfTestArguments({"prog", "--photo", "--selftest"}), QStringList());
    // No value comes back when the exact word is absent; other case or a single dash does not
    // match.
    EXPECT_EQ(CommandLine::selfTestArguments({"prog", "--SELFTEST", "-selftest"}), std::nullopt);
}

} // namespace
