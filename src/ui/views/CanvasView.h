#pragma once

#include "media/ReducedCopies.h"
#include "model/PhotoTransform.h"
#include "model/SkinRegion.h"
#include "model/Snapping.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class CanvasViewDelegate;
class QNativeGestureEvent;

// The interactive model of the Serato main window: the whole-window photo with its crop, the
// track-library picture in its band and every region as a tinted shape with a label and a
// resize handle. It holds a display copy of the regions; every user change is reported to the
// delegate, which owns the design.
class CanvasView : public QWidget
{
    Q_OBJECT

public:
    enum class DragMode { None, Move, Resize, Pan };

    explicit CanvasView(QWidget *parent = nullptr);
    ~CanvasView() override;

    static constexpr double zoomMin = 0.25;
    static constexpr double zoomMax = 4;
    static constexpr double margin = 24;
    static constexpr double minInnerSize = 40;
    static constexpr double zoomThreshold = 0.0005;
    static constexpr double panKeepInside = 40;
    static constexpr double handleSize = 12;
    static constexpr double handleHitGrow = 6;
    static constexpr double minRegionSize = SkinRegion::minSize;
    static constexpr double wheelBase = 1.6;
    static constexpr int previewWidthMin = 64;
    static constexpr int previewWidthMax = 3024;

    CanvasViewDelegate *delegate() const;
    void setDelegate(CanvasViewDelegate *delegate);

    const QList<SkinRegion> &regions() const { return m_regions; }
    void setRegions(const QList<SkinRegion> &regions); // redraws
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index); // does not redraw
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    PhotoTransform transform() const { return m_transform; }
    void setTransform(const PhotoTransform &transform);
    // A null image means no photo. photoVersion() changes whenever a different image is set.
    QImage photo() const { return m_photo; }
    void setPhoto(const QImage &photo);
    int photoVersion() const { return m_photoVersion; }

    double libraryScale() const { return m_libraryScale; }
    void setLibraryScale(double scale);
    double libraryOffsetX() const { return m_libraryOffsetX; }
    void setLibraryOffsetX(double offset);
    double libraryOffsetY() const { return m_libraryOffsetY; }
    void setLibraryOffsetY(double offset);
    double libraryTop() const { return m_libraryTop; }
    void setLibraryTop(double top);
    // A null image means no library picture.
    QImage libraryImage() const { return m_libraryImage; }
    void setLibraryImage(const QImage &image);
    // Where the owner loaded libraryImage() from; the canvas only keeps it.
    std::optional<QString> libraryPreviewPath() const { return m_libraryPreviewPath; }
    void setLibraryPreviewPath(const std::optional<QString> &path) { m_libraryPreviewPath = path; }

    double zoom() const { return m_zoom; }
    int zoomPercent() const;
    // Zooms about a view point (the view centre without one), keeping the canvas point under it.
    void setZoom(double zoom, std::optional<QPointF> anchor = std::nullopt);
    // Zoom 1, no pan, redraw, canvasDidChangeZoom.
    void fitToWindow();
    QPointF panOffset() const { return m_panOffset; }

    DragMode dragMode() const { return m_dragMode; }
    int dragIndex() const { return m_dragIndex; }
    QPointF lastPoint() const { return m_lastPoint; }
    bool spaceHeld() const { return m_spaceHeld; }
    // The guide lines of the snaps that hold in the move or resize in progress, in canvas points;
    // empty when no snap holds and outside a drag.
    const QList<Snapping::Guide> &guides() const { return m_guides; }

    // Key and picture of the last photo rendering (at screen density).
    QString cacheKey() const { return m_cacheKey; }
    QImage cachedPreview() const { return m_cachedPreview; }

    // Where the design canvas lies in the view, after zoom and pan.
    QRectF canvasRect() const;
    // The track-library band of the canvas in view coordinates (libraryTop kept to 0.05…0.95).
    QRectF libraryBand() const;
    using QWidget::rect;
    // A region's rectangle in view coordinates, and its resize handle.
    QRectF rect(const SkinRegion &region) const;
    QRectF handleRect(const SkinRegion &region) const;

    // Everything a region draws (shape, outline, label and handle) in view coordinates.
    QRectF decorationBounds(const SkinRegion &region) const;

    // Regions whose drawing lies inside the view are drawn once into a picture of their own
    // (a sprite) and then copied; together the sprites keep to this many bytes, the least
    // recently drawn going first (a region without one is drawn afresh, with the same result).
    // Regions reaching beyond the view are drawn straight into it.
    static constexpr qsizetype defaultSpriteBudget = qsizetype(128) << 20;
    qsizetype spriteBudget() const { return m_spriteBudget; }
    void setSpriteBudget(qsizetype bytes);
    // The region pictures and the library picture are drawn from copies of them halved level by
    // level (ReducedCopies), so no draw reduces a picture by 2 to 1 or more; the copies are kept
    // within the same budget as the sprites. While a region is being resized it is drawn from
    // the nearest copy already made, sampled bilinearly; the exact drawing follows the release.
    // Bytes held by the canvas's own cached pictures: sprites, picture parts, the reduced copies
    // and the library band (the photo rendering not included).
    qsizetype cachedPictureBytes() const;
    // Of those, the reduced copies.
    qsizetype reducedCopyBytes() const { return m_copyBytes; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Its screen-reader view selects regions as a click does.
    friend class CanvasAccessible;

    QRectF innerArea() const;
    double fitScale() const;
    QRectF canvasRectFor(double zoom, const QPointF &pan) const;
    void clampPan();
    void panBy(const QPointF &point);
    void dragRegionTo(const QPointF &point, Qt::KeyboardModifiers modifiers);
    // The geometry a drag step gives from the drag's start and the whole pointer travel since
    // the press (in fractions of the canvas), clamped to the canvas, before any snap.
    QRectF unsnappedDragGeometry(const QPointF &point, const QRectF &canvas) const;
    Snapping::Result snapDragGeometry(const QRectF &geometry, const QRectF &canvas) const;
    void endRegionDrag();
    void setGuides(const QList<Snapping::Guide> &guides);
    // Keyboard editing of the selected region: whether the canvas takes such keys now, and
    // doing what the key asks.
    bool takesEditingKeys() const;
    bool performEditingKey(const QKeyEvent &event);
    // Tab, Shift+Tab, Escape and Return walk, clear or open the selection; Ctrl+Tab and
    // Ctrl+Shift+Tab (⌃Tab, read as Meta, on macOS) move the focus on. True when taken.
    bool performNavigationKey(const QKeyEvent &event);
    void leftMouseDown(const QPointF &point);
    void buttonPanDown(const QPointF &point);
    void nativeGesture(QNativeGestureEvent *event);
    void updateCursor();
    void notifySelect(int index);
    void notifyChangeRegion(int index);
    void notifyChangeZoom();
    bool hasDelegate() const;

    // Redrawing: the whole view, or the parts a region covered before and after a change.
    void redrawAll();
    void markRegionDirty(int index);
    void redrawDirty();
    void changeLibrary(const std::function<void()> &change);

    // Drawing steps (CanvasViewPaint.cpp).
    double backingScale(const QPainter &painter) const;
    void renderFrame(double scale);
    void drawScene(QPainter &painter, const QRectF &clip, double scale);
    void drawPhoto(QPainter &painter, const QRectF &canvas, double scale);
    void drawLibrary(QPainter &painter, const QRectF &canvas, double scale);
    void drawRegion(QPainter &painter, int index, double scale);
    void drawRegionInView(QPainter &painter, int index, const QRectF &r, bool selected,
                          double scale);
    QImage visibleLayerPart(int index, const QRectF &r, double scale, QRectF &target);
    // Whether region index is drawn quickly now: it is being resized.
    bool drawsQuickly(int index) const;
    // The region's picture at the layer size (aspect-filled, cut to its ellipse for a circle).
    QImage regionLayer(const SkinRegion &region, const QImage &picture, const QSize &pixels,
                       bool quick);
    // Draws picture into target (in bitmap pixels, possibly beyond the bitmap) from its reduced
    // copy: by the windowed filter, or quickly (bilinear) from the nearest copy already made.
    void drawReduced(QImage &bitmap, const QImage &picture, const QRectF &target, bool quick);
    // The copy of picture to draw it at the drawn size (device pixels) from; the picture itself
    // where the draw reduces it by less than 2 to 1.
    QImage reducedCopy(const QImage &picture, const QSizeF &drawn, bool quick);
    QSizeF labelSize(const QString &label) const;
    // The region's shape, with `layer` (if any) copied into `layerTarget` first.
    void drawRegionShape(QPainter &painter, const SkinRegion &region, const QRectF &r,
                         bool selected, const QImage &layer, const QRectF &layerTarget,
                         double scale) const;
    // The part of a device-pixel rectangle at `origin` of `size` that lies inside the frame, in
    // the rectangle's own pixels.
    QRect visiblePart(const QPoint &origin, const QSize &size) const;
    void drawHint(QPainter &painter, const QRectF &canvas);
    // A guide in view coordinates, and what its drawing covers.
    QLineF guideLine(const Snapping::Guide &guide) const;
    QRectF guideBounds(const Snapping::Guide &guide) const;
    void drawGuides(QPainter &painter, const QRectF &clip, double scale) const;

    // Sprite bookkeeping: keeping a freshly drawn picture within the budget, and letting go.
    void keepSprite(int index, const QString &key, const QImage &image);
    // Drops the least recently drawn sprites and reduced copies until bytes more fit, never the
    // sprite of region except nor the copies of the picture whose cacheKey is exceptCopies.
    void makeSpriteRoom(qsizetype bytes, int except, qint64 exceptCopies = 0);
    void releaseCopies(qint64 pictureKey);
    void releaseSprite(int index);
    void trimSprites(qsizetype count);
    void releaseSpritesOutsideView();

    CanvasViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;

    QList<SkinRegion> m_regions;
    int m_selectedIndex = 0;
    bool m_editable = true;
    PhotoTransform m_transform;
    QImage m_photo;
    double m_libraryScale = 1;
    double m_libraryOffsetX = 0;
    double m_libraryOffsetY = 0;
    double m_libraryTop = 0.64;
    QImage m_libraryImage;
    std::optional<QString> m_libraryPreviewPath;
    double m_zoom = 1;
    DragMode m_dragMode = DragMode::None;
    int m_dragIndex = -1;
    QPointF m_lastPoint;
    // Where a move or resize began: the pointer and the region's geometry (both in fractions of
    // the canvas), whether a step has changed the geometry yet, and the guides of the snaps that
    // hold now.
    QPointF m_pressFraction;
    QRectF m_dragStart;
    bool m_dragChanged = false;
    QList<Snapping::Guide> m_guides;
    QPointF m_panOffset;
    bool m_spaceHeld = false;
    bool m_buttonPan = false;
    int m_photoVersion = 0;
    QString m_cacheKey;
    QImage m_cachedPreview;

    // The composed view at device size. Paint events copy from it; only the parts that changed
    // since (m_frameDirty, or everything) are drawn again, so a drag redraws one region's
    // surroundings instead of every region.
    QImage m_frame;
    QRegion m_frameDirty;
    bool m_frameDirtyAll = true;

    // The library band rendered at device size, redrawn only when its picture, size or
    // transform changes.
    QString m_libraryKey;
    QImage m_libraryBand;

    // Each region as last drawn, by index, with the key of everything it was drawn from: its
    // sprite, or for a region reaching beyond the view the visible part of its picture. lastUse
    // is the frame that last drew it.
    struct Sprite
    {
        QString key;
        QImage image;
        quint64 lastUse = 0;
    };
    QList<Sprite> m_sprites;
    qsizetype m_spriteBytes = 0;
    qsizetype m_spriteBudget = defaultSpriteBudget;
    // The reduced copies of the pictures drawn, by the picture's cacheKey; lastUse is the frame
    // that last drew from them.
    struct Copies
    {
        ReducedCopies copies;
        qsizetype bytes = 0;
        quint64 lastUse = 0;
    };
    QHash<qint64, Copies> m_copies;
    qsizetype m_copyBytes = 0;
    quint64 m_frameSerial = 0;
    mutable QHash<QString, QSizeF> m_labelSizes;
};
