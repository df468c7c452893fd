#pragma once

#include "material/Material.h"

#include <QStringList>

// The material file: 23 lines, the four colours as numbers 0..255 and the
// shininess, each under its bracketed section name. Written, never read.
// Lines come without line ends; the writer adds CR LF to every one.
QStringList materialFileLines(const TMaterial& material);

// The fixed lines of the file, as the writer writes and the reader expects
// them (the reader also takes the header without its spelling slip).
namespace MaterialFileText {
inline constexpr const char* Header = "#This file contains values off all material parameters";
inline constexpr const char* Ambient = "[Ambient]";
inline constexpr const char* Diffuse = "[Diffuse]";
inline constexpr const char* Specular = "[Specular]";
inline constexpr const char* Shininess = "[Shininess]";
inline constexpr const char* Emission = "[Emission]";
} // namespace MaterialFileText
