#pragma once

#include "model/PhotoTransform.h"
#include "model/SkinRegion.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class PreviewView;

// The separate, resizable preview window: a status bar with the skin's figures, the guide check
// box and the button that asks for a background picture, over the preview itself. Closing it
// only hides it.
class PreviewWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewWindow(QWidget *parent = nullptr);

    static constexpr int statusBarHeight = 36;
    static constexpr int minimumContentWidth = 620;
    static constexpr int minimumContentHeight = 420;

    PreviewView *previewView() const { return m_previewView; }
    QLabel *statusLabel() const { return m_statusLabel; }
    QCheckBox *guideCheck() const { return m_guideCheck; }
    QPushButton *addImageButton() const { return m_addImageBtn; }

    // Replaces everything the preview shows except the guide setting, redraws, and rewrites the
    // status line.
    void update(const QString &skinName, const QImage &photo, int photoRevision,
                const PhotoTransform &transform, double bgOpacity,
                const QList<SkinRegion> &regions);
    using QWidget::update;

    // Brings the window to the front, active, restored if it was minimised.
    void showPreview();

    // The status line for a skin name, a region count, a photo scale and a background opacity.
    static QString statusText(const QString &skinName, qsizetype regionCount, double scale,
                              double bgOpacity);

    // The content size for a screen area of the given size.
    static QSize contentSizeFor(const QSize &screenArea);

signals:
    // The "＋ 添加背景图片" button was pressed.
    void pickBackground();

private:
    void guideToggled(bool on);

    PreviewView *m_previewView = nullptr;
    QLabel *m_statusLabel = nullptr;
    QCheckBox *m_guideCheck = nullptr;
    QPushButton *m_addImageBtn = nullptr;
};
