/*
 * Builds the application's menu bar once and ties its items to the delegate. Most items come from
 * one small helper that gives them their title, shortcut and a neutral menu role. As they are
 * made, their pointers gather in a local MainMenuActions, which the connections then read and
 * which is copied out to the caller at the end. Most items call a delegate method of their own,
 * while the six editing items share one that takes a command name. The menus belong to the bar and
 * the actions to their menus, so the pointers handed out are good only while the bar lives.
 */
#include "ui/MainMenu.h"

#include "ui/AppDelegate.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
namespace Internal {

// The menu owns the returned action. An empty key sequence leaves the item without a shortcut, as
// the skin pack items do.
QAction *item(QMenu *menu, const QString &title, const QKeySequence &key)
{
    QAction *action = menu->addAction(title);
    action->setShortcut(key);
    // Qt's default role guesses from an item's text whether macOS should move it into the
    // application menu. NoRole turns that guess off, so an item stays in the menu it was added to
    // unless the caller sets another role afterwards.
    action->setMenuRole(QAction::NoRole);
    return action;
}

} // namespace Internal
} // namespace

QMenuBar *buildMainMenu(AppDelegate &delegate, MainMenuActions *actions)
{
    // Filled in full whether or not the caller wants it, since the connect calls below read their
    // actions from here.
    MainMenuActions made;
    auto *bar = new QMenuBar;
    AppDelegate *target = &delegate;

    // The application menu. macOS moves its items into the native application menu by role, so
    // its title does not show there; elsewhere it carries the program's name.
    QMenu *application = bar->addMenu(QStringLiteral("Vellacor"));
    made.about = application->addAction(QStringLiteral("关于 Vellacor"));
    made.about->setMenuRole(QAction::AboutRole);
    QObject::connect(made.about, &QAction::triggered, target, &AppDelegate::showAbout);
    application->addSeparator();
#if !defined(Q_OS_MACOS)
    // On macOS this block is left out and `made.hide` stays null, so code that uses the field has
    // to test it first.
    made.hide = Internal::item(application, QStringLiteral("隐藏 Vellacor"),
                               QKeySequence(Qt::CTRL | Qt::Key_H));
    QObject::connect(made.hide, &QAction::triggered, target, &AppDelegate::hideApplication);
#endif
    made.quit = Internal::item(application, QStringLiteral("退出 Vellacor"),
                               QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Must follow item(), which has just set NoRole; set earlier, the quit role would be
    // overwritten.
    made.quit->setMenuRole(QAction::QuitRole);
    QObject::connect(made.quit, &QAction::triggered, target, &AppDelegate::quit);

    QMenu *file = bar->addMenu(QStringLiteral("文件"));
    made.saveSkin =
        Internal::item(file, QStringLiteral("保存皮肤"), QKeySequence(Qt::CTRL | Qt::Key_S));
    made.saveProject = Internal::item(file, QStringLiteral("保存工程"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    made.openProject =
        Internal::item(file, QStringLiteral("打开工程"), QKeySequence(Qt::CTRL | Qt::Key_O));
    made.openImage = Internal::item(file, QStringLiteral("打开图片…"),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    file->addSeparator();
    made.importSkinPack = Internal::item(file, QStringLiteral("导入皮肤包…"), QKeySequence());
    made.exportSkinPack = Internal::item(file, QStringLiteral("导出皮肤包…"), QKeySequence());
    file->addSeparator();
    made.launchSerato =
        Internal::item(file, QStringLiteral("启动 Serato"), QKeySequence(Qt::CTRL | Qt::Key_R));
    // The delegate is the receiver, so Qt drops these connections when it is destroyed.
    QObject::connect(made.saveSkin, &QAction::triggered, target, &AppDelegate::saveSkin);
    QObject::connect(made.saveProject, &QAction::triggered, target, &AppDelegate::saveProject);
    QObject::connect(made.openProject, &QAction::triggered, target, &AppDelegate::openProject);
    QObject::connect(made.launchSerato, &QAction::triggered, target, &AppDelegate::launchSerato);
    QObject::connect(made.importSkinPack, &QAction::triggered, target,
                     &AppDelegate::importSkinPack);
    QObject::connect(made.exportSkinPack, &QAction::triggered, target,
                     &AppDelegate::exportSkinPack);

    QMenu *edit = bar->addMenu(QStringLiteral("编辑"));
    made.undo = Internal::item(edit, QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    made.redo = Internal::item(edit, QStringLiteral("重做"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    made.cut = Internal::item(edit, QStringLiteral("剪切"), QKeySequence(Qt::CTRL | Qt::Key_X));
    made.copy = Internal::item(edit, QStringLiteral("拷贝"), QKeySequence(Qt::CTRL | Qt::Key_C));
    made.paste = Internal::item(edit, QStringLiteral("粘贴"), QKeySequence(Qt::CTRL | Qt::Key_V));
    made.selectAll =
        Internal::item(edit, QStringLiteral("全选"), QKeySequence(Qt::CTRL | Qt::Key_A));
    // Pairs each editing action with the name editAction gets: Ctrl+Z triggers `undo`, which calls
    // editAction("undo"). A new editing item needs a row here or it does nothing.
    const QList<std::pair<QAction *, const char *>> editing = {
        {made.undo, "undo"}, {made.redo, "redo"},   {made.cut, "cut"},
        {made.copy, "copy"}, {made.paste, "paste"}, {made.selectAll, "selectAll"},
    };
    for (const auto &[action, slot] : editing) {
        // The lambda outlives the loop, so it holds its own copy of the name. `target` is passed
        // as context too, which ends the connection along with the delegate.
        const QByteArray name(slot);
        QObject::connect(action, &QAction::triggered, target,
                         [target, name] { target->editAction(name); });
    }

    // The canvas's zoom, as the zoom bar's "＋", "－" and "适应窗口" do it.
    QMenu *view = bar->addMenu(QStringLiteral("显示"));
    made.zoomIn = Internal::item(view, QStringLiteral("放大"), QKeySequence());
    // Two sequences for one item: on many keyboards plus is Shift with the equals key, so Ctrl+=
    // lets the user zoom in without Shift. setShortcuts replaces the whole list, and its first
    // entry is the one the menu shows.
    made.zoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    made.zoomOut =
        Internal::item(view, QStringLiteral("缩小"), QKeySequence(Qt::CTRL | Qt::Key_Minus));
    made.fitCanvas =
        Internal::item(view, QStringLiteral("适应窗口"), QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    made.openPreview = Internal::item(view, QStringLiteral("打开预览窗口"), QKeySequence());
    QObject::connect(made.zoomIn, &QAction::triggered, target, &AppDelegate::zoomIn);
    QObject::connect(made.zoomOut, &QAction::triggered, target, &AppDelegate::zoomOut);
    QObject::connect(made.fitCanvas, &QAction::triggered, target, &AppDelegate::fitCanvas);
    QObject::connect(made.openPreview, &QAction::triggered, target,
                     &AppDelegate::openPreviewWindow);

    // Null is the header's default, for callers that need only the bar.
    if (actions) {
        *actions = made;
    }
    return bar;
}
