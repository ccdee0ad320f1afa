#pragma once

#include <QList>

class AppDelegate;
class QAction;
class QMenuBar;

// The items of the main menu, for enabling them and for tests.
struct MainMenuActions
{
    QAction *about = nullptr;
    QAction *hide = nullptr; // nothing on macOS, whose application menu has its own
    QAction *quit = nullptr;
    QAction *saveSkin = nullptr;
    QAction *saveProject = nullptr;
    QAction *openProject = nullptr;
    QAction *openImage = nullptr; // the whole-window photo
    QAction *importSkinPack = nullptr;
    QAction *exportSkinPack = nullptr;
    QAction *launchSerato = nullptr;
    QAction *undo = nullptr;
    QAction *redo = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *selectAll = nullptr;
    QAction *zoomIn = nullptr;
    QAction *zoomOut = nullptr;
    QAction *fitCanvas = nullptr;
    QAction *openPreview = nullptr;
};

// Builds the application's menu bar: the application menu ("关于 Vellacor", "隐藏 Vellacor",
// "退出 Vellacor"), "文件", "编辑" and "显示", with their key equivalents (Ctrl is Command on
// macOS).
// Every item goes to the delegate, which forwards it to the studio controller, except
// "打开图片…", which its owner connects through `openImage`. On macOS the
// application menu's items take their native places (about, quit) and the bar is the global one.
// The caller owns the returned bar (a window takes it over with setMenuBar).
QMenuBar *buildMainMenu(AppDelegate &delegate, MainMenuActions *actions = nullptr);
