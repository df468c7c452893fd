#include "view/Projection.h"

#include <gtest/gtest.h>

// Exact doubles: GL rounds the matrix to single precision, so a query in a
// context could not tell these apart from near misses.
TEST(ViewPerspective, ArgumentsForPanelSizes)
{
    const struct {
        int width, height;
        double aspect;
    } cases[] = {
        {648, 665, 648.0 / 665.0}, // the design size; 648.0f / 665.0f would differ
        {992, 3, 992.0 / 3.0},     {7, 1000, 7.0 / 1000.0},
        {300, 1, 300.0},           {300, 0, 300.0}, // a height below 1 counts as 1
        {300, -5, 300.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Perspective p = viewPerspective(c.width, c.height);
        EXPECT_EQ(p.FovY, 45.0);
        EXPECT_EQ(p.Aspect, c.aspect);
        EXPECT_EQ(p.Near, 0.10000000149011612); // the float 0.1, widened
        EXPECT_NE(p.Near, 0.1);
        EXPECT_EQ(p.Far, 100.0);
    }
}
