#include "view/Projection.h"

Perspective viewPerspective(int Width, int Height)
{
    const int height = Height < 1 ? 1 : Height;
    // The near plane is the single-precision 0.1 widened to double, not the
    // double 0.1.
    return {45.0, static_cast<double>(Width) / static_cast<double>(height), static_cast<double>(0.1f), 100.0};
}
