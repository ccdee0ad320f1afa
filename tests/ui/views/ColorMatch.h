/*
 * Compares two colours channel by channel for pixel probes and returns a gtest result, so a failed
 * check prints both colours.
 */
#pragma once

#include <QColor>

#include <gtest/gtest.h>

#include <cstdlib>

// Colours equal within `tolerance` per 8-bit channel (alpha included).
inline ::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected,
                                            int tolerance = 1)
{
    // The bound is inclusive: at the default tolerance of 1, channel values 22 and 23 match, while
    // 22 and 24 do not.
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance &&
                       std::abs(actual.green() - expected.green()) <= tolerance &&
                       std::abs(actual.blue() - expected.blue()) <= tolerance &&
                       std::abs(actual.alpha() - expected.alpha()) <= tolerance;
    if (close) {
        return ::testing::AssertionSuccess();
    }
    // HexArgb keeps a difference in alpha alone visible in the message.
    return ::testing::AssertionFailure() << actual.name(QColor::HexArgb).toStdString() << " is not "
                                         << expected.name(QColor::HexArgb).toStdString();
}
