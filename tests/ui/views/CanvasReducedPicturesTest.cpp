#include "CanvasTestSupport.h"
#include "FineDetail.h"

#include "export/RegionArtwork.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Stripes below a band of coarse squares along the top, which the reduced copies keep.
QImage grille(int width, int height)
{
    QImage picture = FineDetail::stripes(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height * 15 / 100; ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = (x / 16 + y / 16) % 2 ? qRgb(250, 250, 250) : qRgb(10, 10, 10);
        }
    }
    return picture;
}

// The spread (standard deviation) of the green values in the middle tenth of the rows of a
// part of a picture, its outer tenths of columns left out: even grey has none, moiré a lot.
double middleRowSpread(const QImage &picture, const QRectF &part)
{
    return FineDetail::middleRows(picture, part.toAlignedRect()).deviation;
}

// What a draw of the whole picture straight into a rectangle of the drawn size gave before the
// copies: area averaging (Qt's smooth scaling) or bilinear sampling.
QImage areaAveraged(const QImage &picture, const QSizeF &drawn)
{
    return picture.scaled(drawn.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage bilinear(const QImage &picture, const QSizeF &drawn)
{
    QImage result(drawn.toSize(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(), drawn), picture);
    return result;
}

// A region's rectangle below its label box.
QRectF belowLabel(const QRectF &r)
{
    return r.adjusted(0, 32, 0, 0);
}

// Moiré is gone below this spread; the old draws leave several times as much.
constexpr double moireBound = 3;

SkinRegion pictureRegion(const QString &path, double x, double y, double w, double h)
{
    SkinRegion r;
    r.key = QStringLiteral("grille");
    r.title = r.key;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.opacity = 1;
    r.color = QColor(128, 128, 128);
    r.imagePath = path;
    return r;
}

// A canvas whose inner area is exactly 1512 × 932, zoomed out to 25 %.
class CanvasReducedPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegionArtwork::clearCachesForTesting();
        m_path = m_dir.filePath(QStringLiteral("grille.png"));
        ASSERT_TRUE(m_grille.save(m_path));
    }

    void prepare(CanvasView &canvas, const QList<SkinRegion> &regions, int selected = -1) const
    {
        canvas.resize(1512 + 48, 932 + 48);
        canvas.setRegions(regions);
        canvas.setSelectedIndex(selected);
        canvas.setLibraryImage(m_library);
        canvas.setZoom(0.25);
    }

    // The size the region's picture is drawn at on the canvas, in device pixels (the scale is 1).
    QSizeF drawnSize(const CanvasView &canvas, const SkinRegion &region) const
    {
        const QRectF r = canvas.rect(region);
        return RegionArtwork::imageFillRect(
                   QSizeF(m_grille.size()),
                   QRectF(QPointF(), QSizeF(std::lround(r.width()), std::lround(r.height()))), 1, 0,
                   0)
            .size();
    }

    QTemporaryDir m_dir;
    QString m_path;
    const QImage m_grille = grille(900, 400);
    const QImage m_library = FineDetail::stripes(1200, 300, QImage::Format_ARGB32_Premultiplied);
};

TEST_F(CanvasReducedPicturesTest, AtAQuarterZoomStripesShowAsEvenGreyWhereDirectDrawsLeaveMoire)
{
    const SkinRegion region = pictureRegion(m_path, 0.05, 0.05, 0.6, 0.5);
    CanvasView canvas;
    prepare(canvas, {region});
    const QImage shot = canvas.grab().toImage();

    // The region's picture: drawn about 3.4 times smaller than it is.
    const QSizeF drawn = drawnSize(canvas, region);
    ASSERT_GT(m_grille.width() / drawn.width(), 3);
    const QRectF regionArea = canvas.rect(region);
    EXPECT_LT(middleRowSpread(shot, belowLabel(regionArea)), moireBound);
    const QRectF whole(QPointF(), drawn);
    EXPECT_GT(middleRowSpread(areaAveraged(m_grille, drawn), whole), 3 * moireBound);
    EXPECT_GT(middleRowSpread(bilinear(m_grille, drawn), whole), 3 * moireBound);

    // The library picture fills the band's width, about 3.2 times smaller than it is.
    const QRectF band = canvas.libraryBand();
    const QSizeF libraryDrawn(band.width(), band.width() * m_library.height() / m_library.width());
    ASSERT_GT(libraryDrawn.height(), band.height());
    EXPECT_LT(middleRowSpread(shot, band), moireBound);
    const QRectF libraryWhole(QPointF(), libraryDrawn);
    EXPECT_GT(middleRowSpread(areaAveraged(m_library, libraryDrawn), libraryWhole), 3 * moireBound);
    EXPECT_GT(middleRowSpread(bilinear(m_library, libraryDrawn), libraryWhole), 3 * moireBound);

    // Both are drawn from reduced copies the canvas keeps and counts.
    EXPECT_GT(canvas.reducedCopyBytes(), 0);
    EXPECT_GE(canvas.cachedPictureBytes(), canvas.reducedCopyBytes());
}

// Paints after every event, as the screen would be; the picture of the last step before the
// release.
QImage resizePainting(CanvasView &canvas, const QPointF &from, const QPointF &to, int steps,
                      qsizetype &copyBytesDuring)
{
    Input::press(&canvas, from);
    canvas.grab();
    QImage last;
    copyBytesDuring = 0;
    for (int i = 1; i <= steps; ++i) {
        Input::move(&canvas, from + (to - from) * (double(i) / steps));
        last = canvas.grab().toImage();
        copyBytesDuring = std::max(copyBytesDuring, canvas.reducedCopyBytes());
    }
    Input::release(&canvas, to);
    return last;
}

TEST_F(CanvasReducedPicturesTest, AResizeDrawsFromTheNearestCopyAndTheReleaseDrawsExactly)
{
    const SkinRegion region = pictureRegion(m_path, 0.05, 0.05, 0.6, 0.5);
    CanvasView canvas;
    prepare(canvas, {region});
    canvas.grab();
    const qsizetype before = canvas.reducedCopyBytes();
    ASSERT_GT(before, 0);

    // Shrunk to less than half: the copy for the new size is not there yet.
    const QPointF handle = canvas.handleRect(region).center();
    const QPointF to =
        handle - QPointF(canvas.rect(region).width() * 0.6, canvas.rect(region).height() * 0.6);
    qsizetype during = 0;
    const QImage dragged = resizePainting(canvas, handle, to, 6, during);
    const SkinRegion resized = canvas.regions().front();
    ASSERT_LT(resized.w, region.w / 2);

    // While resized it was drawn from the copy already made, not the whole picture: no moiré,
    // and no copy made in the middle of the drag.
    EXPECT_EQ(during, before);
    EXPECT_LT(middleRowSpread(dragged, belowLabel(canvas.rect(resized))), moireBound);

    // Released, it is drawn exactly, from the copy for its size: as a fresh canvas draws it.
    const QImage released = canvas.grab().toImage();
    EXPECT_GT(canvas.reducedCopyBytes(), before);
    CanvasView fresh;
    prepare(fresh, {resized}, 0);
    const QImage exact = fresh.grab().toImage();
    EXPECT_EQ(released, exact);
    // The drawing during the drag was the quick one, not this.
    EXPECT_NE(dragged, exact);
    EXPECT_LT(middleRowSpread(released, belowLabel(canvas.rect(resized))), moireBound);

    // Moving it again copies its sprite: nothing is drawn from the copies anew.
    const qsizetype copies = canvas.reducedCopyBytes();
    const QPointF inside = canvas.rect(resized).center();
    Input::press(&canvas, inside);
    for (int i = 1; i <= 4; ++i) {
        Input::move(&canvas, inside + QPointF(3 * i, 2 * i));
        canvas.grab();
    }
    Input::release(&canvas, inside + QPointF(12, 8));
    const QImage moved = canvas.grab().toImage();
    EXPECT_EQ(canvas.reducedCopyBytes(), copies);
    CanvasView movedFresh;
    prepare(movedFresh, canvas.regions(), 0);
    EXPECT_EQ(moved, movedFresh.grab().toImage());
}

TEST_F(CanvasReducedPicturesTest, TheCopiesCountAgainstTheSpriteBudget)
{
    // Four regions share the picture; the library has its own.
    QList<SkinRegion> regions;
    for (int i = 0; i < 4; ++i) {
        regions.append(pictureRegion(m_path, 0.05 + 0.23 * i, 0.1, 0.2, 0.4 - 0.05 * i));
    }
    CanvasView roomy;
    prepare(roomy, regions);
    const QImage expected = roomy.grab().toImage();
    ASSERT_GT(roomy.reducedCopyBytes(), 0);
    ASSERT_GE(roomy.cachedPictureBytes(), roomy.reducedCopyBytes());

    // The library band is rendered once and kept apart from the budget.
    const QRectF band = roomy.libraryBand();
    const qsizetype bandBytes =
        qsizetype(std::lround(band.width())) * std::lround(band.height()) * 4;

    // A budget below one copy: nothing is kept, and the drawing is the same.
    for (const qsizetype budget : {roomy.reducedCopyBytes() / 2, qsizetype(0)}) {
        CanvasView tight;
        tight.setSpriteBudget(budget);
        prepare(tight, regions);
        EXPECT_EQ(tight.grab().toImage(), expected) << "budget " << budget;
        EXPECT_LE(tight.cachedPictureBytes(), budget + bandBytes) << "budget " << budget;
    }

    // A smaller budget given later lets go of copies as of sprites, the oldest first.
    const qsizetype half = (roomy.cachedPictureBytes() - bandBytes) / 2;
    roomy.setSpriteBudget(half);
    EXPECT_LE(roomy.cachedPictureBytes(), half + bandBytes);
    EXPECT_EQ(roomy.grab().toImage(), expected);
    EXPECT_LE(roomy.cachedPictureBytes(), half + bandBytes);
}

} // namespace
