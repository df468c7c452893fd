#pragma once

#include <GL/gl.h>

#include "image/BmpTexels.h"

class QString;

// Loads the BMP file at Path into a new mipmapped RGBA texture and returns its
// name, leaving it bound to GL_TEXTURE_2D (2D texturing stays disabled).
// Throws std::runtime_error with "Cannot open file <Path>" or
// "Bitmap image is not valid"; no texture name is generated then.
GLuint LoadTexture(const QString& Path);

// Reads a picture of any format Qt reads at Path as texels (bottom row
// first, every alpha kept), under the rules of the backdrop: only a regular
// file, never blocking on the open, read again while it changes, and
// within the BMP decoder's limits, checked against the picture's header
// before any pixel buffer is made. No GL: safe on a worker thread. Throws
// std::runtime_error with "Cannot open file <Path>" (with ": <reason>" where
// one is known) or "Image <Path> is not valid: <reason>".
BmpTexels readImageTexels(const QString& Path);

// A new mipmapped RGBA texture of Texels, as LoadTexture makes it; left bound.
GLuint uploadTexture(const BmpTexels& Texels);
