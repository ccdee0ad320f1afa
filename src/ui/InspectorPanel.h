#pragma once

#include "studio/RegionInspector.h"

#include "model/SkinRegion.h"

#include <QList>
#include <QWidget>

class DoubleSlider;
class QCheckBox;
class QLabel;
class QLineEdit;
class ThemeButton;

// The settings panel's inspector of the selected region: its key, its place and size in whole
// canvas points, its opacity, shape and lock, its place in the drawing order and, for a region
// with its own picture, that picture's scale and offsets. It shows what it is given and reports
// what the user typed, moved or clicked; the studio decides what becomes of it. Without a
// region every control is empty and disabled; a locked region's geometry fields are read-only.
class InspectorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit InspectorPanel(int width, QWidget *parent = nullptr);

    // Shows region (nothing: no selection) without reporting anything back.
    void showRegion(const SkinRegion *region);

    QLineEdit *nameField() const { return m_name; }
    // In the order x, y, w, h.
    QLineEdit *geometryField(RegionInspector::Geometry field) const;
    DoubleSlider *opacitySlider() const { return m_opacitySlider; }
    QLineEdit *opacityField() const { return m_opacityField; }
    QCheckBox *circleBox() const { return m_circle; }
    QCheckBox *lockedBox() const { return m_locked; }
    ThemeButton *forwardButton() const { return m_forward; }
    ThemeButton *backwardButton() const { return m_backward; }
    // Shown only for a region with its own picture.
    QWidget *pictureSection() const { return m_picture; }
    // Tagged RegionInspector::tagPictureScale, tagPictureOffsetX and tagPictureOffsetY.
    const QList<DoubleSlider *> &pictureSliders() const { return m_pictureSliders; }
    const QList<QLineEdit *> &pictureFields() const { return m_pictureFields; }
    ThemeButton *pictureResetButton() const { return m_pictureReset; }

signals:
    void nameEdited(const QString &text);
    void geometryEdited(RegionInspector::Geometry field, const QString &text);
    void opacityMoved(double value);
    void opacityTyped(const QString &text);
    void circleToggled(bool circle);
    void lockToggled(bool locked);
    void forwardClicked();
    void backwardClicked();
    void pictureMoved(int tag, double value);
    void pictureTyped(int tag, const QString &text);
    void pictureResetClicked();
    // A slider of the inspector was let go: its continuous edit is over.
    void sliderReleased();
    // Escape in one of the fields: what was typed is dropped, nothing is reported as an edit
    // (not even when the focus leaves the field now), and the owner shows the region again.
    void editCancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeometry();
    QWidget *buildPicture(int width);

    QLineEdit *m_name = nullptr;
    QList<QLineEdit *> m_geometry;
    DoubleSlider *m_opacitySlider = nullptr;
    QLineEdit *m_opacityField = nullptr;
    QCheckBox *m_circle = nullptr;
    QCheckBox *m_locked = nullptr;
    ThemeButton *m_forward = nullptr;
    ThemeButton *m_backward = nullptr;
    QWidget *m_picture = nullptr;
    QList<DoubleSlider *> m_pictureSliders;
    QList<QLineEdit *> m_pictureFields;
    ThemeButton *m_pictureReset = nullptr;
};
