/*
 * Supplies the inputs the shader tests loop over: materials made from slider numbers, named light
 * set-ups, and tables of dialects and lighting rates. Some tests also pick lights by index or
 * build case names from the light names, so the order and the names are part of what callers rely
 * on.
 */
#pragma once

#include "material/ClassicMaterials.h"
#include "material/Material.h"
#include "material/MaterialNumbers.h"
#include "material/SliderState.h"
#include "scene/Scene.h"
#include "shaders/LightingShader.h"

#include <random>
#include <string>
#include <vector>

// Materials and lights the shader tests share.
namespace ShaderCases {

inline TMaterial materialOf(const MaterialNumbers& numbers)
{
    return stateMaterial(stateWithNumbers(SliderState{}, numbers));
}

// Random slider numbers from a fixed seed: the same materials every run.
inline std::vector<TMaterial> randomMaterials(int count, unsigned seed = 20261229)
{
    // The standard fixes this engine's sequence but leaves the distributions' mapping to the
    // library, so another standard library can give other materials for the same seed.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> colour(0, 255);
    std::uniform_int_distribution<int> shininess(0, 128);
    std::vector<TMaterial> materials;
    for (int i = 0; i < count; ++i) {
        MaterialNumbers numbers;
        // Colours are drawn first and shininess last. Material k therefore depends on the seed
        // alone and not on count: randomMaterials(3)[2] equals randomMaterials(20)[2].
        for (int& c : numbers.colours)
            c = colour(random);
        numbers.shininess = shininess(random);
        materials.push_back(materialOf(numbers));
    }
    return materials;
}

struct NamedLight {
    const char* name;
    LightSettings light;
};

// The design's light and one of each kind the light settings make.
inline std::vector<NamedLight> lights()
{
    std::vector<NamedLight> all;
    all.push_back({"directional", LightSettings{}});
    LightSettings positional;
    positional.position = {2.0f, 3.0f, -4.0f, 1.0f};
    // By GL's formula the factor at distance 5 is 1 / (0.5 + 0.25 + 0.25) = 1, and at distance 10
    // it is 1 / (0.5 + 0.5 + 1) = 0.5.
    positional.constantAttenuation = 0.5f;
    positional.linearAttenuation = 0.05f;
    positional.quadraticAttenuation = 0.01f;
    positional.ambient = {0.2f, 0.1f, 0.05f, 1.0f};
    all.push_back({"positional, attenuated", positional});
    LightSettings spot;
    // In eye space the cone's radius is 6 * tan 15°, about 1.6, at the depth of a body centred 8
    // in front of the eye.
    spot.position = {0.0f, 0.0f, -2.0f, 1.0f};
    spot.spotDirection = {0.0f, 0.0f, -1.0f};
    spot.spotCutoff = 15.0f;
    spot.spotExponent = 10.0f;
    spot.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    all.push_back({"spot", spot});
    LightSettings local;
    local.position = {-3.0f, 1.0f, 1.0f, 1.0f};
    local.localViewer = true;
    all.push_back({"positional, local viewer", local});
    LightSettings localDirectional;
    localDirectional.localViewer = true;
    localDirectional.sceneAmbient = {0.3f, 0.2f, 0.1f, 1.0f};
    all.push_back({"directional, local viewer", localDirectional});
    LightSettings twoSided;
    twoSided.twoSided = true;
    twoSided.specular = {0.5f, 1.0f, 0.25f, 1.0f};
    all.push_back({"two-sided", twoSided});
    return all;
}

inline const char* dialectName(GlslDialect dialect)
{
    switch (dialect) {
    case GlslDialect::Compatibility110:
        return "1.10";
    case GlslDialect::Core330:
        return "3.30 core";
    case GlslDialect::Es300:
        return "ES 3.00";
    case GlslDialect::Vulkan450:
        return "4.50 Vulkan";
    }
    return "?";
}

inline constexpr GlslDialect Dialects[] = {GlslDialect::Compatibility110, GlslDialect::Core330, GlslDialect::Es300,
                                           GlslDialect::Vulkan450};
inline constexpr LightingRate Rates[] = {LightingRate::PerVertex, LightingRate::PerPixel};

} // namespace ShaderCases
