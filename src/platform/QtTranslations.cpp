/*
 * Finds Qt's Chinese catalogue in a list of folders, loads it into a translator and installs that
 * in the application object, which must exist by then.
 */
#include "platform/QtTranslations.h"

#include "platform/AppPaths.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

// The whole set of Qt's modules first; its base module alone when only that one is there.
const QStringList catalogues = {QStringLiteral("qt_zh_CN"), QStringLiteral("qtbase_zh_CN")};

} // namespace

namespace QtTranslations {

QStringList searchDirs()
{
    QStringList dirs;
    if (const std::optional<QString> resources = AppPaths::resourcesDir()) {
        dirs.append(*resources);
    }
    dirs.append(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return dirs;
}

bool loadChinese(QTranslator &translator, const QStringList &dirs)
{
    for (const QString &dir : dirs) {
        // Folders come before names: a qtbase_zh_CN in the first folder wins over a qt_zh_CN in
        // the second.
        for (const QString &catalogue : catalogues) {
            if (translator.load(catalogue, dir)) {
                return true;
            }
        }
    }
    return false;
}

QTranslator *installChinese()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        return nullptr;
    }
    // The unique_ptr deletes the translator on either failure; after release only its parent, the
    // application, owns it.
    auto translator = std::make_unique<QTranslator>(app);
    if (!loadChinese(*translator, searchDirs()) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return nullptr;
    }
    return translator.release();
}

} // namespace QtTranslations
