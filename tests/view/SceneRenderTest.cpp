#include "material/Material.h"
#include "tests/view/TestGLView.h"
#include "view/DropMesh.h"
#include "view/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int DesignWidth = 648;
constexpr int DesignHeight = 665;

struct TVec3 {
    double x, y, z;
};

TVec3 RotateX(TVec3 p, double Degrees)
{
    const double a = Degrees * std::numbers::pi / 180;
    return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}
TVec3 RotateZ(TVec3 p, double Degrees)
{
    const double a = Degrees * std::numbers::pi / 180;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}

// Focal length in pixels of a 45 degree vertical field of view.
double Focal(int Height)
{
    return Height / 2.0 / std::tan(22.5 * std::numbers::pi / 180);
}

// Where a world point lands in the window: eye at (0, 0, -8) looking along
// +z, +y up, so world +x is to the viewer's left.
struct TPixel {
    int x, y;
};
TPixel Project(TVec3 p, int Width, int Height)
{
    const double depth = p.z + 8;
    const double f = Focal(Height);
    return {static_cast<int>(std::floor(Width / 2.0 - p.x / depth * f)),
            static_cast<int>(std::floor(Height / 2.0 + p.y / depth * f))};
}

// Sphere centre of drop n (0..3) under the two rotations.
TVec3 DropCentre(int n, double RotationX, double RotationZ)
{
    return RotateX(RotateZ(RotateZ({0, -2, 0}, 90.0 * n), RotationZ), RotationX);
}

// Grey level of the default material where the eye ray through the centre
// of pixel p first meets the sphere of the drop whose sphere centre is Centre
// (world; its tip is at the origin). -1 if the ray misses the sphere or meets
// it above the circle where the cone takes over: the drop is convex, so the
// ray then enters through the cone. Global ambient 0.1 times ambient 0.2, plus diffuse 0.8 times N . L
// with the light from (1, 1, 1) in eye space; no specular, no emission.
double ExpectedGrey(TPixel p, TVec3 Centre, int Width, int Height)
{
    const double f = Focal(Height);
    // Eye space x runs to the viewer's right, world x to the left.
    const TVec3 dir = {-(p.x + 0.5 - Width / 2.0) / f, (p.y + 0.5 - Height / 2.0) / f, 1.0};
    const TVec3 toEye = {0 - Centre.x, 0 - Centre.y, -8 - Centre.z};
    const double a = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
    const double b = 2 * (dir.x * toEye.x + dir.y * toEye.y + dir.z * toEye.z);
    const double c = toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z - 1;
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return -1;
    const double t = (-b - std::sqrt(disc)) / (2 * a);
    const TVec3 n = {toEye.x + t * dir.x, toEye.y + t * dir.y, toEye.z + t * dir.z};
    const double towardsTip = -(n.x * Centre.x + n.y * Centre.y + n.z * Centre.z) / 2;
    if (towardsTip > 0.5)
        return -1;
    const double nDotL = (-n.x + n.y - n.z) / std::sqrt(3.0);
    return (0.02 + 0.8 * std::max(0.0, nDotL)) * 255;
}

int Brightness(TRgb c)
{
    return (c.r + c.g + c.b) / 3;
}

class SceneRender : public testing::Test {
protected:
    static void SetUpTestSuite() { Drop = new TDropMesh; }
    static void TearDownTestSuite()
    {
        delete Drop;
        Drop = nullptr;
    }

    void SetUp() override
    {
        // Large enough for the widest view tried below.
        View = std::make_unique<TTestGLView>(800, 700);
        ASSERT_TRUE(View->IsReady()) << "no desktop GL context with a window surface";
    }
    void TearDown() override { View.reset(); }

    TFrame Render(int Width, int Height, const TMaterial& Material, float RotationX, float RotationZ,
                  GLuint Texture = 0)
    {
        View->Reset(Width, Height);
        renderFrame(Material, RotationX, RotationZ, Texture, *Drop);
        return TFrame::ReadBack(Width, Height);
    }
    TFrame Render(float RotationX = 0, float RotationZ = 0)
    {
        return Render(DesignWidth, DesignHeight, TMaterial(), RotationX, RotationZ);
    }

    static TDropMesh* Drop;
    std::unique_ptr<TTestGLView> View;
};
TDropMesh* SceneRender::Drop = nullptr;

TEST_F(SceneRender, FourLitDropsInACrossOverAWhiteBackdrop)
{
    const TFrame f = Render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const int w = f.Width, h = f.Height;

    // Texture 0 carries no image: the backdrop is plain white and fills the view.
    for (TPixel p : {TPixel{1, 1}, TPixel{w - 2, 1}, TPixel{1, h - 2}, TPixel{w - 2, h - 2}, TPixel{60, 60}})
        EXPECT_TRUE(f.IsWhite(p.x, p.y)) << "backdrop at " << p.x << ", " << p.y;

    // Drops 1 to 4: below, left, above, right, each lit grey; the ones
    // below and to the left face the light more at their centre pixel.
    const char* where[] = {"below", "left", "above", "right"};
    const int side[][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(testing::Message() << "drop " << n + 1 << " (" << where[n] << ")");
        const TPixel c = Project(DropCentre(n, 0, 0), w, h);
        const TRgb colour = f.At(c.x, c.y);
        EXPECT_NEAR(colour.r, ExpectedGrey(c, DropCentre(n, 0, 0), w, h), 3);
        EXPECT_EQ(colour.g, colour.r);
        EXPECT_EQ(colour.b, colour.r);

        // Along the drop's axis it covers the view from the centre out to the
        // sphere's silhouette: 3 units out, seen from 8 units away.
        const double outer = std::tan(std::atan(2.0 / 8) + std::asin(1 / std::sqrt(68.0))) * Focal(h);
        const int cx = w / 2, cy = h / 2;
        int last = 0;
        for (int r = 4; r < 330; ++r)
            if (!f.IsWhite(cx + side[n][0] * r, cy + side[n][1] * r))
                last = r;
            else if (last == 0)
                ADD_FAILURE() << "backdrop between the centre and the drop, " << r << " px out";
        EXPECT_NEAR(last, outer, 2.5);
    }

    // The tips meet at the centre: the diagonals between the cones stay clear.
    for (int dx : {-10, 10})
        for (int dy : {-10, 10})
            EXPECT_TRUE(f.IsWhite(w / 2 + dx, h / 2 + dy)) << dx << ", " << dy;

    // The frame leaves lighting on and texturing off.
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The light sits in eye space: whatever the rotations, the shading of each
// drop is that of a light from the upper right on the viewer's side, bright
// towards the upper right and dark towards the lower left.
TEST_F(SceneRender, LitSideStaysUpperRightWhileTheBodiesTurn)
{
    const struct {
        float x, z;
    } turns[] = {{0, 0}, {0, 37}, {0, 130}, {15, 0}, {-15, 210}};
    for (const auto& turn : turns) {
        const TFrame f = Render(turn.x, turn.z);
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(testing::Message() << "rotation " << turn.x << ", " << turn.z << ", drop " << n + 1);
            const TVec3 centre = DropCentre(n, turn.x, turn.z);
            const TPixel c = Project(centre, f.Width, f.Height);
            // Shifted towards the blunt end, so that both samples fall on the
            // sphere, clear of the cone.
            const double dx = c.x - f.Width / 2.0, dy = c.y - f.Height / 2.0;
            const double out = 35 / std::hypot(dx, dy);
            const int sx = static_cast<int>(std::lround(c.x + dx * out));
            const int sy = static_cast<int>(std::lround(c.y + dy * out));
            const TPixel upper = {sx + 25, sy + 25};
            const TPixel lower = {sx - 25, sy - 25};
            for (TPixel p : {upper, lower}) {
                const double want = ExpectedGrey(p, centre, f.Width, f.Height);
                ASSERT_GE(want, 0) << "sample " << p.x << ", " << p.y << " is not on the sphere";
                EXPECT_NEAR(Brightness(f.At(p.x, p.y)), want, 2);
            }
            EXPECT_GT(Brightness(f.At(upper.x, upper.y)) - Brightness(f.At(lower.x, lower.y)), 50);
        }
    }
}

// A quarter turn about the viewing axis maps each drop onto the next, while
// an eighth turn gives a different picture.
TEST_F(SceneRender, QuarterTurnGivesTheSamePicture)
{
    const TFrame still = Render(0, 0);
    auto differing = [&still](const TFrame& Other) {
        int count = 0;
        for (size_t i = 0; i < still.Bytes.size(); i += 4) {
            bool differs = false;
            for (size_t k = 0; k < 3; ++k)
                differs = differs || std::abs(still.Bytes[i + k] - Other.Bytes[i + k]) > 8;
            count += differs;
        }
        return count;
    };
    const int pixels = DesignWidth * DesignHeight;
    // Edge pixels may round the other way.
    EXPECT_LT(differing(Render(0, 90)), pixels / 500);
    EXPECT_LT(differing(Render(0, -270)), pixels / 500);
    EXPECT_GT(differing(Render(0, 45)), pixels / 20);
}

TEST_F(SceneRender, TransparentDiffuseHidesTheDropsButNotTheBackdrop)
{
    TMaterial clear;
    clear.Diffuse[3] = 0.0f;
    const TFrame f = Render(DesignWidth, DesignHeight, clear, 0, 0);
    int notWhite = 0;
    for (int y = 0; y < f.Height; ++y)
        for (int x = 0; x < f.Width; ++x)
            notWhite += !f.IsWhite(x, y);
    EXPECT_EQ(notWhite, 0);

    // Half alpha blends the lit drop half into white.
    TMaterial half;
    half.Diffuse[3] = 0.5f;
    const TFrame g = Render(DesignWidth, DesignHeight, half, 0, 0);
    const TPixel c = Project(DropCentre(0, 0, 0), g.Width, g.Height);
    EXPECT_NEAR(g.At(c.x, c.y).r, (ExpectedGrey(c, DropCentre(0, 0, 0), g.Width, g.Height) + 255) / 2, 3);
}

// The backdrop spans 10 units at 11 units from the eye: it fills the width
// up to 1.097 times the height and leaves the black clear colour beyond.
TEST_F(SceneRender, BackdropCoversTheViewUpToItsWidth)
{
    const struct {
        int Width;
        bool BlackSides;
    } views[] = {{DesignWidth, false}, {720, false}, {760, true}, {800, true}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.Width << " x " << DesignHeight);
        const TFrame f = Render(v.Width, DesignHeight, TMaterial(), 0, 0);
        for (int y : {2, DesignHeight / 2, DesignHeight - 3}) {
            EXPECT_EQ(f.IsBlack(1, y), v.BlackSides) << "left, y " << y;
            EXPECT_EQ(f.IsBlack(v.Width - 2, y), v.BlackSides) << "right, y " << y;
            EXPECT_EQ(f.IsWhite(1, y), !v.BlackSides) << "left, y " << y;
            EXPECT_EQ(f.IsWhite(v.Width - 2, y), !v.BlackSides) << "right, y " << y;
        }
        if (v.BlackSides) {
            // The edges sit where the backdrop's sides project.
            const int half = static_cast<int>(5.0 / 11 * Focal(DesignHeight));
            for (int side : {-1, 1}) {
                EXPECT_TRUE(f.IsBlack(v.Width / 2 + side * (half + 2), DesignHeight / 2)) << "side " << side;
                EXPECT_TRUE(f.IsWhite(v.Width / 2 + side * (half - 2), DesignHeight / 2)) << "side " << side;
            }
        }
    }
}

GLuint MakeTexture(const std::uint8_t (&Texels)[4][4])
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

// The viewer sees the texture upright and mirrored: s = 0 at the right edge,
// t = 0 at the bottom.
TEST_F(SceneRender, BackdropTextureIsMirroredLeftToRight)
{
    // Texel rows from t = 0: red, green; then blue, yellow.
    const std::uint8_t texels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const GLuint texture = MakeTexture(texels);
    const TFrame f = Render(DesignWidth, DesignHeight, TMaterial(), 0, 0, texture);
    glDeleteTextures(1, &texture);

    const struct {
        const char* Corner;
        int x, y;
        TRgb Want;
    } corners[] = {
        {"lower right", DesignWidth - 3, 2, {255, 0, 0}},
        {"lower left", 2, 2, {0, 255, 0}},
        {"upper right", DesignWidth - 3, DesignHeight - 3, {0, 0, 255}},
        {"upper left", 2, DesignHeight - 3, {255, 255, 0}},
    };
    for (const auto& c : corners) {
        const TRgb got = f.At(c.x, c.y);
        EXPECT_TRUE(got.r == c.Want.r && got.g == c.Want.g && got.b == c.Want.b)
            << c.Corner << ": " << got.r << ", " << got.g << ", " << got.b;
    }
}

// Texels of alpha 0 fail the alpha test: black shows behind the drops, which
// are drawn as usual.
TEST_F(SceneRender, BackdropOfAlphaZeroLeavesTheClearColour)
{
    const std::uint8_t texels[4][4] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}};
    const GLuint texture = MakeTexture(texels);
    const TFrame f = Render(DesignWidth, DesignHeight, TMaterial(), 0, 0, texture);
    glDeleteTextures(1, &texture);

    EXPECT_TRUE(f.IsBlack(2, 2));
    EXPECT_TRUE(f.IsBlack(DesignWidth - 3, DesignHeight - 3));
    EXPECT_TRUE(f.IsBlack(DesignWidth / 2 + 10, DesignHeight / 2 + 10));
    const TPixel c = Project(DropCentre(2, 0, 0), f.Width, f.Height);
    EXPECT_NEAR(f.At(c.x, c.y).r, ExpectedGrey(c, DropCentre(2, 0, 0), f.Width, f.Height), 3);
}

class SceneMaterial : public testing::Test {
protected:
    void SetUp() override
    {
        View = std::make_unique<TTestGLView>(64, 64);
        ASSERT_TRUE(View->IsReady()) << "no desktop GL context with a window surface";
    }
    std::unique_ptr<TTestGLView> View;
};

// Each field reaches its own front-face parameter; the back face is left alone.
TEST_F(SceneMaterial, ApplyMaterialSetsTheFrontFaceOnly)
{
    const GLfloat marker[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (GLenum parameter : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION})
        glMaterialfv(GL_BACK, parameter, marker);
    glMateriali(GL_BACK, GL_SHININESS, 7);

    TMaterial m;
    const float ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    const float specular[4] = {0.9f, 0.15f, 0.35f, 0.55f};
    const float emission[4] = {0.65f, 0.05f, 0.95f, 0.45f};
    std::copy(ambient, ambient + 4, m.Ambient);
    std::copy(diffuse, diffuse + 4, m.Diffuse);
    std::copy(specular, specular + 4, m.Specular);
    std::copy(emission, emission + 4, m.Emission);
    m.Shininess = 97;
    ApplyMaterial(m);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const struct {
        const char* Name;
        GLenum Parameter;
        const float* Want;
    } colours[] = {
        {"ambient", GL_AMBIENT, ambient},
        {"diffuse", GL_DIFFUSE, diffuse},
        {"specular", GL_SPECULAR, specular},
        {"emission", GL_EMISSION, emission},
    };
    for (const auto& c : colours) {
        GLfloat front[4] = {}, back[4] = {};
        glGetMaterialfv(GL_FRONT, c.Parameter, front);
        glGetMaterialfv(GL_BACK, c.Parameter, back);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(front[k], c.Want[k]) << c.Name << " " << k;
            EXPECT_FLOAT_EQ(back[k], marker[k]) << "back " << c.Name << " " << k;
        }
    }
    GLint front = 0, back = 0;
    glGetMaterialiv(GL_FRONT, GL_SHININESS, &front);
    glGetMaterialiv(GL_BACK, GL_SHININESS, &back);
    EXPECT_EQ(front, 97);
    EXPECT_EQ(back, 7);
}

// DrawScene draws only while the view's own context is current on this
// thread; the model-view matrix shows whether a frame was set up.
TEST_F(SceneMaterial, DrawSceneNeedsTheViewsContext)
{
    const auto drop = std::make_unique<TDropMesh>();
    auto modelViewIsIdentity = [] {
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        for (int k = 0; k < 16; ++k)
            if (m[k] != (k % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    };

    View->Reset(64, 64);
    QWindow* const window = GLWindow;
    QOpenGLContext* const own = GLRenderContext;
    QOpenGLContext other;
    attachGlContext(window, &other); // some other context is the view's; ours stays current
    DrawScene(TMaterial(), 0, 0, 0, *drop);
    attachGlContext(window, own);
    EXPECT_TRUE(modelViewIsIdentity()) << "drew without the view's context";

    DrawScene(TMaterial(), 0, 0, 0, *drop);
    EXPECT_FALSE(modelViewIsIdentity()) << "did not draw with the view's context current";
}

} // namespace
