/*
 * Works out on the CPU, in float, the colour one light gives a single point in eye space. The
 * tests for a spot and for attenuation decide which factors apply, and the shader text generator
 * asks the same functions, so both include the same terms. Nothing is kept between calls.
 */
#include "shaders/LightingModel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

float dot(const Vector3& a, const Vector3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero vector comes back as it is, since dividing by its length would give NaN. That happens to
// the half vector when the light stands exactly opposite the viewer; its highlight base is then 0.
Vector3 normalised(const Vector3& v)
{
    const float length = std::sqrt(dot(v, v));
    if (length == 0.0f)
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

float spotCosCutoff(const LightSettings& light)
{
    // No spot: cos 180 degrees. Otherwise as GL keeps it: in float, never
    // below 0 (the cut-off is at most 90).
    if (light.spotCutoff == 180.0f)
        return -1.0f;
    // A cut-off of 60 gives 0.5.
    return std::max(0.0f, float(std::cos(double(light.spotCutoff) * std::numbers::pi / 180.0)));
}

bool isSpot(const LightSettings& light)
{
    return !light.isDirectional() && light.spotCutoff != 180.0f;
}

bool isAttenuated(const LightSettings& light)
{
    return !light.isDirectional() &&
           (light.constantAttenuation != 1.0f || light.linearAttenuation != 0.0f || light.quadraticAttenuation != 0.0f);
}

Colour fixedFunctionColour(const TMaterial& material, const LightSettings& light, const Vector3& eyePosition,
                           const Vector3& eyeNormal)
{
    const Vector3 n = normalised(eyeNormal);
    Vector3 toLight;
    // Stays 0 for a directional light, where isAttenuated is false and nothing reads it.
    float distance = 0.0f;
    if (light.isDirectional()) {
        toLight = normalised({light.position[0], light.position[1], light.position[2]});
    } else {
        // Not zero here, as w = 0 took the other branch. Position (2, 4, 6, 2) stands for the
        // point (1, 2, 3).
        const float w = light.position[3];
        const Vector3 v{light.position[0] / w - eyePosition[0], light.position[1] / w - eyePosition[1],
                        light.position[2] / w - eyePosition[2]};
        distance = std::sqrt(dot(v, v));
        toLight = normalised(v);
    }
    float factor = 1.0f;
    if (isAttenuated(light))
        factor = 1.0f / (light.constantAttenuation + light.linearAttenuation * distance +
                         light.quadraticAttenuation * distance * distance);
    if (isSpot(light)) {
        const Vector3 spotDirection = normalised(light.spotDirection);
        // Negated because toLight runs towards the lamp and the spot direction away from it: 1 on
        // the axis, falling towards the edge. A point exactly on the edge is already dark.
        const float spotDot = -dot(toLight, spotDirection);
        if (spotDot > spotCosCutoff(light))
            factor *= light.spotExponent == 0.0f ? 1.0f : std::pow(spotDot, light.spotExponent);
        else
            factor = 0.0f;
    }
    const Vector3 toViewer =
        light.localViewer ? normalised({-eyePosition[0], -eyePosition[1], -eyePosition[2]}) : Vector3{0.0f, 0.0f, 1.0f};
    const Vector3 half = normalised({toLight[0] + toViewer[0], toLight[1] + toViewer[1], toLight[2] + toViewer[2]});
    const float nDotL = dot(n, toLight);
    const float diffuse = std::max(nDotL, 0.0f);
    const float nDotH = std::max(dot(n, half), 0.0f);
    const auto shininess = float(material.Shininess);
    // 0^0 is 1 in GL's equation; the highlight is only where the light falls.
    const float specular = nDotL <= 0.0f ? 0.0f : (shininess == 0.0f ? 1.0f : std::pow(nDotH, shininess));

    Colour colour;
    for (int i = 0; i < 3; ++i) {
        const float lit = material.Ambient[i] * light.ambient[i] + diffuse * material.Diffuse[i] * light.diffuse[i] +
                          specular * material.Specular[i] * light.specular[i];
        // Emission and scene ambient stay outside the factor, so they remain beyond the cone. With
        // emission 0.1, scene part 0.02, factor 0.5 and lit 0.8 the sum is 0.52.
        const float sum = material.Emission[i] + material.Ambient[i] * light.sceneAmbient[i] + factor * lit;
        colour[i] = std::clamp(sum, 0.0f, 1.0f);
    }
    colour[3] = std::clamp(material.Diffuse[3], 0.0f, 1.0f);
    return colour;
}
