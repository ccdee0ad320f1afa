/*
 * Connects the window's controls to the design and carries the design's answers back. A click, a
 * slider or a canvas callback calls m_design, which returns a StudioResult; show turns that into
 * an alert, a refresh of the requested size and a status text. The refreshes write the design's
 * values into the controls while m_syncing is raised, and the slider, field and table handlers
 * return at once under that flag, so a refresh does not come back as an edit. The controller
 * exists before its window does: until buildAndShow has run, the refreshes skip the controls.
 */
#include "ui/StudioController.h"

#include "ui/Dialogs.h"
#include "ui/DisplayText.h"
#include "ui/DoubleSlider.h"
#include "ui/MainWindow.h"
#include "ui/RegionTableView.h"
#include "ui/StatusAnnouncer.h"
#include "ui/StatusTextLabel.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/PreviewWindow.h"
#include "ui/views/SkinCardView.h"
#include "ui/views/Theme.h"
#include "ui/views/ThemeButton.h"

#include "model/NumberText.h"
#include "store/LibraryPreview.h"
#include "studio/ExportRunner.h"
#include "studio/Pickers.h"
#include "studio/SkinPackRunner.h"
#include "studio/SlotWorkflow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

namespace {

// Raises a flag for the guard's lifetime and gives it back its previous value afterwards.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool &flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~ScopedFlag() { m_flag = m_previous; }
    ScopedFlag(const ScopedFlag &) = delete;
    ScopedFlag &operator=(const ScopedFlag &) = delete;

private:
    bool &m_flag;
    // Restoring the old value instead of false keeps nested guards right: an inner guard that
    // found the flag raised leaves it raised for the outer one.
    bool m_previous;
};

const QString libraryKey = QStringLiteral("library");

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // Labels paint with WindowText and input fields with Text, so setting both roles lets one
    // helper serve either kind of widget.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

QString twoDecimals(double value)
{
    return NumberText::fixed(value, 2);
}

} // namespace

StudioController::StudioController(Dialogs &dialogs, LaunchEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
    , m_serato(std::move(environment))
{
    // The prompts are set up before any window exists, so the name callback has to test m_window
    // each time it is called.
    m_prompts.alert = [this](const Alert &alert) { this->alert(alert.title, alert.message); };
    m_prompts.ask = [this](const Question &question) {
        return m_dialogs.ask(question.title, question.text, question.buttons,
                             question.defaultButton);
    };
    m_prompts.skinNameChanged = [this] {
        if (m_window) {
            m_window->controls().skinNameField->setText(m_design.skinName());
        }
    };
    // Both runners are made here and not with the window, because isExporting asks them without a
    // null check.
    m_runner = new ExportRunner(this);
    connect(m_runner, &ExportRunner::exportRunningChanged, this,
            &StudioController::exportRunningUpdate);
    connect(m_runner, &ExportRunner::finished, this, &StudioController::exportFinished);
    connect(m_runner, &ExportRunner::progressChanged, this,
            &StudioController::exportProgressUpdate);
    m_packRunner = new SkinPackRunner(this);
    connect(m_packRunner, &SkinPackRunner::runningChanged, this,
            &StudioController::skinPackRunningUpdate);
    connect(m_packRunner, &SkinPackRunner::finished, this, &StudioController::skinPackFinished);
}

StudioController::~StudioController()
{
    // The canvas must not call back into a half-destroyed controller.
    if (m_window) {
        m_window->controls().canvas->setDelegate(nullptr);
        // The close handler captures this too, and the window is destroyed only after this
        // destructor body has run.
        m_window->setCloseHandler({});
    }
}

const MainWindowControls &StudioController::controls() const
{
    // Valid only after buildAndShow. The assertion is gone in release builds, so a caller has to
    // be sure of the window itself.
    Q_ASSERT(m_window);
    return m_window->controls();
}

bool StudioController::isExporting() const
{
    // A pack being written or unpacked counts too: neither runs beside a skin export.
    return m_runner->isExporting() || m_packRunner->isRunning();
}

QString StudioController::statusText() const
{
    return m_window ? m_window->controls().statusLabel->text() : QString();
}

void StudioController::setStatus(const QString &text)
{
    if (!m_window) {
        return;
    }
    m_window->controls().statusLabel->setText(text);
    if (m_announcer) {
        m_announcer->announce(text);
    }
    // The status line ends the settings panel: where the panel has to scroll, it is brought into
    // view once the panel has laid out the new text.
    QTimer::singleShot(0, this, [this] {
        if (!m_window) {
            return;
        }
        if (auto *scroll = qobject_cast<QScrollArea *>(m_window->controls().regionPane)) {
            // The label, the panel's document and the scroll area each lay out in turn.
            for (int pass = 0; pass < 3; ++pass) {
                // A null receiver delivers the pending layout requests of every widget. Handling
                // one can post the next for the widget around it, so a single pass could scroll by
                // an old height.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
            scroll->ensureWidgetVisible(m_window->controls().statusLabel, 0, 8);
        }
    });
}

// ---- Window ----

void StudioController::buildAndShow()
{
    // A second call changes nothing, so the controls are never connected twice.
    if (m_window) {
        return;
    }
    m_window = std::make_unique<MainWindow>();
    m_announcer = std::make_unique<StatusAnnouncer>(m_window->controls().statusLabel);
    // The dialogs get their window before the later steps, so that an alert raised during them
    // already has it.
    m_dialogs.setWindow(m_window.get());
    const MainWindowControls &c = m_window->controls();
    // The canvas gets its regions before its selected index, so that the index refers to a list it
    // already holds.
    c.canvas->setDelegate(this);
    c.canvas->setRegions(m_design.regions().list());
    c.canvas->setSelectedIndex(m_design.regions().selectedIndex());
    c.skinNameField->setText(m_design.skinName());
    connectControls();
    installDropTargets();
    rebuildSkinCards();

    refreshSeratoList();
    refreshEngineState();
    refreshExportDirLabel();
    loadInitialSlot();

    // The window is shown only after the controls are connected and filled, so it does not appear
    // half set up.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    c.canvas->setFocus();
}

void StudioController::connectControls()
{
    const MainWindowControls &c = m_window->controls();
    m_window->setCloseHandler([this] { return windowShouldClose(); });

    const auto onClick = [this](QAbstractButton *button, void (StudioController::*action)()) {
        // The lambda swallows the checked argument of clicked, so that actions without parameters
        // can be connected.
        connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
    };
    // Top bar
    onClick(c.saveProjectBtn, &StudioController::saveProject);
    onClick(c.openProjectBtn, &StudioController::openProject);
    onClick(c.rescanBtn, &StudioController::refreshSeratoList);
    onClick(c.engineBtn, &StudioController::chooseEngine);
    onClick(c.exportBtn, &StudioController::exportSkin);
    onClick(c.launchBtn, &StudioController::launchSerato);
    onClick(c.restoreBtn, &StudioController::restoreSerato);
    // Unlike a user-only signal, currentIndexChanged also fires when code changes the list or its
    // current entry, so select follows those changes too.
    connect(c.seratoPopup, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_serato.select(index); });
    // Skin library
    onClick(c.addSkinBtn, &StudioController::addCustomSkin);
    onClick(c.deleteSkinBtn, &StudioController::deleteCurrentCustomSkin);
    onClick(c.saveSkinBtn, &StudioController::saveSkin);
    onClick(c.applySkinBtn, &StudioController::applySkinAndRestart);
    onClick(c.cancelCustomBtn, &StudioController::cancelCustomSkin);
    // textEdited reports typing only. The setText calls that put the design's name into the field
    // therefore do not reach skinNameEdited.
    connect(c.skinNameField, &QLineEdit::textEdited, this, &StudioController::skinNameEdited);
    // Zoom
    onClick(c.zoomOutBtn, &StudioController::zoomOut);
    onClick(c.zoomInBtn, &StudioController::zoomIn);
    onClick(c.fitBtn, &StudioController::fitCanvas);
    // Settings panel
    connect(c.bgOpacitySlider, &DoubleSlider::valueChanged, this,
            &StudioController::bgOpacityChanged);
    // The pick buttons, clear buttons and sliders are parallel lists: the loop runs over the first
    // and indexes the others with the same i, so they must be at least as long. Handlers receive
    // the control's tag, not i, and the tag is read at the moment of the click.
    for (int i = 0; i < c.slotPickButtons.size(); ++i) {
        ThemeButton *pick = c.slotPickButtons.at(i);
        connect(pick, &QAbstractButton::clicked, this,
                [this, pick] { pickSlotImage(pick->property("tag").toInt()); });
        ThemeButton *clear = c.slotClearButtons.at(i);
        connect(clear, &QAbstractButton::clicked, this,
                [this, clear] { clearSlotImage(clear->property("tag").toInt()); });
        DoubleSlider *slider = c.slotOpacitySliders.at(i);
        connect(slider, &DoubleSlider::valueChanged, this,
                [this, slider](double value) { slotOpacityChanged(slider->tag(), value); });
    }
    for (DoubleSlider *slider : c.photoSliders) {
        connect(slider, &DoubleSlider::valueChanged, this,
                [this, slider](double value) { photoSliderChanged(slider->tag(), value); });
    }
    // Fields and sliders are told apart by tag as well; a slider passes its value along, while
    // photoFieldChanged finds the field again and reads its text.
    for (QLineEdit *field : c.photoFields) {
        // Return and the end of editing (the field losing focus) both apply the typed value.
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { photoFieldChanged(field->property("tag").toInt()); });
    }
    onClick(c.resetPhotoBtn, &StudioController::resetPhotoTransform);
    onClick(c.addRegionBtn, &StudioController::addRegion);
    onClick(c.deleteRegionBtn, &StudioController::deleteRegion);
    connect(c.tableView, &RegionTableView::selectionChangedByUser, this,
            &StudioController::tableViewSelectionDidChange);
    connect(c.tableView, &RegionTableView::lockClicked, this,
            &StudioController::regionLockButtonClicked);
    onClick(c.regionImagePickBtn, &StudioController::chooseRegionImage);
    onClick(c.regionImageClearBtn, &StudioController::clearRegionImage);
    onClick(c.chooseExportDirBtn, &StudioController::chooseExportDir);
    onClick(c.panelExportBtn, &StudioController::exportSkin);
    connectInspector();
    connectHistory();
}

// Applies one result of the design in a fixed order: the edit is noted, the alert shown, the
// controls refreshed, and the status set last. A result that carries nothing passes through
// without effect, so handlers can hand over every answer unchecked.
void StudioController::show(const StudioResult &result)
{
    if (result.refresh != Refresh::None) {
        designEdited();
    }
    if (result.alert) {
        alert(result.alert->title, result.alert->message);
    }
    switch (result.refresh) {
    case Refresh::None:
        break;
    case Refresh::Full:
        syncUI();
        break;
    case Refresh::LibraryTransform:
        libraryTransformRefresh();
        break;
    case Refresh::RegionDrag:
        regionDragRefresh();
        break;
    }
    if (result.skinNameChanged && m_window) {
        m_window->controls().skinNameField->setText(m_design.skinName());
    }
    if (result.exportRootChanged) {
        refreshExportDirLabel();
    }
    // The status comes last because syncUI ends with refreshStatusBar; set earlier, the result's
    // own message could be replaced by that refresh.
    if (result.status) {
        setStatus(*result.status);
    }
}

void StudioController::alert(const QString &title, const QString &message)
{
    m_dialogs.alert(title, message);
}

// ---- Editing ----

void StudioController::addRegion()
{
    show(m_design.addRegion());
}

void StudioController::deleteRegion()
{
    show(m_design.deleteRegion());
}

void StudioController::regionLockButtonClicked(int row)
{
    show(m_design.regionLockButtonClicked(row));
}

void StudioController::chooseRegionImage()
{
    // Tested before the dialog opens, so the user is not asked for a picture that the selected
    // region could not take. A cancelled dialog returns no path and changes nothing.
    if (!m_design.regions().canEditSelectedRegion()) {
        return;
    }
    const OpenPanel panel = Pickers::regionImage();
    if (const std::optional<QString> path = m_dialogs.openFile(panel)) {
        show(m_design.chooseRegionImage(*path));
    }
}

void StudioController::clearRegionImage()
{
    show(m_design.clearRegionImage());
}

void StudioController::bgOpacityChanged(double value)
{
    // syncUI sets this slider too, and its valueChanged would otherwise arrive here as a new edit.
    if (m_syncing) {
        return;
    }
    show(m_design.bgOpacityChanged(value));
}

void StudioController::pickSlotImage(int tag)
{
    // The tag is resolved before the file dialog, so an unknown one ends here without asking the
    // user for anything.
    const std::optional<QString> key = DesignBackdrop::slotKeyForTag(tag);
    if (!key) {
        return;
    }
    const OpenPanel panel = Pickers::slotImage();
    if (const std::optional<QString> path = m_dialogs.openFile(panel)) {
        show(m_design.pickSlotImage(*key, *path));
    }
}

void StudioController::clearSlotImage(int tag)
{
    if (const std::optional<QString> key = DesignBackdrop::slotKeyForTag(tag)) {
        show(m_design.clearSlotImage(*key));
    }
}

void StudioController::slotOpacityChanged(int tag, double value)
{
    if (m_syncing) {
        return;
    }
    if (const std::optional<QString> key = DesignBackdrop::slotKeyForTag(tag)) {
        show(m_design.slotOpacityChanged(*key, value));
    }
}

void StudioController::photoSliderChanged(int tag, double value)
{
    if (m_syncing) {
        return;
    }
    show(m_design.photoSliderChanged(tag, value));
}

void StudioController::photoFieldChanged(int tag)
{
    // Without the flag test, a field that ends its editing during a refresh would be applied while
    // the controls are only partly updated.
    if (m_syncing || !m_window) {
        return;
    }
    for (QLineEdit *field : m_window->controls().photoFields) {
        if (field->property("tag").toInt() == tag) {
            show(m_design.photoFieldChanged(tag, field->text()));
            return;
        }
    }
}

void StudioController::applyTypedFields()
{
    if (!m_window) {
        return;
    }
    for (QLineEdit *field : m_window->controls().photoFields) {
        // QLineEdit raises the modified flag on typing and clears it on setText. A field last
        // filled by syncPhotoTransformUI is therefore skipped here, and its value, rounded to two
        // decimals, is not sent back to the design.
        if (field->isModified()) {
            // Lowered before the value is applied, so the same typing is not taken again by a
            // later call.
            field->setModified(false);
            photoFieldChanged(field->property("tag").toInt());
        }
    }
}

void StudioController::resetPhotoTransform()
{
    show(m_design.resetPhotoTransform());
}

void StudioController::zoomIn()
{
    if (m_window) {
        CanvasView *canvas = m_window->controls().canvas;
        // zoomOut divides by the same factor, so a step in and a step out cancel each other: 1
        // becomes 1.25 and then 1 again, as long as setZoom accepts both values.
        canvas->setZoom(canvas->zoom() * 1.25);
    }
}

void StudioController::zoomOut()
{
    if (m_window) {
        CanvasView *canvas = m_window->controls().canvas;
        canvas->setZoom(canvas->zoom() / 1.25);
    }
}

void StudioController::fitCanvas()
{
    if (!m_window) {
        return;
    }
    // fitToWindow resets zoom and pan, redraws and reports the zoom change.
    CanvasView *canvas = m_window->controls().canvas;
    // Has to be read before fitToWindow, which resets both values; afterwards the answer would
    // always be false. The status depends on whether there was anything to reset.
    const bool changed = canvas->zoom() != 1 || canvas->panOffset() != QPointF();
    canvas->fitToWindow();
    if (const std::optional<QString> status = StudioDesign::fitCanvasStatus(changed)) {
        setStatus(*status);
    }
}

void StudioController::openImage()
{
    const OpenPanel panel = Pickers::photo();
    if (const std::optional<QString> path = m_dialogs.openFile(panel)) {
        loadPhoto(*path);
    }
}

void StudioController::tableViewSelectionDidChange()
{
    if (m_syncing || !m_window) {
        return;
    }
    const int row = m_window->controls().tableView->selectedRow();
    // With no row selected selectedRow gives −1, which is not passed on, so the design keeps its
    // selection.
    if (row >= 0) {
        show(m_design.tableViewSelectionDidChange(row));
    }
}

void StudioController::skinNameEdited(const QString &text)
{
    // Goes around show and leaves the name field alone: the text is already there, and setting it
    // again would move the cursor to the end while the user types.
    m_design.setSkinName(text);
    designEdited();
    refreshPreview();
    refreshStatusBar();
}

void StudioController::canvasDidSelect(CanvasView *, int index)
{
    show(m_design.canvasDidSelect(index));
}

void StudioController::canvasDidChangeRegion(CanvasView *canvas, int index)
{
    // The canvas holds the moved region first, so its whole list is handed to the design. This is
    // the one direction in which regions flow from canvas to design; syncUI sends them the other
    // way.
    show(m_design.canvasDidChangeRegion(index, canvas->regions()));
}

void StudioController::canvasDidChangeZoom(CanvasView *)
{
    updateZoomLabel();
}

// ---- Operations of the application delegate ----

void StudioController::loadPhoto(const QString &path)
{
    const StudioResult result = m_design.loadPhoto(path);
    show(result);
    if (!result.alert) {
        // Refreshed here as well, so the label does not depend on which kind of refresh the result
        // asked for. A result with an alert skips this step.
        refreshPhotoLabel();
    }
}

void StudioController::setPhotoTransform(const PhotoTransform &transform)
{
    // No result comes back and show is not used, so this method itself calls neither syncUI nor
    // refreshPreview.
    m_design.setPhotoTransform(transform);
    designEdited();
}

void StudioController::applyRegionTransforms(const QList<RegionTransformArg> &list)
{
    show(m_design.applyRegionTransforms(list));
}

void StudioController::applyRegionImages(const QList<RegionImageArg> &list)
{
    show(m_design.applyRegionImages(list));
}

void StudioController::preparePreviewDemo(int regionCount,
                                          const QList<RegionImageArg> &regionImages)
{
    // The demo's regions go into the design first, because openPreviewWindow fills the window from
    // the design.
    show(m_design.preparePreviewDemo(regionCount, regionImages));
    openPreviewWindow();
}

void StudioController::openPreviewWindow()
{
    // The window is made at the first request and reused afterwards, so its signal is connected
    // only once.
    if (!m_preview) {
        m_preview = std::make_unique<PreviewWindow>();
        // The connection ends with the controller, so the window never calls a dead one.
        connect(m_preview.get(), &PreviewWindow::pickBackground, this,
                &StudioController::openImage);
    }
    // Filled before it is shown, so that a reopened window does not come up with an older design.
    refreshPreview();
    m_preview->showPreview();
}

void StudioController::refreshPreview()
{
    // Every refresh may call this freely: until the preview has been opened there is nothing to
    // update.
    if (!m_preview) {
        return;
    }
    m_preview->update(m_design.cleanedSkinName(), m_design.backdrop().photoImage(),
                      m_design.backdrop().photoRevision(), m_design.backdrop().photoTransform(),
                      m_design.backdrop().backgroundOpacity(), m_design.regions().list());
}

// ---- Refreshes ----

void StudioController::syncUI()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    {
        // The controls take the design's values without reporting them back as edits.
        const ScopedFlag syncing(m_syncing);

        // 2. The selection.
        const int selected = m_design.clampSelection();
        const SkinRegion *region = m_design.regions().selectedRegion();
        const bool editable = m_design.regions().canEditSelectedRegion();

        // 3. The region picture line.
        if (region && region->hasOwnImage()) {
            c.regionImageStatus->setText(QFileInfo(*region->imagePath).fileName());
            c.regionImageStatus->setToolTip(*region->imagePath);
            setTextColor(c.regionImageStatus,
                         editable ? QColor::fromRgbF(0.9f, 0.9f, 0.9f) : Theme::textFaint);
        } else {
            c.regionImageStatus->setText(QStringLiteral("跟随全局照片"));
            c.regionImageStatus->setToolTip(QString());
            setTextColor(c.regionImageStatus, editable ? Theme::textDim : Theme::textFaint);
        }
        c.regionImagePickBtn->setEnabled(editable);
        // Tests the stored path and not hasOwnImage, so a path that is set can be cleared even
        // where the line above shows the global photo's text.
        c.regionImageClearBtn->setEnabled(editable && region && region->imagePath.has_value());

        // 4. The background opacity.
        c.bgOpacitySlider->setValue(m_design.backdrop().backgroundOpacity());
        c.bgOpacityValue->setText(twoDecimals(m_design.backdrop().backgroundOpacity()));

        // 5. The partitions.
        const QMap<QString, QString> &paths = m_design.backdrop().slotImagePaths();
        // Stops at the shorter of the keys and the labels. The clear buttons, sliders and value
        // labels are indexed with the same i and need as many entries.
        for (int i = 0; i < DesignBackdrop::slotKeys.size() && i < c.slotStatusLabels.size(); ++i) {
            const QString &key = DesignBackdrop::slotKeys.at(i);
            const QString path = paths.value(key);
            ElidedLabel *status = c.slotStatusLabels.at(i);
            if (!path.isEmpty()) {
                status->setText(QFileInfo(path).fileName());
                status->setToolTip(path);
                setTextColor(status, Theme::text);
            } else {
                status->setText(QStringLiteral("未设置（用整张底图）"));
                status->setToolTip(QString());
                setTextColor(status, Theme::textFaint);
            }
            // contains and an empty path are different cases: a key stored with an empty path
            // reads as not set, yet its entry can still be cleared.
            c.slotClearButtons.at(i)->setEnabled(paths.contains(key));
            // A partition without a stored opacity counts as fully opaque and shows 1.00.
            const double opacity = m_design.backdrop().slotOpacities().value(key, 1.0);
            c.slotOpacitySliders.at(i)->setValue(opacity);
            c.slotOpacityValues.at(i)->setText(twoDecimals(opacity));
        }

        // 6. The region table.
        c.tableView->reload(m_design.regions().list());
        if (region) {
            // The row is selected only if the reload has not left it selected already; with no
            // region the pick is cleared, since the old row could belong to another region.
            if (c.tableView->selectedRow() != selected) {
                c.tableView->selectOnly(selected);
            }
        } else {
            c.tableView->deselectAll();
        }

        // 7. The canvas.
        CanvasView *canvas = c.canvas;
        canvas->setRegions(m_design.regions().list());
        canvas->setSelectedIndex(selected);
        canvas->setPhoto(m_design.backdrop().photoImage());
        const std::optional<QString> libraryPath =
            paths.contains(libraryKey) ? std::optional<QString>(paths.value(libraryKey))
                                       : std::nullopt;
        // The preview image is made again only when the path differs, as this runs on every full
        // refresh. Comparing optionals also covers the change from a path to none, where the null
        // image removes the old picture.
        if (libraryPath != canvas->libraryPreviewPath()) {
            canvas->setLibraryPreviewPath(libraryPath);
            canvas->setLibraryImage(libraryPath ? LibraryPreview::libraryPreviewImage(*libraryPath)
                                                : QImage());
        }
        canvas->setTransform(m_design.backdrop().photoTransform());
        canvas->setLibraryScale(m_design.backdrop().libraryTransform().scale);
        canvas->setLibraryOffsetX(m_design.backdrop().libraryTransform().offsetX);
        canvas->setLibraryOffsetY(m_design.backdrop().libraryTransform().offsetY);
        canvas->setLibraryTop(m_design.backdrop().slotLibrary());
        canvas->update();

        // 8. The transform controls and the labels.
        syncPhotoTransformUI();
        syncInspector();
        updateZoomLabel();
        refreshPhotoLabel();
    }

    // 9.
    refreshPreview();
    refreshStatusBar();
}

void StudioController::libraryTransformRefresh()
{
    if (!m_window) {
        return;
    }
    // The light refresh for a change of the library's scale or offsets: three numbers go to the
    // canvas, while the table, the images and the inspector stay untouched. That keeps a slider
    // drag from rebuilding every row at each step.
    CanvasView *canvas = m_window->controls().canvas;
    canvas->setLibraryScale(m_design.backdrop().libraryTransform().scale);
    canvas->setLibraryOffsetX(m_design.backdrop().libraryTransform().offsetX);
    canvas->setLibraryOffsetY(m_design.backdrop().libraryTransform().offsetY);
    {
        const ScopedFlag syncing(m_syncing);
        syncPhotoTransformUI();
    }
    refreshPreview();
}

void StudioController::regionDragRefresh()
{
    if (!m_window) {
        return;
    }
    // The canvas is not written here, because the dragged regions came from it in
    // canvasDidChangeRegion. The table rows are not rebuilt either; only a differing selection is
    // moved.
    RegionTableView *table = m_window->controls().tableView;
    {
        const ScopedFlag syncing(m_syncing);
        if (table->selectedRow() != m_design.regions().selectedIndex()) {
            table->selectOnly(m_design.regions().selectedIndex());
        }
        syncInspector();
    }
    refreshPreview();
}

// Callers raise m_syncing first, as this method does not do it itself. Without the flag, setValue
// could lead back through photoSliderChanged and on to another refresh.
void StudioController::syncPhotoTransformUI()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    const PhotoTransform &library = m_design.backdrop().libraryTransform();
    // The order has to match that of the sliders and the fields: index 0 is the scale, 1 the
    // horizontal and 2 the vertical offset. The loop ends early if either list is shorter.
    const double values[] = {library.scale, library.offsetX, library.offsetY};
    for (int i = 0; i < 3 && i < c.photoSliders.size() && i < c.photoFields.size(); ++i) {
        c.photoSliders.at(i)->setValue(values[i]);
        c.photoFields.at(i)->setText(twoDecimals(values[i]));
    }
}

void StudioController::updateZoomLabel()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    // Computed once, so the two labels cannot show different percentages.
    const int percent = DisplayText::zoomPercent(c.canvas->zoom());
    c.zoomLabel->setText(DisplayText::zoomText(percent));
    c.statusZoomLabel->setText(DisplayText::previewZoomText(percent));
    // The photo label contains the zoom as well, so it goes out of date with every zoom change.
    refreshPhotoLabel();
}

void StudioController::refreshPhotoLabel()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    DisplayText::PhotoLabelInput input;
    input.photoPath = m_design.backdrop().photoPath();
    input.photoPixels = m_design.backdrop().photoImage().size();
    // The file size is looked up only when a photo path is set; for a file that no longer exists
    // QFileInfo reports 0.
    if (input.photoPath) {
        input.photoFileBytes = QFileInfo(*input.photoPath).size();
    }
    // Taken from the canvas, not the design, which is why syncUI has to set the library image
    // before it refreshes this label.
    input.libraryPixels = c.canvas->libraryImage().size();
    input.zoomPercent = DisplayText::zoomPercent(c.canvas->zoom());
    c.photoLabel->setText(DisplayText::photoLabel(input));
}

void StudioController::refreshExportDirLabel()
{
    // The folder is read again even without a window, so m_design.exportRoot() is current for
    // other users of the design too.
    m_design.reloadExportRoot();
    if (m_window) {
        m_window->controls().exportDirLabel->setText(m_design.exportRoot());
        m_window->controls().exportDirLabel->setToolTip(m_design.exportRoot());
    }
}
