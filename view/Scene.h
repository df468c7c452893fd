#pragma once

#include <GL/gl.h>

#include "material/Material.h"
#include "view/DropMesh.h"

// Front-face material, five calls.
void ApplyMaterial(const TMaterial& Material);

// Steps of one frame up to, not including, the buffer swap: clear, camera,
// backdrop, rotations, material, the four drops.
void renderFrame(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
                 const TDropMesh& Drop);

// One whole frame: renderFrame, then the swap. Does nothing without a current
// view, so a view that failed to come up costs nothing and harms nothing.
void DrawScene(const TMaterial& Material, float RotationX, float RotationZ, GLuint BackgroundTexture,
               const TDropMesh& Drop);
