#include "material/SliderScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace SliderScale;

TEST(SliderScale, ColourPositions)
{
    struct Case {
        int position;
        float component;
        const char* label;
    };
    const Case cases[] = {
        {0, 1.0f, "255"}, {1, 254.0f / 255.0f, "254"}, {100, 155.0f / 255.0f, "155"}, {254, 1.0f / 255.0f, "1"},
        {255, 0.0f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(componentFromPosition(c.position), c.component);
        EXPECT_EQ(colourLabelText(c.position), QString::fromLatin1(c.label));
    }
}

TEST(SliderScale, ShininessPositions)
{
    EXPECT_EQ(shininessFromPosition(0), 128);
    EXPECT_EQ(shininessLabelText(0), "128");
    EXPECT_EQ(shininessFromPosition(128), 0);
    EXPECT_EQ(shininessLabelText(128), "0");
    EXPECT_EQ(shininessFromPosition(28), 100);

    EXPECT_EQ(positionFromShininess(128), 0);
    EXPECT_EQ(positionFromShininess(0), 128);
    EXPECT_EQ(positionFromShininess(100), 28);
}

// Every value a slider can set survives the export unchanged, and the way
// back to a position is one off for everything but the ends: the float
// nearest to k/255 lies a hair above it.
TEST(SliderScale, EveryColourValueRoundTrips)
{
    for (int k = 0; k <= 255; ++k) {
        SCOPED_TRACE(k);
        const float component = componentFromPosition(255 - k);
        EXPECT_EQ(component, static_cast<float>(k) / 255.0f);
        EXPECT_EQ(exportColourValue(component), k);
        EXPECT_EQ(colourLabelText(255 - k), QString::number(k));
        const int expectedPosition = (k == 0 || k == 255) ? 255 - k : 254 - k;
        EXPECT_EQ(positionFromComponent(component), expectedPosition);
    }
}

// The defaults only come out right in double precision: in float,
// 255 - 0.2f * 255 rounds to 204.
TEST(SliderScale, DefaultsUseDoublePrecision)
{
    EXPECT_EQ(positionFromComponent(0.2f), 203);
    EXPECT_EQ(positionFromComponent(0.8f), 50);
    EXPECT_EQ(exportColourValue(0.2f), 51);
    EXPECT_EQ(exportColourValue(0.8f), 204);
    EXPECT_EQ(positionFromComponent(1.0f), 0);
    EXPECT_EQ(positionFromComponent(0.0f), 255);
}

// Positions are left for the slider to clamp: 255 - v * 255, truncated.
TEST(SliderScale, ComponentsOutsideTheRangeAreNotClamped)
{
    struct Case {
        float component;
        int position;
        int exported;
    };
    const Case cases[] = {
        {-0.5f, 382, -127},
        {1.5f, -127, 382},
        {-1.0f, 510, -255},
        {2.0f, -255, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        EXPECT_EQ(positionFromComponent(c.component), c.position);
        EXPECT_EQ(exportColourValue(c.component), c.exported);
    }
}

// Values no slider produces and int cannot hold. Which int comes out is not
// fixed; they must not crash (the sanitizer build traps an unguarded
// conversion), and the slider, clamping, must end up at the end the sign
// points to: above 1 at the top, below 0 at the bottom.
TEST(SliderScale, ValuesBeyondIntNeverCrashAndLandAtTheEnds)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float component;
        int clampedPosition; // -1: either end will do
    } cases[] = {
        {inf, 0}, {1e30f, 0}, {-inf, ColourMax}, {-1e30f, ColourMax}, {std::numeric_limits<float>::quiet_NaN(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const int position = std::clamp(positionFromComponent(c.component), 0, ColourMax);
        const int exported = exportColourValue(c.component);
        if (c.clampedPosition < 0)
            continue;
        EXPECT_EQ(position, c.clampedPosition);
        EXPECT_EQ(exported >= ColourMax, c.clampedPosition == 0);
        EXPECT_EQ(exported <= 0, c.clampedPosition == ColourMax);
    }
}
