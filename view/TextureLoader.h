#pragma once

#include <GL/gl.h>

class QString;

// Loads the BMP file at Path into a new mipmapped RGBA texture and returns its
// name, leaving it bound to GL_TEXTURE_2D (2D texturing stays disabled).
// Throws std::runtime_error with "Cannot open file <Path>" or
// "Bitmap image is not valid"; no texture name is generated then.
GLuint LoadTexture(const QString& Path);
