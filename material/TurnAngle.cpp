#include "material/TurnAngle.h"

#include <cmath>

float wrapTurnAngle(float degrees)
{
    // Turn by turn, as a 32-bit float subtraction each: a key's step never
    // needs more than one, a single fast drag may pass several. So large an
    // angle that taking off one turn leaves it as it was is brought into
    // range at once; an infinite one has no turn to take off.
    if (!std::isfinite(degrees))
        return degrees;
    if (std::fabs(degrees) > 1.0e6f)
        degrees = std::fmod(degrees, 360.0f);
    while (degrees > 360.0f)
        degrees = degrees - 360.0f;
    while (degrees < -360.0f)
        degrees = degrees + 360.0f;
    return degrees;
}
