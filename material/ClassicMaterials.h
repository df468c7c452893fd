#pragma once

#include "material/MaterialNumbers.h"

#include <span>
#include <string>

// A named material of the presets menu: red, green and blue of three
// colours (alpha 1, emission 0 0 0 1) and the shininess as a fraction of 128.
struct ClassicMaterial {
    const char* name;
    double ambient[3];
    double diffuse[3];
    double specular[3];
    double shininessFraction;
};

// The classic fixed-function table, in the order of ClassicMaterials.tsv,
// names with a capital first letter; made from that file at build time.
std::span<const ClassicMaterial> classicMaterials();

// The numbers a preset sets: every component the integer nearest to
// value * 255, the shininess the integer nearest to fraction * 128.
MaterialNumbers presetNumbers(const ClassicMaterial& preset);

// "OpenGL defaults": the TMaterial constructor's values, rounded the same way.
MaterialNumbers openGLDefaultNumbers();
