/*
 * Checks where a photo lands when scaled to cover the canvas, and the limits on scale and offset.
 */
#include "model/PhotoTransform.h"

#include <gtest/gtest.h>

TEST(PhotoTransform, PhotoRect)
{
    const QSizeF canvas(1512, 932);
    EXPECT_EQ(PhotoTransform().photoRect(canvas, 3024, 1864), QRectF(0, 0, 1512, 932));
    // Covering the width gives a 1512 square, centred at (932 - 1512) / 2 = -290.
    EXPECT_EQ(PhotoTransform().photoRect(canvas, 1000, 1000), QRectF(0, -290, 1512, 1512));
    // The offset counts in canvas heights: -290 + 0.5 * 932 = 176.
    EXPECT_EQ((PhotoTransform{1, 0, 0.5}).photoRect(canvas, 1000, 1000),
              QRectF(0, 176, 1512, 1512));
    EXPECT_EQ((PhotoTransform{10, 0, 0}).photoRect(canvas, 3024, 1864),
              (PhotoTransform{3, 0, 0}).photoRect(canvas, 3024, 1864));
    EXPECT_TRUE(PhotoTransform().photoRect(canvas, 1, 1).isEmpty());
}

TEST(PhotoTransform, Clamps)
{
    EXPECT_DOUBLE_EQ(PhotoTransform::clampedScale(9), 3);
    EXPECT_DOUBLE_EQ(PhotoTransform::clampedScale(0), 0.2);
    EXPECT_DOUBLE_EQ(PhotoTransform::clampedOffset(-5), -1);
    EXPECT_DOUBLE_EQ(PhotoTransform::clampedOffset(0.25), 0.25);
}
