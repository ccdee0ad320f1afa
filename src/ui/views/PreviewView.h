#pragma once

#include "model/PhotoTransform.h"
#include "ui/views/PreviewSnapshot.h"

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

// A read-only picture of roughly what Serato will look like with the design applied: the Serato
// window as the base, the whole-window photo over it at the background opacity and every
// region's picture at the region's opacity, at the design size scaled to fit.
class PreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewView(QWidget *parent = nullptr);

    static constexpr double logicalWidth = PhotoTransform::canvasWidth;
    static constexpr double logicalHeight = PhotoTransform::canvasHeight;
    static inline const QString baseFileName = QStringLiteral("preview_base.png");

    const PreviewSnapshot &snapshot() const { return m_snapshot; }
    void setSnapshot(const PreviewSnapshot &snapshot); // redraws

    // Where the design canvas lies in the view.
    QRectF canvasRect() const;

    // The photo rendered at the full design width, and its key.
    QImage cachedCanvas() const { return m_cachedCanvas; }
    QString cachedCanvasKey() const { return m_cachedCanvasKey; }

    // The base picture: preview_base.png from the first of the search folders that has one
    // (looked up once, on the first draw), else the built-in mock Serato window.
    QImage baseImage() const { return m_baseImage; }
    bool baseLoaded() const { return m_baseLoaded; }
    // The folders searched for the base picture: the bundle's resources (on macOS), then the
    // program's folder. Setting other folders makes the next draw look again.
    static QStringList defaultBaseSearchDirs();
    QStringList baseSearchDirs() const { return m_baseSearchDirs; }
    void setBaseSearchDirs(const QStringList &dirs);

    // The built-in mock of the Serato main window, 1512 × 932.
    static QImage mockBase();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadBase();
    QImage photoLayer();
    QPixmap backdrop(const QRectF &canvas, const QImage &layer, double scale);

    PreviewSnapshot m_snapshot;
    QImage m_cachedCanvas;
    QString m_cachedCanvasKey;
    QImage m_baseImage;
    bool m_baseLoaded = false;
    QStringList m_baseSearchDirs;

    // The base with the photo layer laid over it, at device size, and the region pictures of
    // the last frame: redraws during drags only blit them.
    QString m_backdropKey;
    QPixmap m_backdrop;
    QHash<QString, QPixmap> m_tiles;
};
