/*
 * Checks that preferences keep their values across a reopen and that typed reads return nothing
 * for a missing key or an unsuitable value. setRaw plants values that the typed setters would not
 * accept.
 */
#include "platform/Preferences.h"

#include "TempHome.h"

#include <gtest/gtest.h>

using PreferencesTest = TempHomeTest;

TEST_F(PreferencesTest, ValuesSurviveReopening)
{
    Preferences::setText(QStringLiteral("activeSlot"), QStringLiteral("slot3"));
    Preferences::setIntList(QStringLiteral("customSlotIndices"), {1, 2, 5});
    Preferences::reopen();
    EXPECT_EQ(Preferences::text(QStringLiteral("activeSlot")), QStringLiteral("slot3"));
    EXPECT_EQ(Preferences::intList(QStringLiteral("customSlotIndices")), (QList<int>{1, 2, 5}));
}

TEST_F(PreferencesTest, WrongTypesReadAsNothing)
{
    Preferences::setText(QStringLiteral("customSlotIndices"), QStringLiteral("hello"));
    EXPECT_FALSE(Preferences::intList(QStringLiteral("customSlotIndices")));
    Preferences::setRaw(QStringLiteral("customSlotIndices"),
                        QStringList{QStringLiteral("1"), QStringLiteral("x")});
    // One bad entry spoils the whole list; the valid "1" is not returned alone.
    EXPECT_FALSE(Preferences::intList(QStringLiteral("customSlotIndices")));
    // A number beyond int is refused, not truncated into another slot number.
    Preferences::setRaw(QStringLiteral("customSlotIndices"),
                        QVariantList{qlonglong(4294967301LL), 1});
    // The value 4294967301 is 2^32 + 5, so cutting it to 32 bits would give a believable 5.
    EXPECT_FALSE(Preferences::intList(QStringLiteral("customSlotIndices")));
    EXPECT_FALSE(Preferences::text(QStringLiteral("missing")));
}
