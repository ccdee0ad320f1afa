#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Files handed to the editor from outside: by the platform (a document opened from the file
// manager, a file dropped on the program's icon) or by --open. A project file opens as
// "打开工程" opens a chosen one, a skin pack is imported; anything else is taken as a picture
// for the photo. Files that
// arrive before the editor is up wait here until its start-up has applied the launch
// parameters.
class HandedOverFiles
{
public:
    enum class Kind {
        Project,
        Picture,
        // A skin pack, imported as "导入皮肤包…" imports a chosen one.
        Pack,
    };

    struct File
    {
        QString path;
        Kind kind = Kind::Picture;

        bool operator==(const File &) const = default;
    };

    // A project file by its extension ("skinproj" in any case), a skin pack ("skinpack"),
    // otherwise a picture.
    static Kind kindOf(const QString &path);
    // The first of paths that names an existing file; folders, paths ending in "/" and missing
    // files are passed over. Nothing when none does.
    static std::optional<File> firstFile(const QStringList &paths);

    // Keeps a file for the start-up. A later picture replaces a waiting one; a project replaces
    // everything waiting but packs, since opening it replaces the whole design; a pack waits
    // beside the others (each import makes a slot of its own), once.
    void hold(const File &file);
    const QList<File> &waiting() const { return m_waiting; }

    // The waiting files in the order they are to be applied, once the launch parameters are:
    // a picture gives way to a start-up photo that was loaded, and a file that is gone by now
    // is dropped. Nothing waits afterwards.
    QList<File> takeForStartup(bool startupPhotoLoaded);

private:
    QList<File> m_waiting;
};
