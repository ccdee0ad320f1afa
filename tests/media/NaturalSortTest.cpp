#include "media/NaturalSort.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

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

namespace {

// Makes locale the default one (the one a collator follows when none is named) for a scope.
class DefaultLocale
{
public:
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale m_previous;
};

QStringList inOrder(const QStringList &names, const QLocale &locale)
{
    QStringList result;
    for (const qsizetype index : NaturalSort::order(names, locale)) {
        result.append(names[index]);
    }
    return result;
}

} // namespace

TEST(NaturalSort, OrdersByTheLanguageOfTheLocale)
{
    struct Case
    {
        const char *locale;
        QStringList names;
        QStringList expected;
    };
    const QStringList accented = {"Z.BIN", "z.bin", "ä.bin", "é.bin", "b.bin"};
    const Case cases[] = {
        {"en_US", accented, {"ä.bin", "b.bin", "é.bin", "Z.BIN", "z.bin"}},
        {"de_DE", accented, {"ä.bin", "b.bin", "é.bin", "Z.BIN", "z.bin"}},
        // Swedish has its own letter ä after z.
        {"sv_SE", accented, {"b.bin", "é.bin", "Z.BIN", "z.bin", "ä.bin"}},
        // Locales without a language collate as English, not by code point.
        {"C", accented, {"ä.bin", "b.bin", "é.bin", "Z.BIN", "z.bin"}},
        {"POSIX", accented, {"ä.bin", "b.bin", "é.bin", "Z.BIN", "z.bin"}},
        {"C", {"a10.bin", "b.bin", "a2.bin", "A1.bin"}, {"A1.bin", "a2.bin", "a10.bin", "b.bin"}},
        {"de_DE", {"x10", "x9", "x100"}, {"x9", "x10", "x100"}},
        // Names held equal keep the order they came in.
        {"en_US", {"z.bin", "Z.BIN", "x9", "x09"}, {"x9", "x09", "z.bin", "Z.BIN"}},
        {"C", {"Z.BIN", "z.bin", "x09", "x9"}, {"x09", "x9", "Z.BIN", "z.bin"}},
        {"C", {}, {}},
    };
    for (const Case &c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(inOrder(c.names, locale), c.expected) << c.locale;
        const DefaultLocale scope(locale);
        QStringList sorted = c.names;
        std::stable_sort(sorted.begin(), sorted.end(), NaturalSort::lessThan);
        EXPECT_EQ(sorted, c.expected) << c.locale << ", one pair at a time";
    }
}
