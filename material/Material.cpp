/*
 * Starts each material with opaque colours and zero shininess.
 */
#include "material/Material.h"

TMaterial::TMaterial()
    : Ambient{0.2f, 0.2f, 0.2f, 1.0f}, Diffuse{0.8f, 0.8f, 0.8f, 1.0f}, Specular{0.0f, 0.0f, 0.0f, 1.0f},
      Shininess(0), Emission{0.0f, 0.0f, 0.0f, 1.0f}
{
}
