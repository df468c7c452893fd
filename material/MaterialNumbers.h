#pragma once

#include "material/Material.h"

#include <array>
#include <string>

// A material as the file writes it: the integers of the sixteen colour
// sliders (TrackBar1 .. TrackBar16 order: ambient, diffuse, specular,
// emission, each red, green, blue, alpha) in 0..255, and the shininess in
// 0..128. Presets, loaded files and pasted text all arrive in this form.
struct MaterialNumbers {
    std::array<int, 16> colours{};
    int shininess = 0;

    bool operator==(const MaterialNumbers&) const = default;
};

struct MaterialValue;

// The number a row of MaterialValues describes.
int numberOf(const MaterialNumbers& numbers, const MaterialValue& value);
int& numberOf(MaterialNumbers& numbers, const MaterialValue& value);

// The numbers the export writes for a material.
MaterialNumbers materialNumbers(const TMaterial& material);

// The slider positions that give these numbers: 255 - k and 128 - shininess,
// the colour sliders first, the shininess slider last.
std::array<int, 17> sliderPositions(const MaterialNumbers& numbers);

// "52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255": the file's
// order, ambient, diffuse, specular, shininess, emission.
std::string materialNumbersText(const MaterialNumbers& numbers);
