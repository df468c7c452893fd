#pragma once

#include <QString>

#include <cstdint>

// The material sliders' scales. Every slider has position 0 at the top, and the
// top stands for the largest value: a colour slider (0..255) for the component
// 1.0, the shininess slider (0..128) for 128.
namespace SliderScale {

inline constexpr int ColourMax = 255;
inline constexpr int ShininessMax = 128;

// k = 255 - position as an unsigned 8-bit value; the float nearest to k/255.
float componentFromPosition(int position);

// 128 - position as an unsigned 8-bit value.
std::int32_t shininessFromPosition(int position);

// Where a slider goes for a component: 255 - v * 255 in double precision,
// truncated toward zero. Not clamped: a component outside 0..1 gives a
// position outside the range, and the slider clamps it. Values beyond the
// range of int saturate; NaN goes to the bottom, like 0.
int positionFromComponent(float component);

// 128 - shininess, not clamped.
int positionFromShininess(std::int32_t shininess);

// Value labels: the decimal of 255 - position (colour) or 128 - position.
QString colourLabelText(int position);
QString shininessLabelText(int position);

// The number the material file holds for a component: component * 255 in
// double precision, truncated toward zero. Gives k back for k/255.0f.
// Saturates like positionFromComponent; NaN gives 0.
int exportColourValue(float component);

} // namespace SliderScale
