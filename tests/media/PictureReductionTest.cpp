/*
 * Checks how pictures are reduced to a smaller size: fine stripes must average to grey, flat
 * colours and untouched sides must stay exact, and alpha must remain valid. The striped pictures
 * and the measure of their evenness come from FineDetail; middleRows gives the mean and deviation
 * of a result. A low deviation means an even grey, a high one visible bands.
 */
#include "FineDetail.h"

#include "media/PictureReduction.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

using FineDetail::middleRows;
using FineDetail::Spread;
using FineDetail::stripes;

TEST(PictureReduction, FineDetailTurnsIntoItsAverageWhereAreaAveragingLeavesMoire)
{
    // Reductions of about 1.26, 2.67 and 4.13 to 1 across. None is a whole number, so the stripes
    // drift against the target pixels, which is what produces moire.
    const struct
    {
        QSize from;
        QSize to;
    } cases[] = {{{1513, 60}, {1200, 48}}, {{4032, 60}, {1512, 22}}, {{3025, 40}, {733, 10}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from.width());
        const QImage picture = stripes(c.from.width(), c.from.height());
        const QImage reduced = PictureReduction::reduced(picture, c.to);
        ASSERT_EQ(reduced.size(), c.to);
        ASSERT_EQ(reduced.format(), QImage::Format_ARGB32_Premultiplied);
        const Spread ours = middleRows(reduced);
        // Qt's smooth scaling of the same picture is the yardstick, so the bound adapts to how
        // hard each size is.
        const Spread box =
            middleRows(picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // In gamma space the stripes average to half way.
        EXPECT_NEAR(ours.mean, 127.5, 2);
        EXPECT_LT(ours.deviation, box.deviation / 2);
        // Holds for the second and third case: 2 × 1512 = 3024 is within 4032, while 2 × 1200 =
        // 2400 exceeds 1513. Below 2 to 1 some unevenness is tolerated.
        if (c.from.width() >= 2 * c.to.width()) {
            EXPECT_LT(ours.deviation, 2);
        }
    }
}

TEST(PictureReduction, FlatColoursStayExactAndNothingGrows)
{
    // From a single pixel up to 99 × 100, where one side loses one pixel and the other keeps its
    // size.
    const QSize sizes[] = {{1, 1}, {2, 3}, {7, 1}, {40, 25}, {99, 100}};
    for (const QColor colour :
         {QColor(0, 0, 0), QColor(60, 60, 60), QColor(224, 160, 128), QColor(255, 255, 255)}) {
        QImage flat(100, 100, QImage::Format_RGB32);
        flat.fill(colour);
        for (const QSize &size : sizes) {
            const QImage reduced = PictureReduction::reduced(flat, size);
            ASSERT_EQ(reduced.size(), size);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    // No tolerance: filter weights that do not add up to exactly one after
                    // rounding would shift a flat colour by a step. ASSERT stops at the first
                    // wrong pixel instead of reporting thousands.
                    ASSERT_EQ(reduced.pixel(x, y), colour.rgb())
                        << size.width() << "x" << size.height() << " at " << x << "," << y;
                }
            }
        }
    }
    // Asked for more than there is, the picture keeps its own size.
    QImage small(10, 8, QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::red);
    // Each side is limited on its own: 20 is cut to the 10 there are, while 8 is still reduced to
    // 4.
    EXPECT_EQ(PictureReduction::reduced(small, QSize(20, 4)).size(), QSize(10, 4));
    EXPECT_TRUE(PictureReduction::reduced(QImage(), QSize(4, 4)).isNull());
}

TEST(PictureReduction, ASideThatKeepsItsSizeKeepsItsPixels)
{
    // Each column a colour of its own, the same all the way down.
    QImage columns(64, 40, QImage::Format_RGB32);
    for (int x = 0; x < columns.width(); ++x) {
        // Blue moves by 37 from column to column, wrapping at 256, so even slight filtering across
        // would change a value. Red ends at 252 and green at 66, both within range.
        const QRgb colour = qRgb(x * 4, 255 - x * 3, (x * 37) % 256);
        for (int y = 0; y < columns.height(); ++y) {
            columns.setPixel(x, y, colour);
        }
    }
    const QImage reduced = PictureReduction::reduced(columns, QSize(64, 13));
    ASSERT_EQ(reduced.size(), QSize(64, 13));
    for (int y = 0; y < reduced.height(); ++y) {
        for (int x = 0; x < reduced.width(); ++x) {
            // Row 0 can stand for the whole column because the colour does not change downwards.
            ASSERT_EQ(reduced.pixel(x, y), columns.pixel(x, 0)) << x << "," << y;
        }
    }
}

TEST(PictureReduction, TransparencyStaysValidAndOpaquePicturesStayOpaque)
{
    // A hard-edged opaque disc on a transparent ground: the filter's lobes ring at its edge.
    QImage disc(300, 300, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined content, so the ground must be cleared before the disc is drawn.
    disc.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&disc);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 250, 250));
        painter.drawEllipse(QRect(40, 40, 220, 220));
    }
    const QImage reduced = PictureReduction::reduced(disc, QSize(71, 71));
    bool someTranslucent = false;
    for (int y = 0; y < reduced.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(reduced.constScanLine(y));
        for (int x = 0; x < reduced.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            // In premultiplied form a channel above its alpha is no valid colour. Overshoot at the
            // edge of the disc can cause just that unless it is limited to alpha.
            ASSERT_LE(qRed(row[x]), alpha) << x << "," << y;
            ASSERT_LE(qGreen(row[x]), alpha) << x << "," << y;
            ASSERT_LE(qBlue(row[x]), alpha) << x << "," << y;
            someTranslucent = someTranslucent || (alpha > 0 && alpha < 255);
        }
    }
    // Shows that the edge was really smoothed; a result with hard edges would pass the checks
    // above without testing them.
    EXPECT_TRUE(someTranslucent);
    EXPECT_EQ(qAlpha(reduced.pixel(0, 0)), 0);
    // Pixel 35 of 71 lies near 150 in the source, the middle of a disc that spans 40 to 260. The
    // corner is far outside it.
    EXPECT_EQ(qAlpha(reduced.pixel(35, 35)), 255);

    const QImage opaque = PictureReduction::reduced(stripes(300, 200), QSize(101, 67));
    for (int y = 0; y < opaque.height(); ++y) {
        for (int x = 0; x < opaque.width(); ++x) {
            ASSERT_EQ(qAlpha(opaque.pixel(x, y)), 255);
        }
    }
}
