/*
 * Turns presets and the OpenGL defaults into the integer form that loaded files also arrive in.
 * Both conversions round through one helper, so equal fractions give equal numbers whichever of
 * them produced them.
 */
#include "material/ClassicMaterials.h"

#include "material/SliderScale.h"

#include <cmath>

namespace {

const ClassicMaterial Table[] = {
#include "ClassicMaterialsTable.inc"
};

int nearest(double value, int scale)
{
    // Rounds rather than truncates: a shininess fraction of 0.6 gives 76.8 and so 77, not 76.
    return static_cast<int>(std::lround(value * scale));
}

} // namespace

std::span<const ClassicMaterial> classicMaterials()
{
    return Table;
}

MaterialNumbers presetNumbers(const ClassicMaterial& preset)
{
    MaterialNumbers numbers;
    const double* colours[3] = {preset.ambient, preset.diffuse, preset.specular};
    for (int group = 0; group < 3; ++group) {
        for (int c = 0; c < 3; ++c)
            numbers.colours[group * 4 + c] = nearest(colours[group][c], SliderScale::ColourMax);
        numbers.colours[group * 4 + 3] = SliderScale::ColourMax;
    }
    // Slots 12 to 14 are not written here; they keep the zeros that MaterialNumbers starts with.
    numbers.colours[15] = SliderScale::ColourMax; // emission 0 0 0, alpha 1
    numbers.shininess = nearest(preset.shininessFraction, SliderScale::ShininessMax);
    return numbers;
}

MaterialNumbers openGLDefaultNumbers()
{
    const TMaterial defaults;
    MaterialNumbers numbers;
    const float* colours[4] = {defaults.Ambient, defaults.Diffuse, defaults.Specular, defaults.Emission};
    for (int i = 0; i < 16; ++i)
        numbers.colours[i] = nearest(colours[i / 4][i % 4], SliderScale::ColourMax);
    // Already an integer, so it is copied without scaling.
    numbers.shininess = defaults.Shininess;
    return numbers;
}
