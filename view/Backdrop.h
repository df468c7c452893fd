#pragma once

#include <GL/gl.h>

#include <QString>

#include <cstdint>
#include <vector>

#include "image/BmpTexels.h"
#include "scene/Scene.h"

// The backdrops other than the design's picture (which the frame draws as
// designed): a plain colour, grey checks to judge translucency, none
// (the clear colour's black), or a picture the user chose. Drawn where the
// picture is, unlit and unturned, leaving the current colour white and
// texturing off as the picture does.
void drawOtherBackdrop(const BackdropSettings& Backdrop);

// The checkerboard: Squares x Squares squares of Side texels each, light and
// dark grey, bottom row first.
BmpTexels checkerboardTexels(int Squares = 8, int Side = 8);

// A picture read for Path (readImageTexels) to be shown while the backdrop
// is that file. It is made a texture at the next frame, in the context
// current then; pictures read earlier stay, so undo and redo find theirs.
void setBackdropImage(const QString& Path, BmpTexels Texels);
bool hasBackdropImage(const QString& Path);
