/*
 * Draws the bodies with a GLSL program generated for the current material and light, and keeps
 * linked programs in a list so that an unchanged look costs no new build. drawBodies reduces the
 * frame to a key, searches the list, builds on a miss, then binds the program around the
 * geometry's draw call. Programs belong to one context, so a change of context empties the list
 * first. A build that fails is kept as an entry with program 0, and frames with that key go to the
 * fixed-function renderer.
 */
#include "view/GlslRenderer.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <array>

namespace {

// Exact comparison without tolerance: a single changed component, such as one slider step, makes a
// different key.
bool sameMaterial(const TMaterial& A, const TMaterial& B)
{
    for (int i = 0; i < 4; ++i)
        if (A.Ambient[i] != B.Ambient[i] || A.Diffuse[i] != B.Diffuse[i] || A.Specular[i] != B.Specular[i] ||
            A.Emission[i] != B.Emission[i])
            return false;
    return A.Shininess == B.Shininess;
}

// The program's stage, or 0 with the driver's words in Log.
GLuint compiledStage(QOpenGLFunctions& gl, GLenum Kind, const std::string& Text, QString& Log)
{
    const GLuint stage = gl.glCreateShader(Kind);
    const char* source = Text.c_str();
    gl.glShaderSource(stage, 1, &source, nullptr);
    gl.glCompileShader(stage);
    GLint ok = 0;
    gl.glGetShaderiv(stage, GL_COMPILE_STATUS, &ok);
    if (ok)
        return stage;
    // Zeroed, so the text reads as empty if the driver writes nothing; longer logs are cut to fit.
    char text[4096] = {};
    gl.glGetShaderInfoLog(stage, sizeof text, nullptr, text);
    Log += QString::fromUtf8(text).trimmed();
    gl.glDeleteShader(stage);
    return 0;
}

} // namespace

GlslRenderer::GlslRenderer(LightingRate Rate, Generator Generate) : Rate(Rate), Generate(std::move(Generate))
{
    // The parameter of the same name has been moved from, so the member must be tested through
    // this. The lambda copies Rate and holds no pointer to the renderer.
    if (!this->Generate)
        this->Generate = [Rate](const TMaterial& Material, const LightSettings& Light, LightPlacement Placement) {
            return lightingProgram(Material, Light, GlslDialect::Compatibility110, Rate, Placement);
        };
}

GlslRenderer::~GlslRenderer()
{
    release(Context && QOpenGLContext::currentContext() == Context);
}

bool GlslRenderer::sameKey(const Key& A, const Key& B)
{
    return sameMaterial(A.material, B.material) && A.light == B.light && A.placement == B.placement;
}

// Without a live, current context the names are only forgotten, since Context may already dangle
// and must not be dereferenced.
void GlslRenderer::release(bool ContextAlive)
{
    if (ContextAlive)
        for (const Built& kept : Programs)
            if (kept.program)
                Context->functions()->glDeleteProgram(kept.program);
    Programs.clear();
    Context = nullptr;
}

GlslRenderer::Built GlslRenderer::build(const Key& Wanted)
{
    QOpenGLFunctions& gl = *Context->functions();
    Built made{Wanted};
    // Counts attempts, so failed builds are included.
    ++Builds;
    const GlslProgram text = Generate(Wanted.material, Wanted.light, Wanted.placement);
    QString log;
    const GLuint vertex = compiledStage(gl, GL_VERTEX_SHADER, text.vertex, log);
    // Compiled even when the vertex stage failed, so the log holds the messages of both.
    const GLuint fragment = compiledStage(gl, GL_FRAGMENT_SHADER, text.fragment, log);
    if (vertex && fragment) {
        const GLuint program = gl.glCreateProgram();
        gl.glAttachShader(program, vertex);
        gl.glAttachShader(program, fragment);
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (linked) {
            made.program = program;
        } else {
            char words[4096] = {};
            gl.glGetProgramInfoLog(program, sizeof words, nullptr, words);
            log += QString::fromUtf8(words).trimmed();
            gl.glDeleteProgram(program);
        }
    }
    // A linked program no longer needs its shader objects, and after a failure nothing else would
    // free them.
    if (vertex)
        gl.glDeleteShader(vertex);
    if (fragment)
        gl.glDeleteShader(fragment);
    if (made.program) {
        made.positionUniform = gl.glGetUniformLocation(made.program, "lightPosition");
        made.directionUniform = gl.glGetUniformLocation(made.program, "lightSpotDirection");
    } else if (refused) {
        // Called once per build, not per frame, because the failed entry stays in the list.
        refused(log.isEmpty() ? QStringLiteral("the driver gave no reason") : log);
    }
    return made;
}

void GlslRenderer::drawBodies(const BodyDraw& Bodies)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return;
    if (current != Context) {
        // A program belongs to its context; the old ones went with it.
        release(false);
        Context = current;
    }
    const LightSettings& light = Bodies.scene.light;
    // The uniforms carry what changes per frame; the key leaves it out,
    // all but w, which says whether the light is a direction or a point.
    Key wanted{Bodies.material, light, light.movesWithBodies ? LightPlacement::Uniform : LightPlacement::Constant};
    if (light.movesWithBodies) {
        // Lamps at (1, 2, 3, 1) and (4, 5, 6, 1) both become (0, 0, 0, 1) and share a program; one
        // with w = 0 gets its own.
        wanted.light.position = {0.0f, 0.0f, 0.0f, light.position[3]};
        wanted.light.spotDirection = {};
    }
    auto found =
        std::find_if(Programs.begin(), Programs.end(), [&](const Built& kept) { return sameKey(kept.key, wanted); });
    if (found == Programs.end()) {
        if (Programs.size() == Kept) {
            // The front entry is the one unused for longest; a failed one has no program to
            // delete.
            if (Programs.front().program)
                Context->functions()->glDeleteProgram(Programs.front().program);
            Programs.erase(Programs.begin());
        }
        Programs.push_back(build(wanted));
    } else {
        // Moves the hit to the back and keeps the others in order: with A, B, C, using A gives B,
        // C, A. Either branch thus leaves the wanted entry last.
        std::rotate(found, found + 1, Programs.end());
    }
    const Built& use = Programs.back();
    if (!use.program) {
        // Returns before culling is touched, as that renderer sets material and culling itself.
        fixedFunctionRenderer().drawBodies(Bodies);
        return;
    }
    QOpenGLFunctions& gl = *Context->functions();
    // Two-sided lighting is there to show back faces: not culled, as the
    // fixed-function renderer draws them.
    if (light.twoSided)
        glDisable(GL_CULL_FACE);
    gl.glUseProgram(use.program);
    // glUniform acts on the bound program, so this must follow glUseProgram. The matrix is read
    // before the geometry applies transforms of its own.
    if (light.movesWithBodies) {
        // Where the frame placed the lamp: in the bodies' frame, now.
        std::array<float, 16> modelView{};
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView.data());
        const LightSettings eye = lightInEyeSpace(light, modelView);
        gl.glUniform4fv(use.positionUniform, 1, eye.position.data());
        gl.glUniform3fv(use.directionUniform, 1, eye.spotDirection.data());
    }
    Bodies.geometry.draw();
    // Back to the fixed pipeline, which the next frame's backdrop relies on.
    gl.glUseProgram(0);
    if (light.twoSided)
        glEnable(GL_CULL_FACE);
}
