#pragma once

#include <cstdint>

// The material the view is lit with. Colour components are in 0..1, red,
// green, blue, alpha; the field order matches the one the drawing code and
// the export walk through.
struct TMaterial {
    float Ambient[4];
    float Diffuse[4];
    float Specular[4];
    std::int32_t Shininess;
    float Emission[4];

    // OpenGL's own initial material values.
    TMaterial();
};
