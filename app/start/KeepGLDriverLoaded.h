#pragma once

// In sanitizer builds, pins the OpenGL driver libraries loaded so far (Mesa's
// *_dri.so) for the rest of the process. Call it once the GL context exists.
// Does nothing in other builds.
void keepGlDriverLoaded();
