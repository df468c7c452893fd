/*
 * Draws bodies by GL's fixed function and by the generated programs in one hidden context and
 * compares the pixels. cases() crosses shapes with materials and lights; the first test wants each
 * case to agree, the second plants known mistakes in the shader text and wants the same comparison
 * to fail. The last test holds the per-pixel programs against the equation computed on the CPU.
 * The context and the meshes are shared by the whole suite, so render() sets its GL state afresh
 * for each frame.
 */
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"
#include "shaders/LightingModel.h"
#include "shaders/LightingShader.h"
#include "tests/shaders/GlslTestSupport.h"
#include "tests/shaders/ShaderCases.h"
#include "tests/support/HiddenGLContext.h"
#include "view/DropMesh.h"

using namespace ShaderCases;
using namespace GlslTestSupport;

namespace {

constexpr int Size = 128;
constexpr float Background = 0.5f; // so that a wrong alpha shows in the blend

// The values index ShaderPixels::shapes, so its size must follow this list. The entry for Drops
// stays empty, because render() draws that shape with the drop mesh instead.
enum class Shape { Sphere, Drops, Cube, Torus, Plane, Teapot };

const char* shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Sphere:
        return "sphere";
    case Shape::Drops:
        return "drops";
    case Shape::Cube:
        return "cube";
    case Shape::Torus:
        return "torus";
    case Shape::Plane:
        return "plane";
    case Shape::Teapot:
        return "teapot";
    }
    return "?";
}

// The name is more than a label: Mutations find their case by it, and the per-pixel test skips
// cases by a part of it.
struct PixelCase {
    std::string name;
    TMaterial material;
    LightSettings light;
    Shape shape;
};

// Both arrays run row by row from the bottom: pixel i has its colour at rgb[i * 3] and its depth
// at depth[i].
struct Frame {
    std::vector<unsigned char> rgb;
    std::vector<float> depth;
};

struct Difference {
    int largest = 0;
    int overOne = 0;
    int covered = 0;
    // No channel may be off by more than 2, and at most one covered pixel in 1000 by more than 1.
    // Of 5000 covered pixels 5 may be (5 * 1000 <= 5000) but not 6. With nothing covered this
    // holds as well, so callers that expect agreement check covered separately.
    bool withinBound() const { return largest <= 2 && overOne * 1000 <= covered; }
    std::string text() const
    {
        std::ostringstream out;
        out << "largest difference " << largest << ", " << overOne << " of " << covered
            << " covered pixels differ by more than 1";
        return out.str();
    }
};

// Works on its own copy, so the caller's material stays as it was. Full specular sets each
// component to 1.
TMaterial withShininess(TMaterial m, int shininess, bool fullSpecular)
{
    m.Shininess = shininess;
    if (fullSpecular)
        for (float& s : m.Specular)
            s = 1.0f;
    return m;
}

std::vector<PixelCase> cases()
{
    std::vector<PixelCase> all;
    const LightSettings design;
    for (const Shape shape : {Shape::Sphere, Shape::Drops, Shape::Cube, Shape::Torus, Shape::Plane, Shape::Teapot}) {
        const std::string on = std::string(" on the ") + shapeName(shape);
        for (const ClassicMaterial& preset : classicMaterials())
            all.push_back({std::string(preset.name) + on, materialOf(presetNumbers(preset)), design, shape});
        int n = 0;
        for (const TMaterial& m : randomMaterials(20))
            all.push_back({"random material " + std::to_string(n++) + on, m, design, shape});
        const TMaterial base = materialOf(presetNumbers(classicMaterials()[0]));
        all.push_back({"shininess 0, full specular" + on, withShininess(base, 0, true), design, shape});
        all.push_back({"shininess 128, full specular" + on, withShininess(base, 128, true), design, shape});
        // std::to_string writes six decimals, so 0.5 gives the name "diffuse alpha 0.500000",
        // which a mutation looks up. The last value is one step of an 8-bit channel.
        for (const float alpha : {0.5f, 0.2f, 1.0f / 255.0f}) {
            TMaterial translucent = withShininess(base, 20, true);
            translucent.Diffuse[3] = alpha;
            all.push_back({"diffuse alpha " + std::to_string(alpha) + on, translucent, design, shape});
        }
        TMaterial glowing = base;
        glowing.Emission[0] = 0.8f;
        glowing.Emission[1] = 0.3f;
        glowing.Emission[2] = 0.1f;
        all.push_back({"emission" + on, glowing, design, shape});
        for (const NamedLight& light : lights()) {
            // Mesa's fixed function lights shininess 0 under an attenuated
            // light or a spot with pow(N.L, N.L) for GL's 0^0 = 1, so these
            // take a highlight of their own.
            const int shininess = isAttenuated(light.light) || isSpot(light.light) ? 5 : 0;
            all.push_back({std::string(light.name) + on, withShininess(base, shininess, true), light.light, shape});
            all.push_back(
                {std::string(light.name) + ", shininess 40" + on, withShininess(base, 40, true), light.light, shape});
            // This is the third of the twenty random materials above, since the seed is the same.
            // Its name lacks the words "random material", so the per-pixel test keeps it.
            all.push_back({std::string(light.name) + ", random" + on, randomMaterials(3)[2], light.light, shape});
        }
    }
    return all;
}

// Holds what is costly to build once for the suite: the context, the drop and the meshes. render()
// draws one frame of a case, and compare() sets a program's frame against fixed function's.
class ShaderPixels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The context comes first and goes last, so the drop is made and destroyed within its
        // lifetime.
        context = std::make_unique<THiddenGLContext>(Size, Size);
        drop = std::make_unique<TDropMesh>();
        shapes[int(Shape::Sphere)] = sphere(2.5f);
        shapes[int(Shape::Cube)] = cubeMesh();
        shapes[int(Shape::Torus)] = torusMesh();
        shapes[int(Shape::Plane)] = planeMesh();
        shapes[int(Shape::Teapot)] = teapotMesh();
        for (const Shape shape : {Shape::Cube, Shape::Torus, Shape::Plane, Shape::Teapot})
            fitToDrops(shapes[int(shape)]);
    }
    static void TearDownTestSuite()
    {
        drop.reset();
        context.reset();
    }
    // A fatal failure here makes GoogleTest skip the test body, so no test runs GL calls without a
    // context.
    void SetUp() override { ASSERT_TRUE(context->IsCurrent()); }

    static QOpenGLFunctions& gl() { return *context->GLContext()->functions(); }

    // One frame of the case, lit by fixed function (Program 0) or by Program.
    static Frame render(const PixelCase& c, GLuint program, bool blend = true)
    {
        glViewport(0, 0, Size, Size);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The near plane is the float 0.1 widened to double.
        gluPerspective(45.0, 1.0, 0.10000000149011612, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The view's fixed render state, with a grey to blend over.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // A fragment with alpha 0 is dropped before it writes depth, so a fully transparent body
        // leaves its pixels uncovered.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
        // Both branches are needed because the setting would otherwise carry over from the frame
        // before.
        if (blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glDisable(GL_COLOR_MATERIAL);
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        // GL transforms a light's position by the modelview matrix of that moment. It is still the
        // identity here, so the light stays fixed to the eye; after gluLookAt it would be moved by
        // the camera.
        applyLight(c.light);
        // Two-sided: the outside is made of back faces, lit with the normal
        // turned round (and the same material), and not culled.
        glFrontFace(c.light.twoSided ? GL_CW : GL_CCW);
        // The glEnable above turns culling on again in the next frame.
        if (c.light.twoSided)
            glDisable(GL_CULL_FACE);
        // The alpha of 0 marks empty pixels for the per-pixel test, whose probe fragments write
        // 1.0. It does not affect blending, which weighs by the source's alpha alone.
        glClearColor(Background, Background, Background, 0.0f);
        // A depth that still reads 1.0 afterwards tells compare() that nothing was drawn there.
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        gluLookAt(0.0, 0.0, -8.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
        // Turned, so a light that moved with the bodies would show.
        glRotatef(35.0f, 1.0f, 0.0f, 0.0f);
        glRotatef(-50.0f, 0.0f, 0.0f, 1.0f);
        // A two-sided light also uses the back material. Setting the front alone would leave the
        // visible back faces with whatever material GL held before.
        const GLenum face = c.light.twoSided ? GL_FRONT_AND_BACK : GL_FRONT;
        glMaterialfv(face, GL_AMBIENT, c.material.Ambient);
        glMaterialfv(face, GL_DIFFUSE, c.material.Diffuse);
        glMaterialfv(face, GL_SPECULAR, c.material.Specular);
        glMateriali(face, GL_SHININESS, c.material.Shininess);
        glMaterialfv(face, GL_EMISSION, c.material.Emission);
        gl().glUseProgram(program);
        if (c.shape != Shape::Drops) {
            drawImmediate(shapes[int(c.shape)]);
        } else {
            // The shift acts before the turn, so the drops' origins land at (0, -2), (2, 0), (0,
            // 2) and (-2, 0), a ring around the centre.
            for (const float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
                glPushMatrix();
                glRotatef(angle, 0.0f, 0.0f, 1.0f);
                glTranslatef(0.0f, -2.0f, 0.0f);
                drop->Draw();
                glPopMatrix();
            }
        }
        gl().glUseProgram(0);
        glFrontFace(GL_CCW);
        Frame frame;
        frame.rgb.resize(Size * Size * 3);
        frame.depth.resize(Size * Size);
        // Asks for RGB rows without padding, as the vector is sized for. At 128 pixels a row has
        // 384 bytes, a multiple of 4, but at 127 it would have 381 and the default alignment would
        // pad it.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Size, Size, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
        glReadPixels(0, 0, Size, Size, GL_DEPTH_COMPONENT, GL_FLOAT, frame.depth.data());
        return frame;
    }

    // An ASSERT needs a void function, so a failed build is recorded by EXPECT and 0 is returned.
    // render() would take that 0 as fixed function, and it is then the recorded failure that fails
    // the test.
    static GLuint build(const GlslProgram& program)
    {
        std::string log;
        const GLuint id = buildProgram(gl(), program.vertex, program.fragment, log);
        EXPECT_NE(id, 0u) << log;
        return id;
    }

    // The program's frame against fixed function's, over the pixels either
    // drew.
    static Difference compare(const PixelCase& c, const GlslProgram& program)
    {
        const Frame reference = render(c, 0);
        const GLuint id = build(program);
        const Frame shaded = render(c, id);
        gl().glDeleteProgram(id);
        Difference d;
        for (int i = 0; i < Size * Size; ++i) {
            // A pixel drawn in one frame and not in the other still counts as covered, so a
            // shifted outline shows as a difference.
            if (reference.depth[i] >= 1.0f && shaded.depth[i] >= 1.0f)
                continue;
            ++d.covered;
            int largest = 0;
            for (int k = 0; k < 3; ++k)
                largest = std::max(largest, std::abs(int(reference.rgb[i * 3 + k]) - int(shaded.rgb[i * 3 + k])));
            d.largest = std::max(d.largest, largest);
            // Adds 1 per pixel, however many of its channels are off.
            d.overOne += largest > 1;
        }
        return d;
    }

    static std::unique_ptr<THiddenGLContext> context;
    static std::unique_ptr<TDropMesh> drop;
    static Mesh shapes[6];
};

std::unique_ptr<THiddenGLContext> ShaderPixels::context;
std::unique_ptr<TDropMesh> ShaderPixels::drop;
Mesh ShaderPixels::shapes[6];

GlslProgram perVertex(const PixelCase& c)
{
    return lightingProgram(c.material, c.light, GlslDialect::Compatibility110, LightingRate::PerVertex);
}

} // namespace

TEST_F(ShaderPixels, PerVertexProgramsDrawLikeFixedFunction)
{
    for (const PixelCase& c : cases()) {
        const Difference d = compare(c, perVertex(c));
        // Rules out a pass on empty frames, where there would be nothing to differ.
        EXPECT_GT(d.covered, 500) << c.name;
        EXPECT_TRUE(d.withinBound()) << c.name << ": " << d.text();
    }
}

namespace {

// One planted mistake: the first occurrence of correct in the vertex shader is replaced by naive,
// and the case called caseName is drawn with the result. The name must match one from cases()
// letter for letter, including " on the " and the shape.
struct Mutation {
    const char* pitfall;
    const char* correct; // in the generated vertex shader
    const char* naive;
    const char* caseName;
};

// Each pitfall of porting the equation by hand, planted in the generated
// program: the comparison must catch it on a case that shows it.
const Mutation Mutations[] = {
    {"a highlight where N.L <= 0", "nDotL <= 0.0 ? 0.0\n", "false ? 0.0\n", "shininess 0, full specular on the sphere"},
    {"the alpha a sum of the terms' alphas", "clamp(materialDiffuse.a, 0.0, 1.0)",
     "clamp(materialDiffuse.a + materialEmission.a, 0.0, 1.0)", "diffuse alpha 0.500000 on the sphere"},
    {"no clamping before the interpolation", "vec4(clamp(colour, 0.0, 1.0),", "vec4(colour,", "emission on the drops"},
    {"the light direction moved with the bodies", "normalize(lightPosition.xyz)",
     "normalize((gl_ModelViewMatrix * lightPosition).xyz)", "directional on the sphere"},
    {"a local viewer taken as infinite", "normalize(-eyePosition)", "vec3(0.0, 0.0, 1.0)",
     "positional, local viewer, shininess 40 on the sphere"},
    {"a positional light taken as a direction", "lightPosition.xyz / lightPosition.w - eyePosition",
     "lightPosition.xyz", "positional, local viewer on the sphere"},
    {"no attenuation", "factor = 1.0 / (", "factor = 1.0 + 0.0 * (", "positional, attenuated on the sphere"},
    {"no spot", "spotDot > lightSpotCosCutoff ? pow(spotDot, lightSpotExponent) : 0.0", "1.0", "spot on the sphere"},
    {"back faces lit with the front normal", "backColour = fixedFunctionLighting(eyePosition, -eyeNormal);",
     "backColour = fixedFunctionLighting(eyePosition, eyeNormal);", "two-sided on the sphere"},
};

} // namespace

TEST_F(ShaderPixels, EachNaivePortOfTheEquationIsCaught)
{
    const std::vector<PixelCase> all = cases();
    for (const Mutation& m : Mutations) {
        const auto c = std::find_if(all.begin(), all.end(), [&](const PixelCase& p) { return p.name == m.caseName; });
        // Has to be fatal, since the iterator is dereferenced below.
        ASSERT_NE(c, all.end()) << m.caseName;
        GlslProgram program = perVertex(*c);
        const std::size_t at = program.vertex.find(m.correct);
        // If the generator's wording changes, the test stops here instead of comparing a shader
        // with no mistake in it.
        ASSERT_NE(at, std::string::npos) << m.pitfall;
        program.vertex.replace(at, std::strlen(m.correct), m.naive);
        const Difference d = compare(*c, program);
        EXPECT_FALSE(d.withinBound()) << m.pitfall << " passes: " << d.text();
    }
}

// The per-pixel programs against the equation on the CPU, fed with the
// eye-space position and normal each fragment got (read back as floats from
// the same vertex stage), at every third pixel of every third row.
TEST_F(ShaderPixels, PerPixelProgramsFollowTheEquation)
{
    QOpenGLFunctions& f = gl();
    GLuint texture = 0, depth = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Eye-space values are often negative or beyond 1, and a normalised 8-bit buffer would clamp
    // them to 0..1. Float texels keep them as they are.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, Size, Size, 0, GL_RGBA, GL_FLOAT, nullptr);
    // The texture has no mipmaps, and GL's default minifying filter would make it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    f.glGenRenderbuffers(1, &depth);
    f.glBindRenderbuffer(GL_RENDERBUFFER, depth);
    f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Size, Size);
    f.glGenFramebuffers(1, &framebuffer);
    f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    ASSERT_EQ(f.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // Qt's default framebuffer need not be number 0, so its id is asked for.
    f.glBindFramebuffer(GL_FRAMEBUFFER, context->GLContext()->defaultFramebufferObject());

    // What a fragment of the per-pixel program gets, in float.
    const auto probe = [&](const PixelCase& c, const GlslProgram& program, const char* value) {
        // The two varyings must have the names the per-pixel vertex stage writes. The value is
        // pasted in as an expression, so it may be a varying or n, the normal turned round on back
        // faces.
        const std::string fragment = std::string("#version 110\nvarying vec3 vertexEyePosition;\n"
                                                 "varying vec3 vertexEyeNormal;\nvoid main()\n{\n"
                                                 "    vec3 n = gl_FrontFacing ? vertexEyeNormal : -vertexEyeNormal;\n"
                                                 "    gl_FragColor = vec4(") +
                                     value + ", 1.0);\n}\n";
        std::string log;
        const GLuint id = buildProgram(f, program.vertex, fragment, log);
        EXPECT_NE(id, 0u) << log;
        f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Drawn unblended, so the floats arrive unmixed. The returned 8-bit frame is not used; the
        // float read below works because render() leaves the framebuffer bound.
        render(c, id, false);
        std::vector<float> values(Size * Size * 4);
        glReadPixels(0, 0, Size, Size, GL_RGBA, GL_FLOAT, values.data());
        f.glBindFramebuffer(GL_FRAMEBUFFER, context->GLContext()->defaultFramebufferObject());
        f.glDeleteProgram(id);
        return values;
    };

    int sampled = 0;
    for (const PixelCase& c : cases()) {
        // With alpha 0 the alpha test would drop the program's fragments but not the probe's,
        // which write alpha 1, and the two could not be compared.
        if (c.name.find("random material") != std::string::npos || c.material.Diffuse[3] <= 0.0f)
            continue;
        const GlslProgram program =
            lightingProgram(c.material, c.light, GlslDialect::Compatibility110, LightingRate::PerPixel);
        const std::vector<float> positions = probe(c, program, "vertexEyePosition");
        // Under a two-sided light the visible outside is made of back faces, so the normal is read
        // through n. Otherwise back faces are culled and the plain varying is enough.
        const std::vector<float> normals = probe(c, program, c.light.twoSided ? "n" : "vertexEyeNormal");
        const GLuint id = build(program);
        // Unblended: the nearest layer alone, as the probes saw it (the
        // alpha is the per-vertex programs' and the function's own).
        const Frame shaded = render(c, id, false);
        f.glDeleteProgram(id);
        int largest = 0;
        // Runs over 1, 4, ... 127, which is 43 steps each way and at most 1849 samples for a case.
        for (int y = 1; y < Size; y += 3)
            for (int x = 1; x < Size; x += 3) {
                const int i = y * Size + x;
                // Anything but the probe's alpha of 1.0 is background, where there is no position
                // to compute from.
                if (positions[i * 4 + 3] != 1.0f)
                    continue;
                ++sampled;
                const Colour colour = fixedFunctionColour(
                    c.material, c.light, {positions[i * 4], positions[i * 4 + 1], positions[i * 4 + 2]},
                    {normals[i * 4], normals[i * 4 + 1], normals[i * 4 + 2]});
                // Scales the equation's 0..1 result to bytes as the framebuffer does: 0.5 gives
                // 127.5, rounded to 128.
                for (int k = 0; k < 3; ++k)
                    largest =
                        std::max(largest, std::abs(int(std::lround(colour[k] * 255.0f)) - int(shaded.rgb[i * 3 + k])));
            }
        EXPECT_LE(largest, 2) << c.name;
    }
    // Shows that the loops really compared pixels: if no probe had covered any, each largest would
    // be 0 and pass.
    EXPECT_GT(sampled, 10000);
    f.glDeleteFramebuffers(1, &framebuffer);
    f.glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &texture);
}
