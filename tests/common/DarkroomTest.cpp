/*
 * Pins the palette's behaviour: speaker numbers wrap around a fixed list of colours, and hex
 * values become opaque colours unless an alpha is given.
 */
#include "common/Darkroom.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(Darkroom, SpeakerColoursCycleAndClampBelowOne)
{
    const QColor first = colorFromHex(0x8FB8DE);
    EXPECT_EQ(Darkroom::speakerColor(0), first);
    EXPECT_EQ(Darkroom::speakerColor(1), first);
    EXPECT_EQ(Darkroom::speakerColor(-4), first);
    // Five colours counted from 1: number 6 is the first again and 7 the second, while 0 and
    // negatives fall back to 1.
    EXPECT_EQ(Darkroom::speakerColor(5), colorFromHex(0xCDB98A));
    EXPECT_EQ(Darkroom::speakerColor(6), first);
    EXPECT_EQ(Darkroom::speakerColor(7), colorFromHex(0x9CC79A));
}

TEST(Darkroom, HexIgnoresHighBitsAndMatchesTheConstants)
{
    EXPECT_EQ(colorFromHex(0xE8A13A), Darkroom::amber());
    EXPECT_EQ(colorFromHex(0x7FE8A13A), Darkroom::amber());
    EXPECT_EQ(Darkroom::base(), QColor(10, 9, 8));
    EXPECT_NEAR(colorFromHex(0xE8A13A, 0.5).alphaF(), 0.5, 1e-4);
}
