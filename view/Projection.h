#pragma once

// The arguments the view gives gluPerspective for a panel of Width x Height
// pixels. Plain numbers, so they can be checked exactly: GL keeps the matrix
// in single precision and would hide a near plane that is off in the last
// bits of a double.
struct Perspective {
    double FovY;   // vertical field of view, degrees
    double Aspect; // width over height
    double Near;
    double Far;
};

// A height below 1 counts as 1, so the aspect ratio stays finite.
Perspective viewPerspective(int Width, int Height);
