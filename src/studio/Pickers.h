#pragma once

#include <QString>
#include <QStringList>

// An open panel the controller shows before an operation that takes a chosen path. types are
// file-name extensions without dot, lower case; an empty prompt leaves the platform's button text.
struct OpenPanel
{
    QString title;
    QString prompt;
    QStringList types;
    bool allowFolders = false;
    // Files may be chosen (a folder-only panel clears it).
    bool allowFiles = true;
    // Where the panel opens; empty lets the platform choose.
    QString startDir{};
};

namespace Pickers {

// A region's own picture (chooseRegionImage).
OpenPanel regionImage();
// A partition picture: stills, GIF and movies (pickSlotImage).
OpenPanel slotImage();
// The whole-window photo (openImage → loadPhoto).
OpenPanel photo();
// A project file (openProject).
OpenPanel openProject();
// A skin pack (importSkinPack).
OpenPanel importSkinPack();

// The save panel of saveProject: its title, the proposed file name and the extension.
QString saveProjectTitle();
QString projectFileName(const QString &cleanedSkinName);
QString projectExtension();

// The save panel of exportSkinPack: its title, the proposed file name and the extension.
QString exportSkinPackTitle();
QString skinPackFileName(const QString &skinName);
QString skinPackExtension();

// The folder panel of chooseExportDir.
QString exportDirTitle();

// The type rows of a panel accepting types: one row per kind of file, named in Chinese and
// listing its patterns in both cases, e.g. "皮肤工程 (*.skinproj *.SKINPROJ)". Several kinds
// are led by a row holding them all, so every accepted file shows at first. Kinds: project
// files, skin packs, GIF animations, movies; any other type is a picture. Nothing for no types.
QStringList nameFilters(const QStringList &types);

} // namespace Pickers
