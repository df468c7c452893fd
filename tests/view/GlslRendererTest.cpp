#include "view/GlslRenderer.h"
#include "tests/view/TestGLView.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/Light.h"
#include "view/ShapeMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int Size = 96;

struct GlslRendering : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(view.IsReady());
        view.Reset(Size, Size);
        material.Diffuse[0] = 0.7f;
        material.Specular[1] = 0.9f;
        material.Shininess = 24;
    }
    TFrame frame(const Scene& scene, Renderer& renderer, float turnX, float turnZ)
    {
        renderFrame(FrameInput{.scene = scene,
                               .material = material,
                               .rotationX = turnX,
                               .rotationZ = turnZ,
                               .drop = drop,
                               .mesh = shapeMesh(scene),
                               .renderer = &renderer});
        return TFrame::ReadBack(Size, Size);
    }
    static int largestDifference(const TFrame& a, const TFrame& b)
    {
        int largest = 0;
        for (std::size_t i = 0; i < a.Bytes.size(); ++i)
            if (i % 4 != 3)
                largest = std::max(largest, std::abs(int(a.Bytes[i]) - int(b.Bytes[i])));
        return largest;
    }

    TTestGLView view{Size, Size};
    TDropMesh drop;
    TMaterial material;
};

} // namespace

// A program the driver refuses is reported once with the driver's words,
// and the bodies are drawn by fixed function meanwhile.
TEST_F(GlslRendering, ARefusedProgramIsToldOnceAndFixedFunctionDraws)
{
    QStringList told;
    GlslRenderer broken(LightingRate::PerVertex, [](const TMaterial& m, const LightSettings& l, LightPlacement p) {
        GlslProgram program = lightingProgram(m, l, GlslDialect::Compatibility110, LightingRate::PerVertex, p);
        program.fragment += "this is no GLSL\n";
        return program;
    });
    broken.refused = [&](const QString& why) { told << why; };
    const Scene scene;
    const TFrame reference = frame(scene, fixedFunctionRenderer(), 10.0f, 20.0f);
    const TFrame first = frame(scene, broken, 10.0f, 20.0f);
    const TFrame second = frame(scene, broken, 10.0f, 20.0f);
    ASSERT_EQ(told.size(), 1);
    EXPECT_FALSE(told.front().isEmpty());
    EXPECT_EQ(broken.builds(), 1u);
    EXPECT_EQ(first.Bytes, reference.Bytes);
    EXPECT_EQ(second.Bytes, reference.Bytes);
    broken.release(true);
}

// A lamp fixed to the bodies turns with them: the program takes its place
// as uniforms each frame and is compiled once for every turn.
TEST_F(GlslRendering, ALampOnTheBodiesIsPlacedEachFrameWithoutANewProgram)
{
    GlslRenderer glsl(LightingRate::PerVertex);
    Scene scene;
    scene.light.movesWithBodies = true;
    scene.light.position = {0.0f, -4.0f, -3.0f, 1.0f};
    scene.light.spotDirection = {0.0f, 1.0f, 0.5f};
    scene.light.spotCutoff = 60.0f;
    scene.light.spotExponent = 3.0f;
    scene.light.linearAttenuation = 0.05f;
    material.Shininess = 24;
    for (const float turn : {0.0f, 40.0f, 95.0f}) {
        const TFrame reference = frame(scene, fixedFunctionRenderer(), turn, turn * 0.5f);
        const TFrame shaded = frame(scene, glsl, turn, turn * 0.5f);
        EXPECT_LE(largestDifference(reference, shaded), 2) << turn;
    }
    EXPECT_EQ(glsl.builds(), 1u);
    // The picture does change with the turn: the lamp goes with the bodies.
    EXPECT_NE(frame(scene, glsl, 0.0f, 0.0f).Bytes, frame(scene, glsl, 95.0f, 47.5f).Bytes);
    glsl.release(true);
}

// Two materials drawn in turn (the halves of a comparison) keep their
// programs: two compiles, however many frames.
TEST_F(GlslRendering, TwoMaterialsInTurnAreCompiledOnce)
{
    GlslRenderer glsl(LightingRate::PerPixel);
    const Scene scene;
    TMaterial other = material;
    other.Diffuse[2] = 0.9f;
    other.Shininess = 80;
    const TMaterial first = material;
    std::vector<TFrame> frames;
    for (int i = 0; i < 6; ++i) {
        material = i % 2 ? other : first;
        frames.push_back(frame(scene, glsl, 15.0f, 30.0f));
    }
    EXPECT_EQ(glsl.builds(), 2u);
    EXPECT_EQ(frames[4].Bytes, frames[0].Bytes);
    EXPECT_EQ(frames[5].Bytes, frames[1].Bytes);
    EXPECT_NE(frames[0].Bytes, frames[1].Bytes);
    glsl.release(true);
}

// Two-sided: the back faces the fixed-function renderer shows (the plane
// turned away, the inside of the open teapot) are drawn and lit alike.
TEST_F(GlslRendering, TwoSidedBackFacesAreDrawnAsFixedFunctionDrawsThem)
{
    GlslRenderer glsl(LightingRate::PerVertex);
    Scene scene;
    scene.light.twoSided = true;
    for (const PreviewShape shape : {PreviewShape::Plane, PreviewShape::Teapot}) {
        scene.shape = shape;
        const TFrame reference = frame(scene, fixedFunctionRenderer(), 160.0f, 20.0f);
        const TFrame shaded = frame(scene, glsl, 160.0f, 20.0f);
        EXPECT_LE(largestDifference(reference, shaded), 2) << int(shape);
        // Something of the bodies shows: not the backdrop alone.
        Scene none = scene;
        none.shape = PreviewShape::Model; // no model: no bodies
        EXPECT_NE(frame(none, fixedFunctionRenderer(), 160.0f, 20.0f).Bytes, shaded.Bytes) << int(shape);
    }
    glsl.release(true);
}
