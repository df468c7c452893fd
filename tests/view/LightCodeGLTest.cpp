#include "formats/LightCode.h"
#include "material/Material.h"
#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"
#include "tests/support/CompiledMaterialCode.h"
#include "tests/view/TestGLView.h"
#include "view/Frame.h"
#include "view/Light.h"
#include "view/ShapeMeshes.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <dlfcn.h>

#include <array>
#include <functional>
#include <utility>

// The copied light code run in a GL context: compiled by the real C compiler
// into a shared object, loaded and called after the program's start-up
// state, it lights a sphere exactly as the same light set directly does.

namespace {

constexpr int Size = 160;

struct LoadedCode {
    void* library = nullptr;
    void (*setLight)() = nullptr;
    ~LoadedCode()
    {
        if (library)
            dlclose(library);
    }
};

// code inside "void setLight(void)", built against the system's libGL.
void load(const std::string& code, const QTemporaryDir& dir, LoadedCode& loaded)
{
    const QString source = dir.filePath("light.c");
    const QString library = dir.filePath("light.so");
    CompiledMaterialCode::Write(source, "#include <GL/gl.h>\nvoid setLight(void)\n{\n" + code + "}\n");
    ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_C_COMPILER), {"-std=c99", "-Wall", "-Werror", "-shared",
                                                                          "-fPIC", "-o", library, source, "-lGL"}));
    loaded.library = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(loaded.library, nullptr) << dlerror();
    loaded.setLight = reinterpret_cast<void (*)()>(dlsym(loaded.library, "setLight"));
    ASSERT_NE(loaded.setLight, nullptr);
}

// Every parameter of light 0 and the light model, set from the value.
void setWholeLight(const LightSettings& l)
{
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, l.sceneAmbient.data());
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, l.localViewer);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, l.twoSided);
    glLightfv(GL_LIGHT0, GL_POSITION, l.position.data());
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, l.spotDirection.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, l.ambient.data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, l.diffuse.data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, l.specular.data());
    glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, l.spotExponent);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, l.spotCutoff);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, l.constantAttenuation);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, l.linearAttenuation);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, l.quadraticAttenuation);
}

// A turned white sphere with a highlight, after the start-up state; the light
// is given where movesWithBodies says (before the camera, or after the turn).
TFrame picture(TTestGLView& view, const LightSettings& l, const std::function<void()>& setLight)
{
    static const Mesh sphere = [] {
        Mesh m = sphereMesh();
        fitToDrops(m);
        return m;
    }();
    // The start-up state of a fresh context: what an earlier picture changed
    // of the light goes back to GL's initial values, the program's own.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setWholeLight(LightSettings{});
    view.Reset(Size, Size);
    if (!l.movesWithBodies)
        setLight();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 0.0, -8.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glRotatef(30.0f, 1.0f, 0.0f, 0.0f);
    glRotatef(50.0f, 0.0f, 0.0f, 1.0f);
    if (l.movesWithBodies)
        setLight();
    TMaterial white;
    for (int c = 0; c < 3; ++c) {
        white.Ambient[c] = 0.3f;
        white.Diffuse[c] = 0.7f;
        white.Specular[c] = 0.8f;
    }
    white.Shininess = 20;
    ApplyMaterial(white);
    glBegin(GL_TRIANGLES);
    for (std::uint32_t i : sphere.triangles) {
        glNormal3fv(sphere.normals[i].data());
        glVertex3fv(sphere.positions[i].data());
    }
    glEnd();
    return TFrame::ReadBack(Size, Size);
}

struct LightCase {
    const char* name;
    std::function<void(LightSettings&)> change;
    bool visible = true; // false: the start-up state (back faces culled) shows no difference
};

} // namespace

TEST(LightCodeGL, CopiedCodeRunAfterTheStartUpStateLightsLikeTheSameLightSetDirectly)
{
    TTestGLView view(Size, Size);
    ASSERT_TRUE(view.IsReady());
    const LightSettings own;
    const TFrame ownPicture = picture(view, own, [] {});

    const LightCase cases[] = {
        {"direction from the upper left",
         [](LightSettings& l) {
             l.position = {-1.0f, 1.0f, 1.0f, 0.0f};
         }},
        {"positional with attenuation",
         [](LightSettings& l) {
             l.position = {2.0f, 1.0f, -5.0f, 1.0f};
             l.linearAttenuation = 0.1f;
             l.quadraticAttenuation = 1.0f / 30.0f;
         }},
        {"spot",
         [](LightSettings& l) {
             l.position = {0.0f, 0.0f, -3.0f, 1.0f};
             l.spotDirection = {0.1f, 0.2f, -1.0f};
             l.spotCutoff = 20.0f;
             l.spotExponent = 8.0f;
         }},
        {"colours",
         [](LightSettings& l) {
             l.ambient = {0.1f, 0.2f, 0.3f, 1.0f};
             l.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
             l.specular = {0.0f, 0.0f, 1.0f, 1.0f};
         }},
        {"scene ambient",
         [](LightSettings& l) {
             l.sceneAmbient = {0.6f, 0.3f, 0.0f, 1.0f};
         }},
        {"local viewer", [](LightSettings& l) { l.localViewer = true; }},
        {"two-sided", [](LightSettings& l) { l.twoSided = true; }, false},
        {"moves with the bodies", [](LightSettings& l) { l.movesWithBodies = true; }},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        LightSettings light;
        c.change(light);
        QTemporaryDir dir;
        LoadedCode code;
        load(lightCode(light), dir, code);
        if (!code.setLight)
            continue;
        const TFrame copied = picture(view, light, code.setLight);
        const TFrame direct = picture(view, light, [&] { setWholeLight(light); });
        EXPECT_TRUE(copied.Bytes == direct.Bytes);
        EXPECT_EQ(copied.Bytes != ownPicture.Bytes, c.visible);
    }
}

namespace {

// The program's own frame of a sphere (backdrop, camera, turn, renderer),
// from the start-up state. With Prepare the light is not the scene's: the
// frame is given the program's own light, and Prepare sets GL's light
// after the start-up state, as the copied code is meant to run.
TFrame programFrame(TTestGLView& view, const LightSettings& light, const std::function<void()>& prepare,
                    PreviewShape shape = PreviewShape::Sphere, float rotationX = 30.0f, float rotationZ = 50.0f)
{
    static const TDropMesh drop;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setWholeLight(LightSettings{});
    view.Reset(Size, Size);
    // What the frame believes the context has: the program's own light.
    applyLight(LightSettings{});
    Scene scene;
    scene.shape = shape;
    if (prepare)
        prepare();
    else
        scene.light = light;
    TMaterial material;
    material.Specular[0] = material.Specular[1] = material.Specular[2] = 0.8f;
    material.Shininess = 20;
    renderFrame(FrameInput{.scene = scene,
                           .material = material,
                           .rotationX = rotationX,
                           .rotationZ = rotationZ,
                           .drop = drop,
                           .mesh = shapeMesh(scene)});
    return TFrame::ReadBack(Size, Size);
}

} // namespace

// The program's own view of a sphere with a light, and the same view with
// the program's own light after which the copied code ran: the same pixels.
TEST(LightCodeGL, CopiedCodeGivesThePixelsOfTheProgramsOwnViewWithThatLight)
{
    TTestGLView view(Size, Size);
    ASSERT_TRUE(view.IsReady());
    const TFrame own = programFrame(view, LightSettings{}, {});
    const LightCase cases[] = {
        {"direction from the upper left",
         [](LightSettings& l) {
             l.position = {-1.0f, 1.0f, 1.0f, 0.0f};
         }},
        {"positional, spot and attenuation",
         [](LightSettings& l) {
             l.position = {1.0f, 2.0f, -4.0f, 1.0f};
             l.spotDirection = {-0.1f, -0.3f, 1.0f};
             l.spotCutoff = 35.0f;
             l.spotExponent = 4.0f;
             l.quadraticAttenuation = 0.02f;
         }},
        {"coloured with a local viewer",
         [](LightSettings& l) {
             l.diffuse = {1.0f, 0.6f, 0.2f, 1.0f};
             l.ambient = {0.0f, 0.1f, 0.3f, 1.0f};
             l.sceneAmbient = {0.3f, 0.3f, 0.3f, 1.0f};
             l.localViewer = true;
         }},
    };
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        LightSettings light;
        c.change(light);
        QTemporaryDir dir;
        LoadedCode code;
        load(lightCode(light), dir, code);
        if (!code.setLight)
            continue;
        const TFrame program = programFrame(view, light, {});
        const TFrame copied = programFrame(view, light, code.setLight);
        EXPECT_TRUE(program.Bytes == copied.Bytes);
        EXPECT_FALSE(program.Bytes == own.Bytes);
    }
}

// Two-sided lighting: the plane turned away, culled with one-sided
// lighting, shows its back lit with the same material, as its front is lit
// when it faces the viewer (the back's normal then points where the front's
// did).
TEST(LightFrameGL, TwoSidedLightingShowsTheBackOfThePlaneLitLikeItsFront)
{
    TTestGLView view(Size, Size);
    ASSERT_TRUE(view.IsReady());
    const LightSettings oneSided;
    LightSettings twoSided;
    twoSided.twoSided = true;
    const TFrame front = programFrame(view, oneSided, {}, PreviewShape::Plane, 0.0f, 0.0f);
    const TFrame backOneSided = programFrame(view, oneSided, {}, PreviewShape::Plane, 180.0f, 0.0f);
    const TFrame backTwoSided = programFrame(view, twoSided, {}, PreviewShape::Plane, 180.0f, 0.0f);
    const int c = Size / 2;
    // The backdrop (white without a texture) where the plane is culled.
    EXPECT_TRUE(backOneSided.IsWhite(c, c));
    EXPECT_FALSE(front.IsWhite(c, c));
    const TRgb a = front.At(c, c), b = backTwoSided.At(c, c);
    EXPECT_EQ((std::array<int, 3>{a.r, a.g, a.b}), (std::array<int, 3>{b.r, b.g, b.b}));
    // Back at one-sided lighting the plane's back is culled again.
    EXPECT_TRUE(programFrame(view, oneSided, {}, PreviewShape::Plane, 180.0f, 0.0f).Bytes == backOneSided.Bytes);
}

// A positional light in front of the sphere, to the viewer's right:
// attenuation darkens the lit surface the more, the farther it is from the
// light (left of the middle against right of it).
TEST(LightFrameGL, AttenuationDarkensTheFarSideOfAPositionalLight)
{
    TTestGLView view(Size, Size);
    ASSERT_TRUE(view.IsReady());
    LightSettings beside;
    beside.position = {3.0f, 0.0f, -2.0f, 1.0f};
    LightSettings attenuated = beside;
    attenuated.quadraticAttenuation = 0.05f;
    const TFrame plain = programFrame(view, beside, {}, PreviewShape::Sphere, 0.0f, 0.0f);
    const TFrame dim = programFrame(view, attenuated, {}, PreviewShape::Sphere, 0.0f, 0.0f);
    // Eye space x runs to the picture's right, as GL's x does.
    const auto ratio = [&](double from, double to) {
        double plainSum = 0, dimSum = 0;
        for (int y = Size * 45 / 100; y < Size * 55 / 100; ++y)
            for (int x = int(Size * from); x < int(Size * to); ++x) {
                const TRgb p = plain.At(x, y), d = dim.At(x, y);
                plainSum += p.r + p.g + p.b;
                dimSum += d.r + d.g + d.b;
            }
        EXPECT_GT(plainSum, 0.0);
        return dimSum / plainSum;
    };
    const double nearSide = ratio(0.56, 0.64);
    const double farSide = ratio(0.36, 0.44);
    EXPECT_LT(nearSide, 0.9);
    EXPECT_LT(farSide, nearSide - 0.1);
}
