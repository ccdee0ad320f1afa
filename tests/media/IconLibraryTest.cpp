/*
 * Checks which files the icon scan lists, in what order, and which folder wins when two hold the
 * same name. The fixture finds the first two icon folders in temporary places; the tests fill them
 * through inFirst and inSecond and compare what scan and find return. The files consist of a
 * header without pixels, which is enough to be listed. The working directory and the default
 * locale belong to the whole process, so both are put back after use.
 */
#include "media/IconLibrary.h"

#include "platform/AppPaths.h"

#include "TempHome.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// The stride is w * 4 whatever the format, so header(8, 4, 7) carries 32. Sizes are not checked,
// which lets tests write headers that must be refused.
QByteArray header(quint32 w, quint32 h, quint32 fmt = 4)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint32>(w, bytes.data());
    qToLittleEndian<quint32>(h, bytes.data() + 4);
    qToLittleEndian<quint32>(fmt, bytes.data() + 8);
    qToLittleEndian<quint32>(w * 4, bytes.data() + 12);
    return bytes;
}

// Keeps the order of the scan, so one comparison checks both the selection and the sorting.
QStringList names(const QList<IconTemplate> &templates)
{
    QStringList result;
    for (const IconTemplate &t : templates) {
        result.append(t.name);
    }
    return result;
}

} // namespace

// The first icon folder lies in the working directory (the program does not run from a bundle
// here), the second in the temporary home.
class IconLibraryTest : public TempHomeTest
{
protected:
    void SetUp() override
    {
        m_oldCurrent = QDir::currentPath();
        // Must come before iconDirs(): the first folder depends on the working directory.
        ASSERT_TRUE(QDir::setCurrent(m_cwd.path()));
        const QStringList dirs = AppPaths::iconDirs();
        ASSERT_GE(dirs.size(), 2);
        m_first = dirs[0];
        m_second = dirs[1];
    }
    // Runs before m_cwd is destroyed and its folder removed; otherwise the process would be left
    // in a directory that no longer exists.
    void TearDown() override { QDir::setCurrent(m_oldCurrent); }

    // The name may contain a subfolder. The returned path is what tests compare with
    // IconTemplate::path.
    QString inFirst(const QString &name, const QByteArray &bytes)
    {
        return writeTestFile(m_first + QLatin1Char('/') + name, bytes);
    }
    QString inSecond(const QString &name, const QByteArray &bytes)
    {
        return writeTestFile(m_second + QLatin1Char('/') + name, bytes);
    }

    QTemporaryDir m_cwd;
    QString m_oldCurrent;
    QString m_first;
    QString m_second;
};

TEST_F(IconLibraryTest, NoFoldersGiveNothing)
{
    // Neither folder has been created at this point, so this covers missing folders and not empty
    // ones.
    EXPECT_TRUE(IconLibrary::scan().isEmpty());
    EXPECT_FALSE(IconLibrary::find(QStringLiteral("x.bin")));
}

TEST_F(IconLibraryTest, ListsBinFilesOfAFolderInNaturalOrder)
{
    inFirst(QStringLiteral("b.bin"), header(1, 1));
    inFirst(QStringLiteral("a10.bin"), header(1, 1));
    inFirst(QStringLiteral("a2.bin"), header(1, 1));
    const QString upper = inFirst(QStringLiteral("Icon.BIN"), header(8, 4, 7));
    // This and the next two files have valid headers, so what keeps them out is the extension, the
    // leading dot and the subfolder. The last entry is a folder that merely has a matching name.
    inFirst(QStringLiteral("icon.png"), header(1, 1));
    inFirst(QStringLiteral(".x.bin"), header(1, 1));
    inFirst(QStringLiteral("sub/z.bin"), header(1, 1));
    QDir(m_first).mkpath(QStringLiteral("folder.bin"));

    const QList<IconTemplate> templates = IconLibrary::scan();
    EXPECT_EQ(names(templates), (QStringList{QStringLiteral("a2.bin"), QStringLiteral("a10.bin"),
                                             QStringLiteral("b.bin"), QStringLiteral("Icon.BIN")}));
    ASSERT_EQ(templates.size(), 4);
    // An unsupported format is still listed; only the size decides.
    EXPECT_EQ(templates[3],
              (IconTemplate{QStringLiteral("Icon.BIN"), upper, BinHeader{8, 4, 7, 32}}));
}

TEST_F(IconLibraryTest, EarlierFoldersShadowLaterOnesOnlyWithAValidHeader)
{
    const QString firstX = inFirst(QStringLiteral("x.bin"), header(2, 2));
    inSecond(QStringLiteral("x.bin"), header(3, 3));
    // Ten bytes are too short for the 16-byte header, so this file does not hide the y.bin of the
    // second folder.
    inFirst(QStringLiteral("y.bin"), QByteArray(10, '\1'));
    const QString secondY = inSecond(QStringLiteral("y.bin"), header(5, 5));
    // Width 20000 and width 0 are both outside the accepted range, and the second folder has no
    // file of either name, so neither name is listed.
    inFirst(QStringLiteral("wide.bin"), header(20000, 10));
    inFirst(QStringLiteral("empty.bin"), header(0, 10));
    inSecond(QStringLiteral("a.bin"), header(1, 1));

    const QList<IconTemplate> templates = IconLibrary::scan();
    // Folder order first, name order within each folder.
    EXPECT_EQ(names(templates), (QStringList{QStringLiteral("x.bin"), QStringLiteral("a.bin"),
                                             QStringLiteral("y.bin")}));
    ASSERT_EQ(templates.size(), 3);
    EXPECT_EQ(templates[0].path, firstX);
    EXPECT_EQ(templates[0].header, (BinHeader{2, 2, 4, 8}));
    EXPECT_EQ(templates[2].path, secondY);

    const std::optional<IconTemplate> found = IconLibrary::find(QStringLiteral("x.bin"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path, firstX);
    // Finding is case-sensitive, although sorting is not.
    EXPECT_FALSE(IconLibrary::find(QStringLiteral("X.bin")));
    EXPECT_FALSE(IconLibrary::find(QStringLiteral("wide.bin")));
}

TEST_F(IconLibraryTest, OrdersNamesByTheLanguageOfTheDefaultLocale)
{
    struct Case
    {
        const char *locale;
        QStringList expected;
    };
    // The C locale is a bare machine's: it collates as English.
    const Case cases[] = {
        {"C", {"ä.bin", "é.bin", "Z.BIN", "z.bin"}},
        {"en_GB", {"ä.bin", "é.bin", "Z.BIN", "z.bin"}},
        {"sv_SE", {"é.bin", "Z.BIN", "z.bin", "ä.bin"}},
    };
    // Created in an order that matches none of the expected ones. Z.BIN and z.bin are two files
    // only on a case-sensitive file system.
    for (const char *name : {"z.bin", "é.bin", "Z.BIN", "ä.bin"}) {
        inFirst(QString::fromUtf8(name), header(1, 1));
    }
    // A default-constructed QLocale is the current default, so it has to be taken before the loop
    // changes it.
    const QLocale previous;
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // EXPECT and not ASSERT: a failure must not leave the test before the default locale is
        // restored.
        EXPECT_EQ(names(IconLibrary::scan()), c.expected) << c.locale;
    }
    QLocale::setDefault(previous);
}
