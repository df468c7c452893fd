#include "material/SliderScale.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace SliderScale {

namespace {

// Truncation toward zero without the undefined behaviour of casting a double
// that int cannot hold.
int truncateToInt(double value, int whenNaN)
{
    if (std::isnan(value))
        return whenNaN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

float componentFromPosition(int position)
{
    const auto k = static_cast<std::uint8_t>(ColourMax - position);
    // Single-precision division yields exactly the float nearest to k/255.
    return static_cast<float>(k) / 255.0f;
}

std::int32_t shininessFromPosition(int position)
{
    return static_cast<std::uint8_t>(ShininessMax - position);
}

int positionFromComponent(float component)
{
    return truncateToInt(255.0 - static_cast<double>(component) * 255.0, ColourMax);
}

int positionFromShininess(std::int32_t shininess)
{
    // In 64 bits, so that no shininess overflows.
    const std::int64_t position = std::int64_t{ShininessMax} - shininess;
    return position > INT_MAX ? INT_MAX : static_cast<int>(position);
}

QString colourLabelText(int position)
{
    return QString::number(ColourMax - position);
}

QString shininessLabelText(int position)
{
    return QString::number(ShininessMax - position);
}

int exportColourValue(float component)
{
    return truncateToInt(static_cast<double>(component) * 255.0, 0);
}

} // namespace SliderScale
