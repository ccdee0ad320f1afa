#include "ui/AppDelegate.h"

#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/StudioController.h"
#include "ui/views/Theme.h"

#include "studio/SkinPackFlow.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFont>
#include <QFontDatabase>
#include <QMenuBar>
#include <QMetaObject>
#include <QStyleFactory>
#include <QWidget>

#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif

AppDelegate::AppDelegate(Dialogs &dialogs, LaunchEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_environment(std::move(environment))
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        // Quitting by any road saves the slot being edited; saveBeforeQuit saves once per quit.
        connect(application, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_controller) {
                m_controller->saveBeforeQuit();
            }
        });
#ifndef QT_NO_SESSIONMANAGER
        if (auto *gui = qobject_cast<QGuiApplication *>(application)) {
            connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
                if (m_controller) {
                    m_controller->saveBeforeQuit();
                }
            });
        }
#endif
    }
}

AppDelegate::~AppDelegate()
{
    if (QCoreApplication *application = QCoreApplication::instance()) {
        application->removeEventFilter(this);
    }
}

void AppDelegate::applyApplicationLook(QApplication &application)
{
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    // Theme::font picks a CJK-capable family where the system font has no Chinese glyphs.
    QApplication::setFont(Theme::font(13));
    // The theme's dark palette, also for the dialogs and panels the program shows.
    QWidget probe;
    Theme::applyDarkAppearance(&probe);
    application.setPalette(probe.palette());
}

void AppDelegate::installMainMenu()
{
    if (m_menuBar) {
        return;
    }
    m_menuBar.reset(buildMainMenu(*this, &m_actions));
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_controller) {
        return;
    }
    // What an import ended on the spot left behind goes first.
    SkinPackFlow::removeLeftovers();
    // 1–2. The controller and its window (building it loads the initial slot).
    m_controller = std::make_unique<StudioController>(m_dialogs, m_environment);
    connect(m_controller.get(), &StudioController::quitRequested, this,
            &AppDelegate::quitRequested);
    connect(m_controller.get(), &StudioController::exportRunningChanged, this,
            &AppDelegate::exportRunningChanged);
    m_controller->buildAndShow();
    m_controller->attachHistoryActions(m_actions.undo, m_actions.redo);
    if (m_actions.openImage) {
        connect(m_actions.openImage, &QAction::triggered, m_controller.get(),
                &StudioController::openImage);
    }
#if !defined(Q_OS_MACOS)
    if (m_menuBar && m_controller->window()) {
        m_controller->window()->installMenuBar(m_menuBar.release());
    }
#endif
    if (QWidget *window = m_controller->window()) {
        window->raise();
        window->activateWindow();
    }

    // The unsaved edits of a run that did not end normally come back before anything else
    // changes the slots.
    m_controller->recoverUnsavedEdits(m_parameters.launchSlotID.has_value());

    // 3. The launch slot (anything but a slot id is ignored).
    if (m_parameters.launchSlotID) {
        m_controller->applyLaunchSlot(*m_parameters.launchSlotID);
    }

    // 4. The photo.
    const std::optional<QString> &photo = m_parameters.initialPhotoPath;
    const bool startupPhoto = photo && QFileInfo(*photo).isFile();
    if (startupPhoto) {
        m_controller->setPhotoTransform(m_parameters.initialTransform.value_or(PhotoTransform()));
        m_controller->loadPhoto(*photo);
    }

    // 5. The preview demo, or region pictures for the regions the slot has.
    if (m_parameters.previewDemo) {
        m_controller->preparePreviewDemo(m_parameters.previewDemoRegions,
                                         m_parameters.regionImages);
    } else if (!m_parameters.regionImages.isEmpty()) {
        m_controller->applyRegionImages(m_parameters.regionImages);
    }

    // 6. The region transforms.
    m_controller->applyRegionTransforms(m_parameters.regionTransforms);

    // 7. The files handed over before the window was up.
    for (const HandedOverFiles::File &file : m_handedOver.takeForStartup(startupPhoto)) {
        openHandedOver(file);
    }
}

void AppDelegate::openFiles(const QStringList &paths)
{
    const std::optional<HandedOverFiles::File> file = HandedOverFiles::firstFile(paths);
    if (!file) {
        return;
    }
    if (m_controller) {
        openHandedOver(*file);
    } else {
        m_handedOver.hold(*file);
    }
}

void AppDelegate::openFilesFromAnotherInstance(const QStringList &paths)
{
    if (QWidget *window = m_controller ? m_controller->window() : nullptr) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    }
    openFiles(paths);
}

void AppDelegate::openHandedOver(const HandedOverFiles::File &file)
{
    switch (file.kind) {
    case HandedOverFiles::Kind::Project:
        m_controller->openProjectFile(file.path);
        break;
    case HandedOverFiles::Kind::Picture:
        m_controller->loadPhoto(file.path);
        break;
    case HandedOverFiles::Kind::Pack:
        m_controller->importSkinPackFile(file.path);
        break;
    }
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const auto *open = static_cast<QFileOpenEvent *>(event);
        const QString path = open->file().isEmpty() ? open->url().toLocalFile() : open->file();
        openFiles({path});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::exportRunningChanged(bool running)
{
    // Serato never starts on a skin being rewritten, and a second export never starts.
    for (QAction *action : {m_actions.saveSkin, m_actions.launchSerato, m_actions.importSkinPack,
                            m_actions.exportSkinPack}) {
        if (action) {
            action->setEnabled(!running);
        }
    }
}

void AppDelegate::saveSkin()
{
    if (m_controller) {
        m_controller->saveSkin();
    }
}

void AppDelegate::saveProject()
{
    if (m_controller) {
        m_controller->saveProject();
    }
}

void AppDelegate::openProject()
{
    if (m_controller) {
        m_controller->openProject();
    }
}

void AppDelegate::importSkinPack()
{
    if (m_controller) {
        m_controller->importSkinPack();
    }
}

void AppDelegate::exportSkinPack()
{
    if (m_controller) {
        m_controller->exportSkinPack();
    }
}

void AppDelegate::launchSerato()
{
    if (m_controller) {
        m_controller->launchSerato();
    }
}

void AppDelegate::zoomIn()
{
    if (m_controller) {
        m_controller->zoomIn();
    }
}

void AppDelegate::zoomOut()
{
    if (m_controller) {
        m_controller->zoomOut();
    }
}

void AppDelegate::fitCanvas()
{
    if (m_controller) {
        m_controller->fitCanvas();
    }
}

void AppDelegate::openPreviewWindow()
{
    if (m_controller) {
        m_controller->openPreviewWindow();
    }
}

void AppDelegate::showAbout()
{
    const QString version = QCoreApplication::applicationVersion();
    m_dialogs.about(QStringLiteral("关于 Vellacor"),
                    QStringLiteral("Vellacor") +
                        (version.isEmpty() ? QString() : QStringLiteral(" ") + version) +
                        QStringLiteral("\nSerato DJ Pro 皮肤设计工具"));
}

void AppDelegate::hideApplication()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isWindow()) {
            window->showMinimized();
        }
    }
}

void AppDelegate::quit()
{
    QWidget *window = m_controller ? m_controller->window() : nullptr;
    if (window && window->isVisible()) {
        // The window's close saves the slot and asks for the end of the program.
        window->close();
        return;
    }
    if (m_controller) {
        m_controller->saveBeforeQuit();
    }
    emit quitRequested();
}

void AppDelegate::editAction(const QByteArray &slot)
{
    // Undo and redo act on the design unless a text field has focus.
    if (m_controller && m_controller->historyEditAction(slot)) {
        return;
    }
    // With the canvas focused, cut, copy and paste act on its selected region.
    if (m_controller && m_controller->canvasEditAction(slot)) {
        return;
    }
    if (QWidget *focus = QApplication::focusWidget()) {
        const QByteArray signature = slot + "()";
        if (focus->metaObject()->indexOfMethod(signature.constData()) >= 0) {
            QMetaObject::invokeMethod(focus, slot.constData());
        }
    }
}
