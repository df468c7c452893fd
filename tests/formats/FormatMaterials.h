/*
 * Builds the named sample materials for the export tests, plus a helper to compare floats exactly.
 * Slider numbers pass through fromNumbers to become a TMaterial; presets() uses it throughout,
 * odd() starts from it or sets floats directly. all() joins both lists, presets first.
 */
#pragma once

#include "material/ClassicMaterials.h"
#include "material/Material.h"
#include "material/MaterialNumbers.h"
#include "material/SliderScale.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The materials the export tests write: the 25 presets as the sliders set
// them, and a few off the usual values.
namespace FormatMaterials {

// The name labels failures and is also handed to materialMtl, so it ends up in the exported text.
struct Named {
    std::string name;
    TMaterial material;
};

// Numbers run opposite to slider positions, hence the subtraction from ColourMax. The flat index
// splits into group and component: number 6 goes to colours[1][2], which is Diffuse[2].
inline TMaterial fromNumbers(const MaterialNumbers& numbers)
{
    TMaterial m;
    float* colours[4] = {m.Ambient, m.Diffuse, m.Specular, m.Emission};
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = SliderScale::componentFromPosition(SliderScale::ColourMax - numbers.colours[i]);
    m.Shininess = numbers.shininess;
    return m;
}

inline std::vector<Named> presets()
{
    std::vector<Named> all{{"OpenGL defaults", fromNumbers(openGLDefaultNumbers())}};
    for (const ClassicMaterial& preset : classicMaterials())
        all.push_back({preset.name, fromNumbers(presetNumbers(preset))});
    return all;
}

// Floats no slider gives, where a fixed number of digits would round, small
// ones that need an exponent, both ends of the sliders, translucency.
inline std::vector<Named> odd()
{
    std::vector<Named> all;
    all.push_back({"constructor defaults", TMaterial()});
    TMaterial m;
    // The rows of three do not match the groups of four: Diffuse begins at 1 / 3.0f and its alpha
    // is 0.5f.
    const float values[16] = {0.1f,         1e-5f,    std::nextafter(1.0f, 0.0f),
                              0.0f,         1 / 3.0f, 2 / 3.0f,
                              0.999f,       0.5f,     1 / 255.0f,
                              254 / 255.0f, 0.7f,     1.0f,
                              0.3f,         0.0f,     1e-7f,
                              0.25f};
    float* colours[4] = {m.Ambient, m.Diffuse, m.Specular, m.Emission};
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = values[i];
    m.Shininess = 128;
    all.push_back({"off the grid", m});
    TMaterial ends = fromNumbers(presetNumbers(classicMaterials()[0]));
    for (int c = 0; c < 4; ++c) {
        ends.Ambient[c] = 1.0f;
        ends.Emission[c] = 0.0f;
    }
    ends.Diffuse[3] = 0.0f; // invisible drops
    ends.Shininess = 1;
    all.push_back({"ends", ends});
    TMaterial translucent = fromNumbers(presetNumbers(classicMaterials()[1]));
    // This 100 is a slider position, so nothing is subtracted from ColourMax here.
    translucent.Diffuse[3] = SliderScale::componentFromPosition(100);
    all.push_back({"translucent", translucent});
    return all;
}

inline std::vector<Named> all()
{
    std::vector<Named> result = presets();
    for (Named& n : odd())
        result.push_back(std::move(n));
    return result;
}

// Copies the bytes, so 0.0f and -0.0f differ, which == would miss.
inline std::uint32_t bits(float value)
{
    std::uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

} // namespace FormatMaterials
