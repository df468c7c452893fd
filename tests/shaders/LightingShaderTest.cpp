/*
 * Checks the generated GLSL as text, without a GL context. Constants are picked out of the text
 * and compared bit for bit with the material and light they came from, and whole texts go back
 * through the material import to show that the numbers survive the round trip. Further tests scan
 * every combination of light, dialect and rate for built-in names the dialect may not use, and
 * check how a lamp fixed to the bodies is turned into eye space or left to uniforms.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <regex>

#include "formats/MaterialImport.h"
#include "shaders/LightingShader.h"
#include "tests/shaders/ShaderCases.h"

using namespace ShaderCases;

namespace {

// The floats of the constant Name, as a reader of GLSL reads them.
std::vector<float> constantValues(const std::string& text, const std::string& name)
{
    // Takes vectors and single floats alike: "const vec4 sceneAmbient = vec4(0.2, 0.2, 0.2, 1.0);"
    // captures the four numbers between the brackets, "const float x = 1.0;" just the one. The
    // name goes into the pattern as it is, so it must hold no regex characters.
    const std::regex line("const (?:vec[234]|float) " + name + " = (?:vec[234]\\()?([^;)]*)\\)?;");
    std::smatch match;
    // A constant that is absent gives an empty list, which sameBits() rejects by its count.
    if (!std::regex_search(text, match, line))
        return {};
    std::vector<float> values;
    const std::string list = match[1];
    const char* at = list.c_str();
    while (*at) {
        char* end = nullptr;
        // strtof rounds to the nearest float, so a text with enough digits gives back the very
        // same bits.
        values.push_back(std::strtof(at, &end));
        at = end;
        while (*at == ',' || *at == ' ')
            ++at;
    }
    return values;
}

// Stricter than ==, as it also tells 0.0 from -0.0. The count is checked first, so memcmp never
// reads past the values that were read.
bool sameBits(const std::vector<float>& read, const float* expected, std::size_t count)
{
    return read.size() == count && std::memcmp(read.data(), expected, count * sizeof(float)) == 0;
}

MaterialNumbers readBack(const std::string& text)
{
    const auto read = importMaterials(QByteArray::fromStdString(text), QStringLiteral("shader"));
    EXPECT_EQ(read.size(), 1u);
    // The expectation above does not stop the test, so an empty result needs a value of its own
    // here; front() on an empty list is undefined.
    return read.empty() ? MaterialNumbers{} : read.front().numbers;
}

} // namespace

TEST(LightingShader, FloatsAreWrittenSoTheyReadBackExactly)
{
    // A whole number keeps its ".0", without which GLSL would see an int. The other texts are as
    // short as they can be and still read back: 0.1 needs one digit, 52 / 255 needs eight.
    EXPECT_EQ(glslFloat(1.0f), "1.0");
    EXPECT_EQ(glslFloat(0.1f), "0.1");
    EXPECT_EQ(glslFloat(-1.0f), "-1.0");
    EXPECT_EQ(glslFloat(1e-5f), "1.0e-05");
    EXPECT_EQ(glslFloat(float(52) / 255.0f), "0.20392157");

    LightSettings light;
    // The values are picked to be awkward in decimal: thirds, a negative tiny number, a large one.
    // With w = 1, a cutoff below 90 and a linear term, the light is both a spot and attenuated, so
    // those constants are in the text to be found.
    light.position = {0.1f, -1e-5f, 3.0e7f, 1.0f};
    light.ambient = {1.0f / 3.0f, 0.7f, 0.123456789f, 1.0f};
    light.spotDirection = {0.3f, -0.6f, 0.9f};
    light.spotCutoff = 33.3f;
    light.linearAttenuation = 0.0123f;
    for (const TMaterial& m : randomMaterials(20)) {
        const std::string text = lightingFunction(m, light);
        EXPECT_TRUE(sameBits(constantValues(text, "materialAmbient"), m.Ambient, 4));
        EXPECT_TRUE(sameBits(constantValues(text, "materialDiffuse"), m.Diffuse, 4));
        EXPECT_TRUE(sameBits(constantValues(text, "materialSpecular"), m.Specular, 4));
        EXPECT_TRUE(sameBits(constantValues(text, "materialEmission"), m.Emission, 4));
        // The material holds an int while the shader constant is a float, so it is converted
        // before the bits are compared.
        const float shininess = float(m.Shininess);
        EXPECT_TRUE(sameBits(constantValues(text, "materialShininess"), &shininess, 1));
        EXPECT_TRUE(sameBits(constantValues(text, "lightPosition"), light.position.data(), 4));
        EXPECT_TRUE(sameBits(constantValues(text, "lightAmbient"), light.ambient.data(), 4));
        EXPECT_TRUE(sameBits(constantValues(text, "lightSpotDirection"), light.spotDirection.data(), 3));
        // The order is constant, linear, quadratic; the first and last are the defaults, since the
        // test sets only the linear term.
        const float attenuation[3] = {1.0f, 0.0123f, 0.0f};
        EXPECT_TRUE(sameBits(constantValues(text, "lightAttenuation"), attenuation, 3));
        EXPECT_TRUE(sameBits(constantValues(text, "sceneAmbient"), light.sceneAmbient.data(), 4));
    }
}

// The first line carries the 17 numbers: every program and the function
// load and paste back to the same sliders.
TEST(LightingShader, EveryTextReadsBackToTheSameSliders)
{
    // Random materials alone could miss the values users meet most, so all the classic presets are
    // added.
    std::vector<TMaterial> materials = randomMaterials(5);
    for (const ClassicMaterial& preset : classicMaterials())
        materials.push_back(materialOf(presetNumbers(preset)));
    for (const TMaterial& m : materials) {
        const MaterialNumbers numbers = materialNumbers(m);
        EXPECT_EQ(readBack(lightingFunction(m, LightSettings{})), numbers);
        for (const GlslDialect dialect : Dialects)
            for (const LightingRate rate : Rates) {
                const GlslProgram program = lightingProgram(m, lights()[1].light, dialect, rate);
                // The stages are read one at a time, because each must carry the numbers by
                // itself: a user may load or paste just one of them.
                EXPECT_EQ(readBack(program.vertex), numbers) << dialectName(dialect);
                EXPECT_EQ(readBack(program.fragment), numbers) << dialectName(dialect);
            }
    }
}

// Each dialect reads only what its programs provide: the 1.10 program takes
// nothing of GL's lighting state, the others nothing of GL's at all.
TEST(LightingShader, EachDialectUsesOnlyWhatItsProgramsProvide)
{
    // The scan covers the whole text, comments included, so a built-in that is only mentioned in a
    // comment counts as used.
    const std::regex builtIn("gl_[A-Za-z]+");
    for (const NamedLight& light : lights())
        for (const GlslDialect dialect : Dialects)
            for (const LightingRate rate : Rates) {
                const GlslProgram program = lightingProgram(TMaterial{}, light.light, dialect, rate);
                for (const std::string* text : {&program.vertex, &program.fragment}) {
                    std::set<std::string> used;
                    for (auto it = std::sregex_iterator(text->begin(), text->end(), builtIn);
                         it != std::sregex_iterator(); ++it)
                        used.insert(it->str());
                    // One list serves both stages, although gl_Position belongs to the vertex
                    // stage and gl_FrontFacing to the fragment stage. State such as gl_LightSource
                    // is in no list, so light and material can only come from the text's own
                    // declarations.
                    std::set<std::string> allowed = {"gl_Position", "gl_FrontFacing"};
                    if (dialect == GlslDialect::Compatibility110)
                        allowed.insert({"gl_Vertex", "gl_Normal", "gl_ModelViewMatrix", "gl_NormalMatrix",
                                        "gl_ModelViewProjectionMatrix", "gl_FragColor"});
                    for (const std::string& name : used)
                        EXPECT_TRUE(allowed.count(name))
                            << name << " in " << dialectName(dialect) << ", " << light.name;
                }
                if (dialect != GlslDialect::Compatibility110) {
                    // The locations are fixed because vertex data is fed by number: 0 for
                    // positions and 1 for normals, the same pair that buildProgram() in
                    // GlslTestSupport binds by name.
                    EXPECT_NE(program.vertex.find("layout(location = 0) in vec3 position;"), std::string::npos);
                    EXPECT_NE(program.vertex.find("layout(location = 1) in vec3 normal;"), std::string::npos);
                    for (const char* matrix : {"modelViewMatrix", "projectionMatrix", "normalMatrix"})
                        EXPECT_NE(program.vertex.find(matrix), std::string::npos);
                }
            }
}

// A lamp on the bodies is written where the camera puts it before any turn:
// a point by the whole matrix, a direction by its rotation alone.
TEST(LightingShader, ALampOnTheBodiesGoesToEyeSpace)
{
    LightSettings lamp;
    lamp.movesWithBodies = true;
    lamp.position = {1.0f, 2.0f, 3.0f, 1.0f};
    lamp.spotDirection = {0.0f, 0.5f, 1.0f};
    const LightSettings eye = lightInEyeSpace(lamp, startCamera());
    // The start camera makes a half turn about y and moves back by 8: (1, 2, 3) becomes (-1, 2,
    // -3), and then z = -3 - 8 = -11. The comparison is exact, so the turn may leave no rounding
    // residue in x or z.
    EXPECT_EQ(eye.position, (std::array<float, 4>{-1.0f, 2.0f, -11.0f, 1.0f}));
    EXPECT_EQ(eye.spotDirection, (std::array<float, 3>{0.0f, 0.5f, -1.0f}));
    // The result is already in eye space and must no longer count as tied to the bodies.
    EXPECT_FALSE(eye.movesWithBodies);
    lamp.position = {1.0f, 2.0f, 3.0f, 0.0f};
    // The same numbers with w = 0 get the turn but not the shift, so z stays at -3.
    EXPECT_EQ(lightInEyeSpace(lamp, startCamera()).position, (std::array<float, 4>{-1.0f, 2.0f, -3.0f, 0.0f}));
    // The uniform placement declares what the renderer sets each frame.
    const GlslProgram program = lightingProgram(TMaterial{}, lamp, GlslDialect::Compatibility110,
                                                LightingRate::PerVertex, LightPlacement::Uniform);
    // The lamp still has w = 0 and no cutoff of its own here, yet the spot direction is declared
    // as well. The vertex text is the one searched because the per-vertex rate does its lighting
    // there.
    EXPECT_NE(program.vertex.find("uniform vec4 lightPosition;"), std::string::npos);
    EXPECT_NE(program.vertex.find("uniform vec3 lightSpotDirection;"), std::string::npos);
    // The constant form has to be gone, as it would declare the same name twice.
    EXPECT_EQ(program.vertex.find("const vec4 lightPosition"), std::string::npos);
}
