/*
 * Checks that Qt's own texts can be turned Chinese from the catalogues on disk, whatever the
 * system language is. One test installs a translator into the application; the other loads into a
 * separate translator from given folders and checks which folder was used. Both need Qt's Chinese
 * base catalogue in its translations folder.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cancelZh = QStringLiteral("取消");

QString qtDir()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace

TEST(QtTranslationsTest, InstalledCatalogueTurnsQtsOwnButtonsChineseWhateverTheSystemLanguage)
{
    // ctest runs with LC_ALL=C.UTF-8: the system language gives no reason to pick Chinese.
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese);
    // This is the starting state: with no translator installed, the source text comes back
    // unchanged.
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));

    const std::unique_ptr<QTranslator> installed(QtTranslations::installChinese());
    ASSERT_TRUE(installed) << "no qt_zh_CN or qtbase_zh_CN in " << qtDir().toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancelZh);
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
    // An installed translator affects the whole application, so it is taken out again before the
    // other tests run.
    QCoreApplication::removeTranslator(installed.get());
}

TEST(QtTranslationsTest, FirstFolderHoldingACatalogueWinsAndTheBaseModuleAloneIsEnough)
{
    QTemporaryDir own;
    QTemporaryDir empty;
    // A folder with the base module only: the full set's file is missing there.
    ASSERT_TRUE(QFile::copy(QDir(qtDir()).filePath("qtbase_zh_CN.qm"),
                            QDir(own.path()).filePath("qtbase_zh_CN.qm")));

    struct Case
    {
        const char *what;
        QStringList dirs;
        bool loads;
        QString from;
    };
    const QList<Case> cases = {
        {"own folder before Qt's", {own.path(), qtDir()}, true, own.path()},
        {"empty folder skipped", {empty.path(), qtDir()}, true, qtDir()},
        {"missing folder skipped", {own.filePath("none"), own.path()}, true, own.path()},
        {"nothing anywhere", {empty.path(), own.filePath("none")}, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new translator for each case keeps an earlier load from making a later one pass.
        QTranslator translator;
        EXPECT_EQ(QtTranslations::loadChinese(translator, c.dirs), c.loads);
        if (c.loads) {
            // Both folders would give the same text, so only the file's path tells which was used.
            // Cleaning both sides keeps a different spelling from failing the comparison.
            EXPECT_TRUE(QDir::cleanPath(translator.filePath()).startsWith(QDir::cleanPath(c.from)))
                << translator.filePath().toStdString();
            EXPECT_EQ(translator.translate("QPlatformTheme", "Cancel"), cancelZh);
        }
    }
}
