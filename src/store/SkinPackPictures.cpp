/*
 * Walks the picture paths of a project in a fixed order and lets a callback rewrite each one in
 * place. withAbsolutePictures runs such a walk over its own copy, so the caller's project keeps
 * its paths.
 */
#include "SkinPackPictures.h"

#include "store/SkinPackFormat.h"

#include <QDir>

namespace {

const QString libraryKey = QStringLiteral("library");

void visitIfSet(QString &path, const std::function<void(QString &path)> &visit)
{
    if (!path.isEmpty()) {
        visit(path);
    }
}

} // namespace

namespace SkinPackPictures {

void forEach(ProjectFile &project, const std::function<void(QString &path)> &visit)
{
    if (project.slotImages) {
        auto library = project.slotImages->find(libraryKey);
        if (library != project.slotImages->end()) {
            visitIfSet(*library, visit);
        }
    }
    visitIfSet(project.photoPath, visit);
    for (ProjectRegion &region : project.regions) {
        if (region.imagePath) {
            visitIfSet(*region.imagePath, visit);
        }
    }
    if (project.slotImages) {
        for (auto it = project.slotImages->begin(); it != project.slotImages->end(); ++it) {
            // The library entry had its turn first; visiting it again would hand a rewriting
            // callback its own result.
            if (it.key() != libraryKey) {
                visitIfSet(*it, visit);
            }
        }
    }
    if (project.icons) {
        for (ProjectIcon &icon : *project.icons) {
            visitIfSet(icon.source, visit);
        }
    }
}

ProjectFile withAbsolutePictures(ProjectFile project, const QString &dir)
{
    const QDir base(dir);
    forEach(project, [&base](QString &path) {
        // With dir "/tmp/p", "pictures/a.png" becomes "/tmp/p/pictures/a.png"; a path failing this
        // test is left alone.
        if (SkinPackFormat::isPicturePath(path)) {
            path = QDir::cleanPath(base.absoluteFilePath(path));
        }
    });
    return project;
}

} // namespace SkinPackPictures
