/*
 * Checks the generated programs in real GL contexts. One test links the core and ES pairs under
 * each light and rate; the other draws the same turned ball in a compatibility context and in a
 * core context and compares the bytes read back. Both drawings share the matrices and viewState(),
 * so that what differs is the program and the way its inputs arrive. GL calls act on the current
 * context, so each context is made current before its own calls.
 */
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "shaders/LightingShader.h"
#include "tests/shaders/GlslTestSupport.h"
#include "tests/shaders/ShaderCases.h"
#include "tests/support/HiddenGLContext.h"

using namespace ShaderCases;
using namespace GlslTestSupport;

namespace {

constexpr int Size = 128;

using Matrix = std::array<float, 16>; // column-major, as GL takes it

// Gives a * b, which applies b to a point first and then a. Element (row r, column c) is at c * 4
// + r, and the sums need the zeroed start.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix m{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return m;
}

// The axis is 0, 1 or 2 for x, y or z. Taking i and j as the next two axes in cyclic order gives
// the signs of glRotatef: for axis 2, i = 0 and j = 1, so m[1] = sin and m[4] = -sin.
Matrix rotation(float degrees, int axis)
{
    const float a = degrees * float(std::numbers::pi) / 180.0f;
    Matrix m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m[i * 4 + i] = std::cos(a);
    m[i * 4 + j] = std::sin(a);
    m[j * 4 + i] = -std::sin(a);
    m[j * 4 + j] = std::cos(a);
    return m;
}

// The view's camera: the eye at (0, 0, -8) looking at the origin, +y up;
// then the bodies turned.
Matrix modelView()
{
    // A half turn about y, then 8 back. The origin lands at eye z = -8, and the eye's own place, z
    // = -8, lands at -1 * -8 - 8 = 0.
    const Matrix camera{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -8, 1};
    return multiply(multiply(camera, rotation(35.0f, 0)), rotation(-50.0f, 2));
}

Matrix projection()
{
    // Half of a 45 degree field of view. The frame is square, so the same f, about 2.414, scales x
    // and y. Depth runs from -1 at eye z = -n to +1 at eye z = -far.
    const float f = 1.0f / std::tan(22.5f * float(std::numbers::pi) / 180.0f);
    const float n = 0.1f, far = 100.0f;
    return {f, 0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0, 2 * far * n / (n - far), 0};
}

// Takes the first three entries of the first three columns, which leaves out the translation. A
// non-uniform scale added to modelView() would make this shortcut give wrong normals.
std::array<float, 9> normalMatrix(const Matrix& m)
{
    // Rotations only: the upper 3x3 is its own inverse transpose.
    return {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
}

// A context of the given kind on an offscreen surface, current.
struct OwnContext {
    // Declared before the context so that it is destroyed after it: members go in reverse order.
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    // The constructor does not throw on failure, so a test must check this flag before it makes
    // any GL call.
    bool current = false;

    explicit OwnContext(bool es)
    {
        QSurfaceFormat format;
        format.setRenderableType(es ? QSurfaceFormat::OpenGLES : QSurfaceFormat::OpenGL);
        format.setVersion(3, es ? 0 : 3);
        // Profiles belong to desktop GL from 3.2 on; ES has none.
        if (!es)
            format.setProfile(QSurfaceFormat::CoreProfile);
        format.setDepthBufferSize(24);
        surface = std::make_unique<QOffscreenSurface>();
        surface->setFormat(format);
        surface->create();
        context = std::make_unique<QOpenGLContext>();
        context->setFormat(format);
        // The platform may answer a request with another kind of context, so the kind is checked
        // after creation. The context is made current only when both steps before it succeed.
        current = context->create() && context->isOpenGLES() == es && context->makeCurrent(surface.get());
    }
    // Runs before the members are destroyed, so the context is released while its surface still
    // exists.
    ~OwnContext()
    {
        if (current)
            context->doneCurrent();
    }
};

const TMaterial& testMaterial()
{
    // Built once, on the first call. The alpha of 0.75 lets the grey background show through: a
    // lit value of 200 blends to 0.75 * 200 + 0.25 * 128 = 182, so an error in alpha changes the
    // pixels too.
    static const TMaterial m = [] {
        TMaterial material = randomMaterials(4)[3];
        material.Shininess = 30;
        material.Diffuse[3] = 0.75f;
        return material;
    }();
    return m;
}

// The same state as the view's: depth, blend over grey, back faces culled.
void viewState()
{
    // Ends by clearing, so call it once the target framebuffer is bound and before anything is
    // drawn.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glViewport(0, 0, Size, Size);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<unsigned char> readRgba()
{
    // RGBA rows are 128 * 4 = 512 bytes, a multiple of GL's default pack alignment of 4, so no
    // padding comes between them. Row 0 is the bottom one.
    std::vector<unsigned char> pixels(Size * Size * 4);
    glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

// Mesa compiles and links every core and ES pair in a context of its kind.
TEST(ShaderContexts, MesaLinksEveryCoreAndEsPair)
{
    for (const bool es : {false, true}) {
        // Lives for one pass of the loop, so the first context is gone before the other kind is
        // created.
        OwnContext own(es);
        ASSERT_TRUE(own.current) << (es ? "no OpenGL ES 3.0 context" : "no OpenGL 3.3 core context");
        const GlslDialect dialect = es ? GlslDialect::Es300 : GlslDialect::Core330;
        for (const NamedLight& light : lights())
            for (const LightingRate rate : Rates) {
                const GlslProgram program = lightingProgram(testMaterial(), light.light, dialect, rate);
                std::string log;
                const GLuint id = buildProgram(*own.context->functions(), program.vertex, program.fragment, log);
                EXPECT_NE(id, 0u) << dialectName(dialect) << ", " << light.name << ": " << log;
                // GL ignores a program id of 0, so this also holds after a failed build.
                own.context->functions()->glDeleteProgram(id);
            }
    }
}

// The 3.30 pair fed from vertex buffers with the three.js names draws the
// pixels the 1.10 pair draws from GL's own state.
TEST(ShaderContexts, CorePairDrawsTheCompatibilityPairsPixels)
{
    const Mesh ball = sphere(2.5f);
    const Matrix mv = modelView();
    const Matrix p = projection();
    // The braces copy both lights into a list that lives as long as the loop, so the temporary
    // vectors from lights() may go. Entry 0 is the plain directional light, entry 3 the positional
    // one with a local viewer.
    for (const NamedLight& light : {lights()[0], lights()[3]}) {
        std::vector<unsigned char> compatibility;
        {
            // The inner block ends this context before the core one is created; the pixels outlive
            // it in compatibility.
            THiddenGLContext hidden(Size, Size);
            ASSERT_TRUE(hidden.IsCurrent());
            viewState();
            glMatrixMode(GL_PROJECTION);
            // The compatibility program gets its matrices from GL's matrix stacks. They are loaded
            // as they are, since Matrix has GL's column order.
            glLoadMatrixf(p.data());
            glMatrixMode(GL_MODELVIEW);
            glLoadMatrixf(mv.data());
            const GlslProgram program =
                lightingProgram(testMaterial(), light.light, GlslDialect::Compatibility110, LightingRate::PerVertex);
            std::string log;
            QOpenGLFunctions& f = *hidden.GLContext()->functions();
            const GLuint id = buildProgram(f, program.vertex, program.fragment, log);
            ASSERT_NE(id, 0u) << log;
            f.glUseProgram(id);
            drawImmediate(ball);
            f.glUseProgram(0);
            compatibility = readRgba();
        }

        OwnContext core(false);
        ASSERT_TRUE(core.current);
        QOpenGLExtraFunctions& f = *core.context->extraFunctions();
        GLuint buffers[3], colour = 0, depth = 0, framebuffer = 0, vertexArray = 0;
        // An offscreen surface promises no drawable pixels of a given size, so the core frame goes
        // to a framebuffer object with its own Size by Size colour and depth storage.
        f.glGenRenderbuffers(1, &colour);
        f.glBindRenderbuffer(GL_RENDERBUFFER, colour);
        f.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Size, Size);
        f.glGenRenderbuffers(1, &depth);
        f.glBindRenderbuffer(GL_RENDERBUFFER, depth);
        f.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, Size, Size);
        f.glGenFramebuffers(1, &framebuffer);
        f.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        f.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        ASSERT_EQ(f.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        f.glGenVertexArrays(1, &vertexArray);
        // A core profile has no default vertex array. One must be bound before the attribute
        // pointers are set, and it also records the element buffer bound below.
        f.glBindVertexArray(vertexArray);
        f.glGenBuffers(3, buffers);
        f.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        f.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ball.positions.size() * sizeof(Mesh::Point)), ball.positions.data(),
                       GL_STATIC_DRAW);
        // A stride of 0 means tightly packed, so each Mesh::Point must be exactly three floats.
        // The program has to read its position from attribute 0 and its normal from attribute 1.
        f.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        f.glEnableVertexAttribArray(0);
        f.glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        f.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ball.normals.size() * sizeof(Mesh::Point)), ball.normals.data(),
                       GL_STATIC_DRAW);
        f.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        f.glEnableVertexAttribArray(1);
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        f.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ball.triangles.size() * sizeof(std::uint32_t)),
                       ball.triangles.data(), GL_STATIC_DRAW);

        const GlslProgram program =
            lightingProgram(testMaterial(), light.light, GlslDialect::Core330, LightingRate::PerVertex);
        std::string log;
        const GLuint id = buildProgram(f, program.vertex, program.fragment, log);
        ASSERT_NE(id, 0u) << log;
        f.glUseProgram(id);
        // glUniform calls write to the program in use, so they come after glUseProgram. GL_FALSE
        // means no transposing: the arrays are already column-major.
        f.glUniformMatrix4fv(f.glGetUniformLocation(id, "modelViewMatrix"), 1, GL_FALSE, mv.data());
        f.glUniformMatrix4fv(f.glGetUniformLocation(id, "projectionMatrix"), 1, GL_FALSE, p.data());
        f.glUniformMatrix3fv(f.glGetUniformLocation(id, "normalMatrix"), 1, GL_FALSE, normalMatrix(mv).data());
        viewState();
        // With an element buffer bound, the null pointer is an offset of 0 into it.
        f.glDrawElements(GL_TRIANGLES, GLsizei(ball.triangles.size()), GL_UNSIGNED_INT, nullptr);
        const std::vector<unsigned char> coreFrame = readRgba();
        // The GL objects are deleted here while their context is still current; core goes at the
        // end of the loop body.
        f.glDeleteProgram(id);
        f.glDeleteBuffers(3, buffers);
        f.glDeleteVertexArrays(1, &vertexArray);
        f.glDeleteFramebuffers(1, &framebuffer);
        f.glDeleteRenderbuffers(1, &colour);
        f.glDeleteRenderbuffers(1, &depth);

        // Two blank frames would agree perfectly, so lit counts the pixels whose red is not 128,
        // the background's 0.5 * 255 rounded up. The test for k == 0 counts a pixel once and not
        // once per channel.
        int largest = 0, lit = 0;
        for (int i = 0; i < Size * Size; ++i)
            for (int k = 0; k < 3; ++k) {
                largest = std::max(largest, std::abs(int(compatibility[i * 4 + k]) - int(coreFrame[i * 4 + k])));
                lit += k == 0 && compatibility[i * 4] != 128;
            }
        EXPECT_GT(lit, 2000) << light.name;
        EXPECT_LE(largest, 1) << light.name;
    }
}
