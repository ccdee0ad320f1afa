/*
 * Checks how the copy of a region gets its key and its place. freeKey cleans the key, takes a
 * trailing number off it and counts on until no taken key matches; a key without a number goes on
 * with 2. copyRect shifts the rectangle and then brings it back onto the canvas.
 */
#include "model/RegionCopy.h"

#include <gtest/gtest.h>

TEST(RegionCopy, FreeKeys)
{
    // With "_bb" these 57 letters fill the 60 bytes exactly. Room for "_2" leaves 58 bytes, a stem
    // ending in "_", and that underscore has to go as well.
    const QString a57(57, QLatin1Char('a'));
    const struct
    {
        QString key;
        // May be empty: the number still moves on, so the result differs from the key even when
        // nothing is taken.
        QStringList taken;
        QString expected;
    } cases[] = {
        {QStringLiteral("name"), {QStringLiteral("name")}, QStringLiteral("name_2")},
        {QStringLiteral("name"),
         {QStringLiteral("name"), QStringLiteral("name_2")},
         QStringLiteral("name_3")},
        {QStringLiteral("top_2"),
         {QStringLiteral("top"), QStringLiteral("top_2")},
         QStringLiteral("top_3")},
        {QStringLiteral("top_2"),
         {QStringLiteral("top_2"), QStringLiteral("top_3")},
         QStringLiteral("top_4")},
        {QStringLiteral("top_9"), {QStringLiteral("top_9")}, QStringLiteral("top_10")},
        {QStringLiteral("zone1"), {QStringLiteral("zone1")}, QStringLiteral("zone1_2")},
        // Numbers with a leading zero, or too long to count on, are part of the name.
        {QStringLiteral("a_007"), {}, QStringLiteral("a_007_2")},
        {QStringLiteral("v_0"), {}, QStringLiteral("v_0_2")},
        {QStringLiteral("x_1234567890"), {}, QStringLiteral("x_1234567890_2")},
        {QStringLiteral("x_999999999"), {}, QStringLiteral("x_1000000000")},
        {QStringLiteral("_5"), {}, QStringLiteral("_5_2")},
        // Picture files of keys differing in case or accent composition are one file.
        {QStringLiteral("Name"),
         {QStringLiteral("name"), QStringLiteral("NAME_2")},
         QStringLiteral("Name_3")},
        {QStringLiteral("caf\u00e9"),
         {QStringLiteral("cafe\u0301_2")},
         QStringLiteral("caf\u00e9_3")},
        // The key is cleaned first.
        {QStringLiteral("my zone"), {}, QStringLiteral("my_zone_2")},
        {QString(), {QStringLiteral("region_2")}, QStringLiteral("region_3")},
        {QStringLiteral("#"), {}, QStringLiteral("region_2")},
        // The stem gives way to the suffix at the byte limit, never leaving "__".
        {QString(60, QLatin1Char('a')), {}, QString(58, QLatin1Char('a')) + QStringLiteral("_2")},
        {QString(58, QLatin1Char('a')) + QStringLiteral("_9"),
         {},
         QString(57, QLatin1Char('a')) + QStringLiteral("_10")},
        {a57 + QStringLiteral("_bb"), {}, a57 + QStringLiteral("_2")},
        {QString(20, QChar(0x4E2D)), {}, QString(19, QChar(0x4E2D)) + QStringLiteral("_2")},
    };
    for (const auto &c : cases) {
        const QString key = RegionCopy::freeKey(c.key, c.taken);
        EXPECT_EQ(key, c.expected) << c.key.toStdString();
        // Cleaning the new key again must change nothing, or the region would end up under another
        // key than the one found free.
        EXPECT_EQ(SkinRegion::sanitizeKey(key), key) << key.toStdString();
        // The limit counts UTF-8 bytes, not characters: 20 Chinese characters of 3 bytes each
        // already fill it.
        EXPECT_LE(key.toUtf8().size(), SkinRegion::maxKeyBytes) << key.toStdString();
    }
}

TEST(RegionCopy, FreeKeyAmongRegions)
{
    QList<SkinRegion> regions = SkinRegion::defaults();
    EXPECT_EQ(RegionCopy::freeKey(QStringLiteral("topbar"), regions), QStringLiteral("topbar_2"));
    // Copying the copy again and again walks on through the numbers.
    for (int n = 2; n <= 12; ++n) {
        // Only the key matters here. Each round starts from the last key added, so library_2 leads
        // to library_3 and not to library_2_2, and the run crosses from 9 to 10.
        SkinRegion copy = regions.first();
        copy.key = RegionCopy::freeKey(regions.last().key, regions);
        EXPECT_EQ(copy.key, QStringLiteral("library_%1").arg(n));
        regions.append(copy);
    }
}

TEST(RegionCopy, CopyRectMovesTenPointsAndStaysInside)
{
    const QSizeF canvas(1512, 932);
    const struct
    {
        // The far edges limit the shift: 1310 + 10 = 1320 would pass 1512 - 200 = 1312, so x
        // becomes 1312. On the near side -30 + 10 = -20 becomes 0. A rectangle larger than the
        // canvas keeps its size and starts at 0.
        QRectF rect;
        QRectF expected;
    } cases[] = {
        {QRectF(100, 100, 200, 50), QRectF(110, 110, 200, 50)},
        {QRectF(1310, 880, 200, 50), QRectF(1312, 882, 200, 50)},
        {QRectF(1312, 882, 200, 50), QRectF(1312, 882, 200, 50)},
        {QRectF(-30, -5, 100, 50), QRectF(0, 5, 100, 50)},
        {QRectF(0, 0, 2000, 1000), QRectF(0, 0, 2000, 1000)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RegionCopy::copyRect(c.rect, canvas), c.expected)
            << c.rect.x() << "," << c.rect.y();
    }
}
