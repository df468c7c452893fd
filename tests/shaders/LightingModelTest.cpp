/*
 * Checks the lighting formula on the CPU against colours worked out by hand. Each entry of a table
 * pairs a material and a light with one eye-space point and normal, chosen so that a plausible but
 * wrong formula gives a visibly different colour; one loop runs the table through
 * fixedFunctionColour. A second test covers the predicates that decide whether a light has a cone
 * or fades with distance, and the cosine of the cone's edge.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shaders/LightingModel.h"

namespace {

// The four alphas all differ (0.5, 0.6, 0.7, 0.8), so a result of 0.6 can only be the diffuse one.
// The red, green and blue of the diffuse colour differ too, which shows up swapped components.
TMaterial testMaterial(int shininess)
{
    TMaterial m;
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 0.5f};
    const float diffuse[4] = {0.5f, 0.4f, 0.3f, 0.6f};
    const float specular[4] = {0.25f, 0.25f, 0.25f, 0.7f};
    const float emission[4] = {0.1f, 0.0f, 0.0f, 0.8f};
    std::copy(ambient, ambient + 4, m.Ambient);
    std::copy(diffuse, diffuse + 4, m.Diffuse);
    std::copy(specular, specular + 4, m.Specular);
    std::copy(emission, emission + 4, m.Emission);
    m.Shininess = shininess;
    return m;
}

// With w = 0 the position is a direction towards the light, and the distance to the vertex plays
// no part.
LightSettings directional(float x, float y, float z)
{
    LightSettings light;
    light.position = {x, y, z, 0.0f};
    return light;
}

// With w = 1 the position is a point, here the eye itself, so the vector to the light is the
// negated vertex position.
LightSettings atOrigin()
{
    LightSettings light;
    light.position = {0.0f, 0.0f, 0.0f, 1.0f};
    return light;
}

// The entries are filled by position, so the order of the members matters to every push_back in
// cases().
struct Case {
    const char* what; // and the naive form that goes wrong there
    TMaterial material;
    LightSettings light;
    Vector3 position;
    Vector3 normal;
    Colour expected;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    // (-s, 0, 2s) is the unit vector from the point (1, 0, -2) back to the origin. Used as the
    // normal in the spot cases, it makes N.L exactly 1 there and leaves the cone as the only
    // factor.
    const float s = 1.0f / std::sqrt(5.0f);
    // 0.1 emission and 0.2 * 0.1 scene ambient in red, 0.02 in green and blue.
    all.push_back({"shininess 0 where N.H <= 0 but the light falls: full highlight, not pow(0, 0)",
                   testMaterial(0),
                   directional(1, 0, 0),
                   {0, 0, -5},
                   {0.6f, 0, -0.8f},
                   {0.67f, 0.51f, 0.45f, 0.6f}});
    // N.L is -0.6 while N.H is about +0.14, so the highlight has to be switched off by N.L; only
    // emission and scene ambient remain.
    all.push_back({"shininess 0 where N.L < 0: no highlight, although pow(N.H, 0) = 1",
                   testMaterial(0),
                   directional(1, 0, 0),
                   {0, 0, -5},
                   {-0.6f, 0, 0.8f},
                   {0.12f, 0.02f, 0.02f, 0.6f}});
    // Everything faces the light: red is 0.12 + 0.5 + 0.25 = 0.87.
    all.push_back({"the alpha is the diffuse alpha, not a sum of the terms' alphas",
                   testMaterial(0),
                   directional(0, 0, 1),
                   {0, 0, -5},
                   {0, 0, 1},
                   {0.87f, 0.67f, 0.57f, 0.6f}});
    TMaterial bright = testMaterial(0);
    bright.Diffuse[0] = 1.0f;
    bright.Emission[0] = 1.0f;
    bright.Diffuse[3] = 1.5f;
    // Red would reach 2.45 and alpha 1.5 without the clamp. Green and blue stay below 1 and must
    // come through unchanged.
    all.push_back({"the colour and the alpha are clamped",
                   bright,
                   directional(0, 0, 1),
                   {0, 0, -5},
                   {0, 0, 1},
                   {1.0f, 0.67f, 0.57f, 1.0f}});
    LightSettings local = directional(0, 0, 1);
    local.localViewer = true;
    // The point is 5 from the eye, so the view vector is (-0.6, 0, 0.8). Added to the light's (0,
    // 0, 1) it gives (-0.6, 0, 1.8) of length 1.8974, and N.H = 1.8 / 1.8974 = 0.9486833. A viewer
    // along z would give 1. Shininess 1 passes the cosine on as it is.
    all.push_back({"a local viewer's half vector points to the eye, not along z",
                   testMaterial(1),
                   local,
                   {3, 0, -4},
                   {0, 0, 1},
                   {0.12f + 0.5f + 0.25f * 0.9486833f, 0.02f + 0.4f + 0.25f * 0.9486833f,
                    0.02f + 0.3f + 0.25f * 0.9486833f, 0.6f}});
    LightSettings attenuated = atOrigin();
    attenuated.linearAttenuation = 0.5f;
    attenuated.quadraticAttenuation = 0.25f;
    attenuated.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
    // 1 / (1 + 0.5 * 2 + 0.25 * 4) = 1/3 of ambient, diffuse and highlight.
    all.push_back({"a positional light is attenuated by its distance (ambient too), the scene ambient not",
                   testMaterial(0),
                   attenuated,
                   {0, 0, -2},
                   {0, 0, 1},
                   {0.12f + (0.06f + 0.75f) / 3, 0.02f + (0.06f + 0.65f) / 3, 0.02f + (0.06f + 0.55f) / 3, 0.6f}});
    LightSettings spot = atOrigin();
    spot.spotDirection = {0, 0, -1};
    spot.spotCutoff = 30.0f;
    spot.spotExponent = 2.0f;
    // The cosine to the axis is 2 / sqrt(5) = 0.894, above cos 30 = 0.866. Squared by the exponent
    // it gives the 0.8 in the expected colour.
    all.push_back({"inside the spot, the spot factor is cos^exponent",
                   testMaterial(0),
                   spot,
                   {1, 0, -2},
                   {-s, 0, 2 * s},
                   {0.12f + 0.8f * 0.75f, 0.02f + 0.8f * 0.65f, 0.02f + 0.8f * 0.55f, 0.6f}});
    // The point lies about 46 degrees off the axis, beyond the cutoff of 30. The normal still
    // faces the light, so only the cone can darken it.
    all.push_back({"outside the spot, nothing of the light",
                   testMaterial(0),
                   spot,
                   {2, 0, -1.9f},
                   {-s, 0, 2 * s},
                   {0.12f, 0.02f, 0.02f, 0.6f}});
    LightSettings directionalSpot = directional(0, 0, 1);
    directionalSpot.spotDirection = {1, 0, 0};
    directionalSpot.spotCutoff = 5.0f;
    // The spot axis is at right angles to the light's direction and the cutoff is 5 degrees; a
    // cone test would leave this point dark.
    all.push_back({"a directional light has no spot (as in Mesa)",
                   testMaterial(0),
                   directionalSpot,
                   {0, 0, -5},
                   {0, 0, 1},
                   {0.87f, 0.67f, 0.57f, 0.6f}});
    all.push_back({"the normal is normalised",
                   testMaterial(0),
                   directional(0, 0, 1),
                   {0, 0, -5},
                   {0, 0, 7},
                   {0.87f, 0.67f, 0.57f, 0.6f}});
    return all;
}

} // namespace

TEST(LightingModel, KnownColoursWhereNaivePortsGoWrong)
{
    for (const Case& c : cases()) {
        const Colour colour = fixedFunctionColour(c.material, c.light, c.position, c.normal);
        // The tolerance covers float rounding only and is far smaller than the gap to any of the
        // naive results.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(colour[i], c.expected[i], 2e-6f) << c.what << ", component " << i;
    }
}

TEST(LightingModel, SpotAndAttenuationOnlyForPositionalLights)
{
    LightSettings light;
    light.spotCutoff = 10.0f;
    light.linearAttenuation = 1.0f;
    // Cutoff and attenuation are set, but w is still 0, and that alone must rule both out. Setting
    // w to 1 below turns both on.
    EXPECT_FALSE(isSpot(light));
    EXPECT_FALSE(isAttenuated(light));
    light.position[3] = 1.0f;
    EXPECT_TRUE(isSpot(light));
    EXPECT_TRUE(isAttenuated(light));
    EXPECT_FALSE(isAttenuated(LightSettings{.position = {0, 0, 0, 1}}));
    EXPECT_FLOAT_EQ(spotCosCutoff(light), std::cos(10.0f * 3.14159265f / 180.0f));
    light.spotCutoff = 90.0f;
    // The float nearest to 90 degrees in radians can have a cosine just below zero, which would
    // widen the cone past the half space.
    EXPECT_GE(spotCosCutoff(light), 0.0f);
    light.spotCutoff = 180.0f;
    // Compared exactly: 180 stands for no cone, and a value slightly above -1 could exclude a
    // point straight behind the light.
    EXPECT_EQ(spotCosCutoff(light), -1.0f);
}
