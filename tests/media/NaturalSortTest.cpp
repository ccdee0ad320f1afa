#include "media/NaturalSort.h"

#include <gtest/gtest.h>

TEST(NaturalSort, CompareLikeTheFileBrowser)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        {"a2.bin", "a10.bin", -1},
        {"a10.bin", "b.bin", -1},
        {"file99", "file100", -1},
        {"B.bin", "a.bin", 1},       // case does not decide before the letters do
        {"Icon.bin", "icon.bin", 0}, // equal: a stable sort keeps their order
        {"x09", "x9", 0},
        {"x007y", "x7z", -1},
        {"a", "a1", -1},
        {"a.bin", "a2.bin", -1},                       // punctuation before digits
        {"2.bin", "a.bin", -1},                        // digits before letters
        {"a123456789012345678901234567890", "a99", 1}, // longer than any integer type
        {"a00", "a0", 0},
        {"", "a", -1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(NaturalSort::compare(a, b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(NaturalSort::compare(b, a)), -c.expected) << c.b << " vs " << c.a;
        EXPECT_EQ(NaturalSort::lessThan(a, b), c.expected < 0) << c.a << " vs " << c.b;
    }
}
