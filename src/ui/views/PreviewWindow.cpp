/*
 * Builds the preview window, a status bar above a PreviewView, and passes the design on to that
 * view. The view's snapshot is the one place where the shown state is kept: update() and
 * guideToggled() each copy it, change their own fields and set it back, so neither loses what the
 * other has set. The add button's click is forwarded as the pickBackground() signal, and choosing
 * a picture is left to whoever listens. The constructor also sizes and centres the window for the
 * screen.
 */
#include "ui/views/PreviewWindow.h"

#include "model/NumberText.h"
#include "ui/views/ElidedLabel.h"
#include "ui/views/PreviewView.h"
#include "ui/views/Theme.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QColor grey(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}

void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    // palette() gives read access only, so a copy is changed and set back; the other roles keep
    // their colours.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Vellacor 皮肤预览 · 加背景图即可看效果"));
    Theme::applyDarkAppearance(this, grey(0.06));
    setMinimumSize(minimumContentWidth, minimumContentHeight);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(statusBarHeight);
    bar->setAutoFillBackground(true);
    setColor(bar, QPalette::Window, QColor::fromRgbF(0.13f, 0.13f, 0.16f));

    m_statusLabel = new ElidedLabel(QStringLiteral("皮肤：—"), Qt::ElideRight, bar);
    m_statusLabel->setFont(Theme::monospacedDigitFont(11));
    setColor(m_statusLabel, QPalette::WindowText, grey(0.82));
    // With its width hint ignored, a long skin name cannot push the window wider; the label gets
    // what the layout has left and cuts its text.
    m_statusLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_addImageBtn = new QPushButton(QStringLiteral("＋ 添加背景图片"), bar);
    m_addImageBtn->setFont(Theme::font(11));
    m_addImageBtn->setToolTip(QStringLiteral("选择一张背景图片，预览立刻显示套用后的样子"));
    m_addImageBtn->setAutoDefault(false);
    // The button can be reached with Tab, but clicking it does not take the focus.
    m_addImageBtn->setFocusPolicy(Qt::TabFocus);
    // Read without the sign drawn before it.
    m_addImageBtn->setAccessibleName(QStringLiteral("添加背景图片"));

    m_guideCheck = new QCheckBox(QStringLiteral("显示区域边框"), bar);
    m_guideCheck->setFont(Theme::font(11));
    m_guideCheck->setChecked(false);
    // The indicator box in a lighter grey than the bar, as the dark system check box has it.
    setColor(m_guideCheck, QPalette::Base, grey(0.24));

    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 0, 14, 0);
    barLayout->setSpacing(12);
    // The label alone has a stretch factor, so it takes the spare width and the two controls stay
    // at the right.
    barLayout->addWidget(m_statusLabel, 1, Qt::AlignVCenter);
    barLayout->addWidget(m_addImageBtn, 0, Qt::AlignVCenter);
    barLayout->addWidget(m_guideCheck, 0, Qt::AlignVCenter);

    m_previewView = new PreviewView(this);
    m_previewView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_previewView, 1);

    connect(m_addImageBtn, &QPushButton::clicked, this, &PreviewWindow::pickBackground);
    connect(m_guideCheck, &QCheckBox::toggled, this, &PreviewWindow::guideToggled);

    // There may be no primary screen. The first listed screen is tried next, then a fixed 1440 ×
    // 900 area, so a size can always be worked out.
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) {
        screen = QGuiApplication::screens().constFirst();
    }
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    const QSize size = contentSizeFor(area.size());
    resize(size);
    // The available area need not start at 0, 0, so the position is taken from its centre.
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

QSize PreviewWindow::contentSizeFor(const QSize &screenArea)
{
    // For 1440 × 900 the ratios are about 0.876 and 0.676. The smaller one gives 1022 × 630, and
    // with the 36 high status bar 1022 × 666. On a small screen the minimum sizes win, even if the
    // window is then larger than the area.
    const double s = std::min(0.92 * screenArea.width() / PhotoTransform::canvasWidth,
                              0.7 * screenArea.height() / PhotoTransform::canvasHeight);
    return QSize(std::max(int(std::lround(PhotoTransform::canvasWidth * s)), minimumContentWidth),
                 std::max(int(std::lround(PhotoTransform::canvasHeight * s)) + statusBarHeight,
                          minimumContentHeight));
}

QString PreviewWindow::statusText(const QString &skinName, qsizetype regionCount, double scale,
                                  double bgOpacity)
{
    return QStringLiteral("皮肤：") + skinName + QStringLiteral(" · 区域 ") +
           QString::number(regionCount) + QStringLiteral(" 个 · 照片缩放 ") +
           NumberText::fixed(scale, 2) + QStringLiteral(" · 底图透明度 ") +
           NumberText::fixed(bgOpacity, 2);
}

void PreviewWindow::update(const QString &skinName, const QImage &photo, int photoRevision,
                           const PhotoTransform &transform, double bgOpacity,
                           const QList<SkinRegion> &regions)
{
    // Starting from the current snapshot is what keeps showGuides. The copy is cheap, as QImage
    // and QList share their data until one is changed.
    PreviewSnapshot snapshot = m_previewView->snapshot();
    snapshot.skinName = skinName;
    snapshot.photo = photo;
    snapshot.photoRevision = photoRevision;
    snapshot.transform = transform;
    snapshot.bgOpacity = bgOpacity;
    snapshot.regions = regions;
    m_previewView->setSnapshot(snapshot);
    // The status line is made from the same arguments as the snapshot, so text and picture agree.
    m_statusLabel->setText(statusText(skinName, regions.size(), transform.scale, bgOpacity));
}

void PreviewWindow::showPreview()
{
    // Clears only the minimised bit, so a maximised window comes back maximised. show() alone
    // would leave a minimised window minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void PreviewWindow::guideToggled(bool on)
{
    PreviewSnapshot snapshot = m_previewView->snapshot();
    snapshot.showGuides = on;
    m_previewView->setSnapshot(snapshot);
}
