#pragma once

// The turn angles stay within +-360 degrees: beyond +360 or -360 an angle
// goes back by whole turns. 360 and -360 themselves stay. The keys (one
// degree a tick) and the mouse (any number of degrees a move) share it.
float wrapTurnAngle(float degrees);
