/*
 * Converts a material from floats to the file's integers, and those to slider positions or a line
 * of text. MaterialNumbers is the form in between, with the shininess kept apart from the colours.
 * numberOf picks between the two by a table row.
 */
#include "material/MaterialNumbers.h"

#include "material/MaterialValues.h"
#include "material/SliderScale.h"

#include <string>

MaterialNumbers materialNumbers(const TMaterial& material)
{
    MaterialNumbers numbers;
    const float* colours[4] = {material.Ambient, material.Diffuse, material.Specular, material.Emission};
    // i / 4 picks the colour and i % 4 the component, so i = 6 is diffuse blue. A component of 0.5
    // gives 127, as 127.5 is truncated.
    for (int i = 0; i < 16; ++i)
        numbers.colours[i] = SliderScale::exportColourValue(colours[i / 4][i % 4]);
    numbers.shininess = material.Shininess;
    return numbers;
}

std::array<int, 17> sliderPositions(const MaterialNumbers& numbers)
{
    std::array<int, 17> positions{};
    // Colour 52 gives position 203 and shininess 0 gives 128; numbers outside their range are not
    // clamped here.
    for (const MaterialValue& value : MaterialValues)
        positions[value.index] = value.maximum - numberOf(numbers, value);
    return positions;
}

std::string materialNumbersText(const MaterialNumbers& numbers)
{
    std::string text;
    auto group = [&](int first) {
        for (int i = first; i < first + 4; ++i)
            text += std::to_string(numbers.colours[i]) + (i + 1 < first + 4 ? " " : "");
    };
    group(0);
    text += " / ";
    group(4);
    text += " / ";
    group(8);
    text += " / " + std::to_string(numbers.shininess) + " / ";
    group(12);
    return text;
}

int numberOf(const MaterialNumbers& numbers, const MaterialValue& value)
{
    return value.isShininess ? numbers.shininess : numbers.colours[value.index];
}

int& numberOf(MaterialNumbers& numbers, const MaterialValue& value)
{
    return value.isShininess ? numbers.shininess : numbers.colours[value.index];
}
