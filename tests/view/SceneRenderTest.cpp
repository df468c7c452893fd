#include "view/DropMesh.h"
#include "material/Material.h"
#include "view/Scene.h"
#include "tests/view/TestGLView.h"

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
double Focal(int Height) { return Height / 2.0 / std::tan(22.5 * std::numbers::pi / 180); }

// Where a world point lands in the window: eye at (0, 0, -8) looking along
// +z, +y up, so world +x is to the viewer's left.
struct TPixel {
    int x, y;
};
TPixel Project(TVec3 p, int Width, int Height)
{
    const double Depth = p.z + 8;
    const double f = Focal(Height);
    return {static_cast<int>(std::floor(Width / 2.0 - p.x / Depth * f)),
            static_cast<int>(std::floor(Height / 2.0 + p.y / Depth * f))};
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
    const TVec3 Dir = {-(p.x + 0.5 - Width / 2.0) / f, (p.y + 0.5 - Height / 2.0) / f, 1.0};
    const TVec3 ToEye = {0 - Centre.x, 0 - Centre.y, -8 - Centre.z};
    const double a = Dir.x * Dir.x + Dir.y * Dir.y + Dir.z * Dir.z;
    const double b = 2 * (Dir.x * ToEye.x + Dir.y * ToEye.y + Dir.z * ToEye.z);
    const double c = ToEye.x * ToEye.x + ToEye.y * ToEye.y + ToEye.z * ToEye.z - 1;
    const double Disc = b * b - 4 * a * c;
    if (Disc < 0)
        return -1;
    const double t = (-b - std::sqrt(Disc)) / (2 * a);
    const TVec3 N = {ToEye.x + t * Dir.x, ToEye.y + t * Dir.y, ToEye.z + t * Dir.z};
    const double TowardsTip = -(N.x * Centre.x + N.y * Centre.y + N.z * Centre.z) / 2;
    if (TowardsTip > 0.5)
        return -1;
    const double NDotL = (-N.x + N.y - N.z) / std::sqrt(3.0);
    return (0.02 + 0.8 * std::max(0.0, NDotL)) * 255;
}

int Brightness(TRgb c) { return (c.r + c.g + c.b) / 3; }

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
        RenderFrame(Material, RotationX, RotationZ, Texture, *Drop);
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
    const TFrame F = Render();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const int W = F.Width, H = F.Height;

    // Texture 0 carries no image: the backdrop is plain white and fills the view.
    for (TPixel p : {TPixel{1, 1}, TPixel{W - 2, 1}, TPixel{1, H - 2}, TPixel{W - 2, H - 2}, TPixel{60, 60}})
        EXPECT_TRUE(F.IsWhite(p.x, p.y)) << "backdrop at " << p.x << ", " << p.y;

    // Drops 1 to 4: below, left, above, right, each lit grey; the ones
    // below and to the left face the light more at their centre pixel.
    const char* Where[] = {"below", "left", "above", "right"};
    const int Side[][2] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(testing::Message() << "drop " << n + 1 << " (" << Where[n] << ")");
        const TPixel c = Project(DropCentre(n, 0, 0), W, H);
        const TRgb Colour = F.At(c.x, c.y);
        EXPECT_NEAR(Colour.r, ExpectedGrey(c, DropCentre(n, 0, 0), W, H), 3);
        EXPECT_EQ(Colour.g, Colour.r);
        EXPECT_EQ(Colour.b, Colour.r);

        // Along the drop's axis it covers the view from the centre out to the
        // sphere's silhouette: 3 units out, seen from 8 units away.
        const double Outer = std::tan(std::atan(2.0 / 8) + std::asin(1 / std::sqrt(68.0))) * Focal(H);
        const int Cx = W / 2, Cy = H / 2;
        int Last = 0;
        for (int r = 4; r < 330; ++r)
            if (!F.IsWhite(Cx + Side[n][0] * r, Cy + Side[n][1] * r))
                Last = r;
            else if (Last == 0)
                ADD_FAILURE() << "backdrop between the centre and the drop, " << r << " px out";
        EXPECT_NEAR(Last, Outer, 2.5);
    }

    // The tips meet at the centre: the diagonals between the cones stay clear.
    for (int dx : {-10, 10})
        for (int dy : {-10, 10})
            EXPECT_TRUE(F.IsWhite(W / 2 + dx, H / 2 + dy)) << dx << ", " << dy;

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
    } Turns[] = {{0, 0}, {0, 37}, {0, 130}, {15, 0}, {-15, 210}};
    for (const auto& Turn : Turns) {
        const TFrame F = Render(Turn.x, Turn.z);
        for (int n = 0; n < 4; ++n) {
            SCOPED_TRACE(testing::Message() << "rotation " << Turn.x << ", " << Turn.z << ", drop " << n + 1);
            const TVec3 Centre = DropCentre(n, Turn.x, Turn.z);
            const TPixel c = Project(Centre, F.Width, F.Height);
            // Shifted towards the blunt end, so that both samples fall on the
            // sphere, clear of the cone.
            const double Dx = c.x - F.Width / 2.0, Dy = c.y - F.Height / 2.0;
            const double Out = 35 / std::hypot(Dx, Dy);
            const int Sx = static_cast<int>(std::lround(c.x + Dx * Out));
            const int Sy = static_cast<int>(std::lround(c.y + Dy * Out));
            const TPixel Upper = {Sx + 25, Sy + 25};
            const TPixel Lower = {Sx - 25, Sy - 25};
            for (TPixel p : {Upper, Lower}) {
                const double Want = ExpectedGrey(p, Centre, F.Width, F.Height);
                ASSERT_GE(Want, 0) << "sample " << p.x << ", " << p.y << " is not on the sphere";
                EXPECT_NEAR(Brightness(F.At(p.x, p.y)), Want, 2);
            }
            EXPECT_GT(Brightness(F.At(Upper.x, Upper.y)) - Brightness(F.At(Lower.x, Lower.y)), 50);
        }
    }
}

// A quarter turn about the viewing axis maps each drop onto the next, while
// an eighth turn gives a different picture.
TEST_F(SceneRender, QuarterTurnGivesTheSamePicture)
{
    const TFrame Still = Render(0, 0);
    auto Differing = [&Still](const TFrame& Other) {
        int Count = 0;
        for (size_t i = 0; i < Still.Bytes.size(); i += 4) {
            bool Differs = false;
            for (size_t k = 0; k < 3; ++k)
                Differs = Differs || std::abs(Still.Bytes[i + k] - Other.Bytes[i + k]) > 8;
            Count += Differs;
        }
        return Count;
    };
    const int Pixels = DesignWidth * DesignHeight;
    // Edge pixels may round the other way.
    EXPECT_LT(Differing(Render(0, 90)), Pixels / 500);
    EXPECT_LT(Differing(Render(0, -270)), Pixels / 500);
    EXPECT_GT(Differing(Render(0, 45)), Pixels / 20);
}

TEST_F(SceneRender, TransparentDiffuseHidesTheDropsButNotTheBackdrop)
{
    TMaterial Clear;
    Clear.Diffuse[3] = 0.0f;
    const TFrame F = Render(DesignWidth, DesignHeight, Clear, 0, 0);
    int NotWhite = 0;
    for (int y = 0; y < F.Height; ++y)
        for (int x = 0; x < F.Width; ++x)
            NotWhite += !F.IsWhite(x, y);
    EXPECT_EQ(NotWhite, 0);

    // Half alpha blends the lit drop half into white.
    TMaterial Half;
    Half.Diffuse[3] = 0.5f;
    const TFrame G = Render(DesignWidth, DesignHeight, Half, 0, 0);
    const TPixel c = Project(DropCentre(0, 0, 0), G.Width, G.Height);
    EXPECT_NEAR(G.At(c.x, c.y).r, (ExpectedGrey(c, DropCentre(0, 0, 0), G.Width, G.Height) + 255) / 2, 3);
}

// The backdrop spans 10 units at 11 units from the eye: it fills the width
// up to 1.097 times the height and leaves the black clear colour beyond.
TEST_F(SceneRender, BackdropCoversTheViewUpToItsWidth)
{
    const struct {
        int Width;
        bool BlackSides;
    } Views[] = {{DesignWidth, false}, {720, false}, {760, true}, {800, true}};
    for (const auto& V : Views) {
        SCOPED_TRACE(testing::Message() << V.Width << " x " << DesignHeight);
        const TFrame F = Render(V.Width, DesignHeight, TMaterial(), 0, 0);
        for (int y : {2, DesignHeight / 2, DesignHeight - 3}) {
            EXPECT_EQ(F.IsBlack(1, y), V.BlackSides) << "left, y " << y;
            EXPECT_EQ(F.IsBlack(V.Width - 2, y), V.BlackSides) << "right, y " << y;
            EXPECT_EQ(F.IsWhite(1, y), !V.BlackSides) << "left, y " << y;
            EXPECT_EQ(F.IsWhite(V.Width - 2, y), !V.BlackSides) << "right, y " << y;
        }
        if (V.BlackSides) {
            // The edges sit where the backdrop's sides project.
            const int Half = static_cast<int>(5.0 / 11 * Focal(DesignHeight));
            for (int Side : {-1, 1}) {
                EXPECT_TRUE(F.IsBlack(V.Width / 2 + Side * (Half + 2), DesignHeight / 2)) << "side " << Side;
                EXPECT_TRUE(F.IsWhite(V.Width / 2 + Side * (Half - 2), DesignHeight / 2)) << "side " << Side;
            }
        }
    }
}

GLuint MakeTexture(const std::uint8_t (&Texels)[4][4])
{
    GLuint Name = 0;
    glGenTextures(1, &Name);
    glBindTexture(GL_TEXTURE_2D, Name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, Texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return Name;
}

// The viewer sees the texture upright and mirrored: s = 0 at the right edge,
// t = 0 at the bottom.
TEST_F(SceneRender, BackdropTextureIsMirroredLeftToRight)
{
    // Texel rows from t = 0: red, green; then blue, yellow.
    const std::uint8_t Texels[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const GLuint Texture = MakeTexture(Texels);
    const TFrame F = Render(DesignWidth, DesignHeight, TMaterial(), 0, 0, Texture);
    glDeleteTextures(1, &Texture);

    const struct {
        const char* Corner;
        int x, y;
        TRgb Want;
    } Corners[] = {
        {"lower right", DesignWidth - 3, 2, {255, 0, 0}},
        {"lower left", 2, 2, {0, 255, 0}},
        {"upper right", DesignWidth - 3, DesignHeight - 3, {0, 0, 255}},
        {"upper left", 2, DesignHeight - 3, {255, 255, 0}},
    };
    for (const auto& C : Corners) {
        const TRgb Got = F.At(C.x, C.y);
        EXPECT_TRUE(Got.r == C.Want.r && Got.g == C.Want.g && Got.b == C.Want.b)
            << C.Corner << ": " << Got.r << ", " << Got.g << ", " << Got.b;
    }
}

// Texels of alpha 0 fail the alpha test: black shows behind the drops, which
// are drawn as usual.
TEST_F(SceneRender, BackdropOfAlphaZeroLeavesTheClearColour)
{
    const std::uint8_t Texels[4][4] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}};
    const GLuint Texture = MakeTexture(Texels);
    const TFrame F = Render(DesignWidth, DesignHeight, TMaterial(), 0, 0, Texture);
    glDeleteTextures(1, &Texture);

    EXPECT_TRUE(F.IsBlack(2, 2));
    EXPECT_TRUE(F.IsBlack(DesignWidth - 3, DesignHeight - 3));
    EXPECT_TRUE(F.IsBlack(DesignWidth / 2 + 10, DesignHeight / 2 + 10));
    const TPixel c = Project(DropCentre(2, 0, 0), F.Width, F.Height);
    EXPECT_NEAR(F.At(c.x, c.y).r, ExpectedGrey(c, DropCentre(2, 0, 0), F.Width, F.Height), 3);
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
    const GLfloat Marker[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (GLenum Parameter : {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_EMISSION})
        glMaterialfv(GL_BACK, Parameter, Marker);
    glMateriali(GL_BACK, GL_SHININESS, 7);

    TMaterial M;
    const float Ambient[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float Diffuse[4] = {0.5f, 0.6f, 0.7f, 0.8f};
    const float Specular[4] = {0.9f, 0.15f, 0.35f, 0.55f};
    const float Emission[4] = {0.65f, 0.05f, 0.95f, 0.45f};
    std::copy(Ambient, Ambient + 4, M.Ambient);
    std::copy(Diffuse, Diffuse + 4, M.Diffuse);
    std::copy(Specular, Specular + 4, M.Specular);
    std::copy(Emission, Emission + 4, M.Emission);
    M.Shininess = 97;
    ApplyMaterial(M);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const struct {
        const char* Name;
        GLenum Parameter;
        const float* Want;
    } Colours[] = {
        {"ambient", GL_AMBIENT, Ambient},
        {"diffuse", GL_DIFFUSE, Diffuse},
        {"specular", GL_SPECULAR, Specular},
        {"emission", GL_EMISSION, Emission},
    };
    for (const auto& C : Colours) {
        GLfloat Front[4] = {}, Back[4] = {};
        glGetMaterialfv(GL_FRONT, C.Parameter, Front);
        glGetMaterialfv(GL_BACK, C.Parameter, Back);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(Front[k], C.Want[k]) << C.Name << " " << k;
            EXPECT_FLOAT_EQ(Back[k], Marker[k]) << "back " << C.Name << " " << k;
        }
    }
    GLint Front = 0, Back = 0;
    glGetMaterialiv(GL_FRONT, GL_SHININESS, &Front);
    glGetMaterialiv(GL_BACK, GL_SHININESS, &Back);
    EXPECT_EQ(Front, 97);
    EXPECT_EQ(Back, 7);
}

// DrawScene draws only while the view's own context is current on this
// thread; the model-view matrix shows whether a frame was set up.
TEST_F(SceneMaterial, DrawSceneNeedsTheViewsContext)
{
    const auto Drop = std::make_unique<TDropMesh>();
    auto ModelViewIsIdentity = [] {
        GLfloat M[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, M);
        for (int k = 0; k < 16; ++k)
            if (M[k] != (k % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    };

    View->Reset(64, 64);
    QWindow* const Window = GLWindow;
    QOpenGLContext* const Own = GLRenderContext;
    QOpenGLContext Other;
    AttachGLContext(Window, &Other); // some other context is the view's; ours stays current
    DrawScene(TMaterial(), 0, 0, 0, *Drop);
    AttachGLContext(Window, Own);
    EXPECT_TRUE(ModelViewIsIdentity()) << "drew without the view's context";

    DrawScene(TMaterial(), 0, 0, 0, *Drop);
    EXPECT_FALSE(ModelViewIsIdentity()) << "did not draw with the view's context current";
}

} // namespace
