/*
 * Tests the C code that lightCode writes for a light, by its text and by running it. For each case
 * a default light is changed, its code is built and run with a recorder, and the recorded lines
 * are parsed and replayed over a second default light, which must then equal the first. Because
 * replay starts from the defaults, a parameter missing from the code shows up only in a case that
 * changes it. Two more tests compare the text itself, for one moved light and for the default one.
 */
#include "formats/LightCode.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// The parameters in the order the code must give them: the program's start-up
// order, then glLight's.
const std::vector<GLenum> Order = {
    GL_LIGHT_MODEL_AMBIENT,
    GL_LIGHT_MODEL_LOCAL_VIEWER,
    GL_LIGHT_MODEL_TWO_SIDE,
    GL_POSITION,
    GL_SPOT_DIRECTION,
    GL_AMBIENT,
    GL_DIFFUSE,
    GL_SPECULAR,
    GL_SPOT_EXPONENT,
    GL_SPOT_CUTOFF,
    GL_CONSTANT_ATTENUATION,
    GL_LINEAR_ATTENUATION,
    GL_QUADRATIC_ATTENUATION,
};

// One GL call without its light number. The count of values depends on the parameter: four for a
// position, three for a spot direction, one for a scalar.
struct RecordedCall {
    GLenum pname = 0;
    std::vector<float> values; // an integer parameter as its float
};

// The recorder's lines back into calls; light calls must name light 0.
std::vector<RecordedCall> parse(const std::string& recorded)
{
    std::vector<RecordedCall> calls;
    std::istringstream lines(recorded);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        unsigned pname = 0;
        words >> kind;
        // A light line has the light's number between its kind and the parameter; a light-model
        // line goes straight to the parameter. Both numbers are hexadecimal.
        if (kind == "light") {
            unsigned light = 0;
            words >> std::hex >> light;
            EXPECT_EQ(light, unsigned(GL_LIGHT0)) << line;
        }
        words >> std::hex >> pname;
        RecordedCall call{pname, {}};
        std::string word;
        while (words >> word) {
            // The two switches are read as decimal integers, everything else as the hexadecimal
            // bits of a float: 3f800000 becomes exactly 1.0, with no rounding by way of decimal
            // text.
            if (pname == GL_LIGHT_MODEL_LOCAL_VIEWER || pname == GL_LIGHT_MODEL_TWO_SIDE)
                call.values.push_back(float(std::stoi(word)));
            else
                call.values.push_back(std::bit_cast<float>(std::uint32_t(std::stoul(word, nullptr, 16))));
        }
        calls.push_back(call);
    }
    return calls;
}

// N comes from the target, so a call with the wrong number of values fails here. The assertion
// leaves only this function: the target keeps its old value and replay goes on.
template <std::size_t N>
void set(std::array<float, N>& target, const RecordedCall& call)
{
    ASSERT_EQ(call.values.size(), N);
    for (std::size_t i = 0; i < N; ++i)
        target[i] = call.values[i];
}

void setScalar(float& target, const RecordedCall& call)
{
    ASSERT_EQ(call.values.size(), 1u);
    target = call.values[0];
}

// What GL holds after the calls, starting from the program's own light.
LightSettings replay(const std::vector<RecordedCall>& calls)
{
    // A later call for the same parameter overwrites an earlier one. Positions and directions are
    // stored as given, without a model-view matrix.
    LightSettings l;
    for (const RecordedCall& c : calls) {
        switch (c.pname) {
        case GL_LIGHT_MODEL_AMBIENT:
            set(l.sceneAmbient, c);
            break;
        case GL_LIGHT_MODEL_LOCAL_VIEWER:
            l.localViewer = c.values.at(0) != 0.0f;
            break;
        case GL_LIGHT_MODEL_TWO_SIDE:
            l.twoSided = c.values.at(0) != 0.0f;
            break;
        case GL_POSITION:
            set(l.position, c);
            break;
        case GL_SPOT_DIRECTION:
            set(l.spotDirection, c);
            break;
        case GL_AMBIENT:
            set(l.ambient, c);
            break;
        case GL_DIFFUSE:
            set(l.diffuse, c);
            break;
        case GL_SPECULAR:
            set(l.specular, c);
            break;
        case GL_SPOT_EXPONENT:
            setScalar(l.spotExponent, c);
            break;
        case GL_SPOT_CUTOFF:
            setScalar(l.spotCutoff, c);
            break;
        case GL_CONSTANT_ATTENUATION:
            setScalar(l.constantAttenuation, c);
            break;
        case GL_LINEAR_ATTENUATION:
            setScalar(l.linearAttenuation, c);
            break;
        case GL_QUADRATIC_ATTENUATION:
            setScalar(l.quadraticAttenuation, c);
            break;
        default:
            ADD_FAILURE() << "unexpected parameter " << std::hex << c.pname;
        }
    }
    return l;
}

// The change is applied to a default LightSettings, so a case sets only the fields it is about.
struct LightCase {
    const char* name;
    std::function<void(LightSettings&)> change;
};

const LightCase Lights[] = {
    {"direction from the upper left",
     [](LightSettings& l) {
         l.position = {-1.0f, 1.0f, 1.0f, 0.0f};
     }},
    {"positional with attenuation",
     [](LightSettings& l) {
         l.position = {0.5f, -2.0f, -3.0f, 1.0f};
         l.linearAttenuation = 0.25f;
         // A third has no exact binary form, so the text needs enough digits to give back the same
         // float.
         l.quadraticAttenuation = 1.0f / 3.0f;
         l.constantAttenuation = 0.7f;
     }},
    {"spot",
     [](LightSettings& l) {
         l.position = {0.0f, 0.0f, -6.0f, 1.0f};
         l.spotDirection = {0.1f, 0.2f, 1.0f};
         l.spotCutoff = 20.0f;
         l.spotExponent = 64.0f;
     }},
    {"colours",
     [](LightSettings& l) {
         l.ambient = {0.1f, 0.2f, 0.3f, 1.0f};
         l.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
         l.specular = {0.0f, 0.0f, 1.0f, 0.5f};
     }},
    {"scene ambient",
     [](LightSettings& l) {
         l.sceneAmbient = {0.123456789f, 0.0f, 1.0f, 1e-7f};
     }},
    {"local viewer", [](LightSettings& l) { l.localViewer = true; }},
    {"two-sided", [](LightSettings& l) { l.twoSided = true; }},
    {"moves with the bodies", [](LightSettings& l) { l.movesWithBodies = true; }},
    {"everything at once",
     [](LightSettings& l) {
         l.sceneAmbient = {0.0f, 0.0f, 0.0f, 1.0f};
         l.localViewer = true;
         l.twoSided = true;
         l.position = {1.0f, 2.0f, -3.0f, 1.0f};
         l.spotDirection = {0.0f, 0.0f, 1.0f};
         l.ambient = {0.2f, 0.2f, 0.2f, 1.0f};
         l.diffuse = {0.9f, 0.8f, 0.7f, 1.0f};
         l.specular = {0.5f, 0.5f, 0.5f, 1.0f};
         l.spotExponent = 128.0f;
         l.spotCutoff = 90.0f;
         l.constantAttenuation = 0.0f;
         l.linearAttenuation = 2.0f;
         l.quadraticAttenuation = 0.01f;
     }},
};

} // namespace

TEST(LightCode, TextOfALightFromTheUpperLeft)
{
    // Only the position is changed, so one array and one call are expected and no other parameter
    // is named.
    LightSettings l;
    l.position = {-1.0f, 1.0f, 1.0f, 0.0f};
    EXPECT_EQ(lightCode(l), "/* light: where it differs from material-settings' own; give it while the model-view "
                            "matrix is the identity, so it stays with the viewer */\n"
                            "static const GLfloat lightPosition[4] = {-1.0f, 1.0f, 1.0f, 0.0f};\n"
                            "glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);\n");
}

TEST(LightCode, TheProgramsOwnLightIsACommentAloneThatCompiles)
{
    const std::string code = lightCode(LightSettings{});
    EXPECT_EQ(code, "/* light: as material-settings starts with it; nothing to change */\n");
    // Built and run: no calls at all.
    EXPECT_EQ(CompiledMaterialCode::Calls(code, CompiledMaterialCode::LightRecorder), "");
}

// Compiled as C and C++ and run: the calls, given after the program's own
// light, leave GL with exactly the light asked for, bit for bit; in the
// program's order; and only for what differs (the position and direction
// also for a light in the bodies' frame).
TEST(LightCode, CompiledCallsGiveExactlyTheLightInTheProgramsOrder)
{
    for (const LightCase& c : Lights) {
        SCOPED_TRACE(c.name);
        LightSettings light;
        c.change(light);
        const std::string code = lightCode(light);
        const std::vector<RecordedCall> calls =
            parse(CompiledMaterialCode::Calls(code, CompiledMaterialCode::LightRecorder));
        // Every case must give at least one call, also the one that only moves with the bodies;
        // calls.front() below relies on it.
        ASSERT_FALSE(calls.empty()) << code;

        LightSettings expected = light;
        expected.movesWithBodies = false; // not a GL parameter: said by the comment
        EXPECT_EQ(replay(calls), expected) << code;

        // Each call's place in Order must be greater than the last one's, which rules out repeats
        // as well: position at 3, then diffuse at 6 passes. The first call is exempt, since place
        // 0 is not greater than the starting 0.
        std::size_t last = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const auto at = std::find(Order.begin(), Order.end(), calls[i].pname);
            ASSERT_NE(at, Order.end());
            const auto place = std::size_t(at - Order.begin());
            if (i > 0)
                EXPECT_GT(place, last) << code;
            last = place;
            // Replayed alone over the defaults, a call must change something. A light in the
            // bodies' frame is let off for position and direction, which may be given there with
            // their default values.
            const bool placed = calls[i].pname == GL_POSITION || calls[i].pname == GL_SPOT_DIRECTION;
            if (!(placed && light.movesWithBodies))
                EXPECT_NE(replay({calls[i]}), LightSettings{}) << "a call that changes nothing:\n" << code;
        }
        if (light.movesWithBodies) {
            EXPECT_NE(code.find("after the bodies' own transform"), std::string::npos) << code;
            // This holds while the moving cases leave the light-model parameters alone: those come
            // before the position in Order, so a case changing one of them would start with
            // another call.
            EXPECT_EQ(calls.front().pname, GLenum(GL_POSITION));
        } else {
            EXPECT_NE(code.find("model-view matrix is the identity"), std::string::npos) << code;
        }
        EXPECT_EQ(code.find("GL_FRONT_AND_BACK") != std::string::npos, light.twoSided) << code;
    }
}
