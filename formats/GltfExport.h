#pragma once

#include "material/Material.h"
#include "material/MaterialNumbers.h"

#include <QByteArray>

#include <array>
#include <string>
#include <string_view>

// The material as a glTF 2.0 asset: one physically based material on a small
// sphere, so that any glTF viewer shows it at once. The Phong material is
// converted as the README's "glTF" section says:
//   baseColorFactor      the diffuse colour, sRGB display values made linear,
//                        alpha the diffuse alpha (alphaMode BLEND below 1)
//   metallicFactor       0
//   roughnessFactor      sqrt(2 / (n + 2)), n the shininess 0..128
//   KHR_materials_specular.specularColorFactor   the specular colour, linear
//   emissiveFactor       the emission, linear (never above 1, so
//                        KHR_materials_emissive_strength is never needed)
// and the material's "extras" keep what glTF has no place for (the ambient
// colour, the ambient, specular and emission alphas) with all 17 slider
// numbers, so reading the file back gives the same sliders.

// The exact sRGB transfer functions (IEC 61966-2-1), in double precision.
double srgbToLinear(double value);
double linearToSrgb(double value);

// The Blinn-Phong-equivalent roughness of a GL shininess, and back; a
// roughness of 0 or less gives an infinite shininess.
double roughnessFromShininess(double shininess);
double shininessFromRoughness(double roughness);

// The factors the file holds for a material, as the floats written.
struct GltfFactors {
    std::array<float, 4> baseColor{};
    float metallic = 0;
    float roughness = 1;
    std::array<float, 3> specularColor{};
    std::array<float, 3> emissive{};
    bool blend = false;

    bool operator==(const GltfFactors&) const = default;
};
GltfFactors gltfFactors(const TMaterial& m);

// The material of the sliders' numbers, as the view makes it.
TMaterial materialOfNumbers(const MaterialNumbers& numbers);

// Name names the material in the file; an empty one gives "Material".
// The material object alone, as the file's "materials" array holds it: what
// the reader compares a file's material with.
std::string gltfMaterialJson(const TMaterial& m, std::string_view name);
// A .gltf file: JSON with the buffer as a base64 data URI.
std::string materialGltf(const TMaterial& m, std::string_view name);
// A .glb file: the same JSON chunk, the buffer in the BIN chunk.
QByteArray materialGlb(const TMaterial& m, std::string_view name);
