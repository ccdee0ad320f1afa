// The studio controller's side of the settings panel's inspector: the selected region's fields,
// the font colour row, the whole-window photo's transform controls and the top bar's
// "打开图片…".
#include "ui/StudioController.h"

#include "ui/ColorSwatchButton.h"
#include "ui/Dialogs.h"
#include "ui/DoubleSlider.h"
#include "ui/InspectorPanel.h"
#include "ui/MainWindow.h"
#include "ui/views/CanvasView.h"
#include "ui/views/ThemeButton.h"

#include "model/NumberText.h"
#include "model/SkinFontColor.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

// The handlers below pass a control's tag straight to the design, so both sets of constants must
// agree. A differing value stops the build instead of letting a control change the wrong part of
// the transform.
static_assert(MainWindow::tagPhotoScale == StudioDesign::tagPhotoScale &&
                  MainWindow::tagPhotoOffsetX == StudioDesign::tagPhotoOffsetX &&
                  MainWindow::tagPhotoOffsetY == StudioDesign::tagPhotoOffsetY,
              "the photo transform controls carry the design's tags");

namespace {

// Returns the first field whose dynamic "tag" property equals the tag, or null. A field without
// that property reads as 0, so a tag of 0 would match it too.
QLineEdit *fieldWithTag(const QList<QLineEdit *> &fields, int tag)
{
    for (QLineEdit *field : fields) {
        if (field->property("tag").toInt() == tag) {
            return field;
        }
    }
    return nullptr;
}

} // namespace

// Needs m_window set, and is meant to run once: a second call would connect every handler again,
// and each edit would then be applied twice.
void StudioController::connectInspector()
{
    const MainWindowControls &c = m_window->controls();
    connect(c.openImageBtn, &QAbstractButton::clicked, this, &StudioController::openImage);

    InspectorPanel *inspector = c.inspector;
    connect(inspector, &InspectorPanel::nameEdited, this, &StudioController::renameRegion);
    connect(inspector, &InspectorPanel::geometryEdited, this,
            [this](RegionInspector::Geometry field) { regionGeometryEdited(field); });
    connect(inspector, &InspectorPanel::opacityMoved, this,
            &StudioController::regionOpacityChanged);
    connect(inspector, &InspectorPanel::opacityTyped, this,
            &StudioController::regionOpacityFieldChanged);
    connect(inspector, &InspectorPanel::circleToggled, this, &StudioController::setRegionCircle);
    connect(inspector, &InspectorPanel::lockToggled, this,
            &StudioController::setSelectedRegionLocked);
    connect(inspector, &InspectorPanel::forwardClicked, this, &StudioController::moveRegionForward);
    connect(inspector, &InspectorPanel::backwardClicked, this,
            &StudioController::moveRegionBackward);
    connect(inspector, &InspectorPanel::pictureMoved, this,
            &StudioController::regionPictureSliderChanged);
    connect(inspector, &InspectorPanel::pictureTyped, this,
            [this](int tag) { regionPictureFieldChanged(tag); });
    connect(inspector, &InspectorPanel::pictureResetClicked, this,
            &StudioController::resetRegionPictureTransform);
    // Ends the continuous edit that a slider's moves belong to, so the next drag starts a step of
    // its own. The inspector's sliders and the window photo's share it.
    const auto finish = [this] { show(m_design.finishContinuousEdit()); };
    connect(inspector, &InspectorPanel::sliderReleased, this, finish);
    connect(inspector, &InspectorPanel::editCancelled, this, [this] {
        // The region's own values again, then back to the canvas, as by a key.
        syncInspector();
        m_window->controls().canvas->setFocus(Qt::ShortcutFocusReason);
    });

    connect(c.fontColorBtn, &QAbstractButton::clicked, this, &StudioController::chooseFontColor);

    for (DoubleSlider *slider : c.windowPhotoSliders) {
        connect(slider, &DoubleSlider::valueChanged, this,
                [this, slider](double value) { windowPhotoSliderChanged(slider->tag(), value); });
        connect(slider->slider(), &QSlider::sliderReleased, this, finish);
    }
    for (QLineEdit *field : c.windowPhotoFields) {
        // editingFinished carries no argument, so the lambda keeps the field and reads its tag
        // when the signal arrives.
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { windowPhotoFieldChanged(field->property("tag").toInt()); });
    }
    connect(c.resetWindowPhotoBtn, &QAbstractButton::clicked, this,
            &StudioController::resetWindowPhotoTransform);
}

// For edits that are typed or toggled, where the control already shows what the user entered. With
// Refresh::None the control could keep a text the design did not take, so the design's values are
// written back over it.
void StudioController::showInspectorEdit(const StudioResult &result)
{
    show(result);
    if (result.refresh == Refresh::None) {
        syncInspector();
    }
}

// The handlers with a value to read return early while m_syncing is set: a signal raised while the
// controls are being filled is not an edit by the user.
void StudioController::renameRegion()
{
    if (m_syncing || !m_window) {
        return;
    }
    showInspectorEdit(m_design.renameRegion(m_window->controls().inspector->nameField()->text()));
}

void StudioController::regionGeometryEdited(RegionInspector::Geometry field)
{
    if (m_syncing || !m_window) {
        return;
    }
    const QString text = m_window->controls().inspector->geometryField(field)->text();
    // Taken before the edit, since the design's own list may be changed by it; speakMovedPlace()
    // needs the earlier places.
    const QList<SkinRegion> before = m_design.regions().list();
    showInspectorEdit(m_design.setRegionGeometry(field, text));
    speakMovedPlace(before);
}

// Uses show() alone, unlike the typed opacity below: a move that yields Refresh::None does not
// rewrite the controls under the user's hand.
void StudioController::regionOpacityChanged(double value)
{
    if (m_syncing) {
        return;
    }
    show(m_design.regionOpacityChanged(value));
}

void StudioController::regionOpacityFieldChanged()
{
    if (m_syncing || !m_window) {
        return;
    }
    const QString text = m_window->controls().inspector->opacityField()->text();
    showInspectorEdit(m_design.regionOpacityFieldChanged(text));
}

void StudioController::setRegionCircle(bool circle)
{
    if (m_syncing) {
        return;
    }
    showInspectorEdit(m_design.setRegionCircle(circle));
}

void StudioController::setSelectedRegionLocked(bool locked)
{
    if (m_syncing) {
        return;
    }
    // The selection is read when the toggle arrives, so the lock goes to the region selected at
    // that moment.
    showInspectorEdit(m_design.setRegionLocked(locked, m_design.selectedIndex()));
}

void StudioController::moveRegionForward()
{
    show(m_design.moveRegionForward());
}

void StudioController::moveRegionBackward()
{
    show(m_design.moveRegionBackward());
}

void StudioController::regionPictureSliderChanged(int tag, double value)
{
    if (m_syncing) {
        return;
    }
    show(m_design.regionPictureSliderChanged(tag, value));
}

void StudioController::regionPictureFieldChanged(int tag)
{
    if (m_syncing || !m_window) {
        return;
    }
    // The tag picks both the field to read and the value to set; when no field carries it, nothing
    // is changed.
    if (QLineEdit *field = fieldWithTag(m_window->controls().inspector->pictureFields(), tag)) {
        showInspectorEdit(m_design.regionPictureFieldChanged(tag, field->text()));
    }
}

void StudioController::resetRegionPictureTransform()
{
    show(m_design.resetRegionPictureTransform());
}

void StudioController::chooseFontColor()
{
    const std::optional<QColor> color = m_dialogs.chooseColor(
        QStringLiteral("选择视频面板字体颜色"), m_design.backdrop().fontColor());
    // No colour means that none was chosen, and the design keeps the one it has.
    if (color) {
        show(m_design.setFontColor(*color));
    }
}

void StudioController::windowPhotoSliderChanged(int tag, double value)
{
    if (m_syncing) {
        return;
    }
    show(m_design.windowPhotoSliderChanged(tag, value));
}

void StudioController::windowPhotoFieldChanged(int tag)
{
    if (m_syncing || !m_window) {
        return;
    }
    if (QLineEdit *field = fieldWithTag(m_window->controls().windowPhotoFields, tag)) {
        showInspectorEdit(m_design.windowPhotoFieldChanged(tag, field->text()));
    }
}

void StudioController::resetWindowPhotoTransform()
{
    show(m_design.resetWindowPhotoTransform());
}

// Copies from the design to the controls, never back, so text typed but not yet applied is
// overwritten. That is what a cancelled edit and an edit without effect rely on.
void StudioController::syncInspector()
{
    if (!m_window) {
        return;
    }
    const MainWindowControls &c = m_window->controls();
    c.inspector->showRegion(m_design.regions().selectedRegion());

    const QColor font = m_design.backdrop().fontColor();
    c.fontColorBtn->setColor(font);
    c.fontColorValue->setText(SkinFontColor::hex(font));

    const PhotoTransform &photo = m_design.backdrop().photoTransform();
    // Matched to the controls by position, not by tag: the sliders and fields must be listed as
    // scale, X offset, Y offset.
    const double values[] = {photo.scale, photo.offsetX, photo.offsetY};
    // Stops at the shorter list. With two sliders and three fields, only indexes 0 and 1 are
    // filled and the Y offset's field stays as it was.
    for (int i = 0; i < 3 && i < c.windowPhotoSliders.size() && i < c.windowPhotoFields.size();
         ++i) {
        // Without the blocks, setValue() could come back through valueChanged as a user's edit,
        // and setText() through textChanged. Each blocker lasts for one pass of the loop.
        const QSignalBlocker blockSlider(c.windowPhotoSliders.at(i));
        const QSignalBlocker blockField(c.windowPhotoFields.at(i));
        c.windowPhotoSliders.at(i)->setValue(values[i]);
        c.windowPhotoFields.at(i)->setText(NumberText::fixed(values[i], 2));
        // The text now comes from the design, so isModified() tells only of typing done after
        // this.
        c.windowPhotoFields.at(i)->setModified(false);
    }
}
