#include "mesh/MeshFit.h"
#include "mesh/Shapes.h"
#include "tests/support/GLCallRecorder.h"
#include "tests/view/TestGLView.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/MeshBuffers.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The GL calls of the frame and of the fixed state, recorded as the program
// makes them, against the design's lists written out here.
namespace {

using Calls = std::vector<GLCall>;

GLCall call(const char* Name, std::vector<double> Args = {})
{
    return {Name, std::move(Args)};
}

void append(Calls& To, const Calls& More)
{
    To.insert(To.end(), More.begin(), More.end());
}

// One drop as the design sends it, through the mesh's own order (checked
// against the design by the mesh's tests).
struct CallSink {
    Calls* calls;
    void begin(unsigned Mode) { calls->push_back(call("glBegin", {double(Mode)})); }
    void normal(const float* N) { calls->push_back(call("glNormal3fv", {N[0], N[1], N[2]})); }
    void vertex(const float* V) { calls->push_back(call("glVertex3fv", {V[0], V[1], V[2]})); }
    void end() { calls->push_back(call("glEnd")); }
};

std::vector<double> withColour(double Face, double Name, const float* Values)
{
    return {Face, Name, Values[0], Values[1], Values[2], Values[3]};
}

// The design's frame, step by step, up to the swap.
Calls designFrame(const TMaterial& M, float RotationX, float RotationZ, GLuint Texture, const TDropMesh& Drop)
{
    Calls c = {
        call("glClear",
             {double(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_ACCUM_BUFFER_BIT)}),
        call("glLoadIdentity"),
        call("gluLookAt", {0, 0, -8, 0, 0, 0, 0, 1, 0}),
        call("glDisable", {GL_LIGHTING}),
        call("glEnable", {GL_TEXTURE_2D}),
        call("glBindTexture", {GL_TEXTURE_2D, double(Texture)}),
        call("glBegin", {GL_QUADS}),
        call("glTexCoord2f", {0, 0}),
        call("glVertex3f", {-5, -5, 3}),
        call("glTexCoord2f", {0, 1}),
        call("glVertex3f", {-5, 5, 3}),
        call("glTexCoord2f", {1, 1}),
        call("glVertex3f", {5, 5, 3}),
        call("glTexCoord2f", {1, 0}),
        call("glVertex3f", {5, -5, 3}),
        call("glEnd"),
        call("glDisable", {GL_TEXTURE_2D}),
        call("glEnable", {GL_LIGHTING}),
        call("glRotatef", {RotationX, 1, 0, 0}),
        call("glRotatef", {RotationZ, 0, 0, 1}),
        call("glMaterialfv", withColour(GL_FRONT, GL_AMBIENT, M.Ambient)),
        call("glMaterialfv", withColour(GL_FRONT, GL_DIFFUSE, M.Diffuse)),
        call("glMaterialfv", withColour(GL_FRONT, GL_SPECULAR, M.Specular)),
        call("glMateriali", {GL_FRONT, GL_SHININESS, double(M.Shininess)}),
        call("glMaterialfv", withColour(GL_FRONT, GL_EMISSION, M.Emission)),
    };
    Calls drop;
    CallSink sink{&drop};
    Drop.emitTo(sink);
    for (float angle : {0.0f, 90.0f, 180.0f, 270.0f}) {
        c.push_back(call("glPushMatrix"));
        if (angle != 0.0f)
            c.push_back(call("glRotatef", {angle, 0, 0, 1}));
        c.push_back(call("glTranslatef", {0, -2, 0}));
        append(c, drop);
        c.push_back(call("glPopMatrix"));
    }
    return c;
}

// The first call where two lists part, for the message.
std::string firstDifference(const Calls& Got, const Calls& Wanted)
{
    for (std::size_t i = 0; i < std::min(Got.size(), Wanted.size()); ++i)
        if (!(Got[i] == Wanted[i]))
            return "call " + std::to_string(i) + ": " + describe(Got[i]) + " instead of " + describe(Wanted[i]);
    return "lengths " + std::to_string(Got.size()) + " and " + std::to_string(Wanted.size());
}

class FrameCalls : public testing::Test {
protected:
    void SetUp() override
    {
        View = std::make_unique<TTestGLView>(320, 240);
        ASSERT_TRUE(View->IsReady()) << "no desktop GL context with a window surface";
        View->Reset(320, 240);
    }
    void TearDown() override
    {
        releaseMeshBuffers();
        View.reset();
    }

    Calls Record(const Scene& Shown, std::shared_ptr<const Mesh> Shape = nullptr)
    {
        startGLRecording();
        renderFrame(FrameInput{.scene = Shown,
                               .material = Material,
                               .rotationX = 12.5f,
                               .rotationZ = -40.0f,
                               .backgroundTexture = 7,
                               .drop = Drop,
                               .mesh = std::move(Shape)});
        return stopGLRecording();
    }

    std::unique_ptr<TTestGLView> View;
    TDropMesh Drop;
    TMaterial Material;
};

} // namespace

// The fixed state's calls in the design's order, the light as the last of
// them: nothing of the light that the design leaves at GL's values is set.
TEST_F(FrameCalls, TheFixedStateIsTheDesignsCallForCall)
{
    startGLRecording();
    setFixedRenderState();
    const Calls got = stopGLRecording();
    const Calls wanted = {
        call("glEnable", {GL_DEPTH_TEST}),
        call("glEnable", {GL_ALPHA_TEST}),
        call("glEnable", {GL_BLEND}),
        call("glEnable", {GL_CULL_FACE}),
        call("glDisable", {GL_COLOR_MATERIAL}),
        call("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.1f, 0.1f, 0.1f, 1}),
        call("glLightModeli", {GL_LIGHT_MODEL_LOCAL_VIEWER, 0}),
        call("glLightModeli", {GL_LIGHT_MODEL_TWO_SIDE, 0}),
        call("glEnable", {GL_LIGHTING}),
        call("glEnable", {GL_LIGHT0}),
        call("glLightfv", {GL_LIGHT0, GL_POSITION, 1, 1, 1, 0}),
        call("glLightfv", {GL_LIGHT0, GL_SPOT_DIRECTION, -1, -1, -1}),
    };
    // The calls that take no part in the recording (depth and blend
    // functions, clear values, faces, shading) are the state test's.
    EXPECT_EQ(got, wanted) << firstDifference(got, wanted);
}

// The drops' frame is the design's; another shape between two drops frames
// changes nothing of the next drops frame, and is drawn from its buffers
// with one glDrawElements, uploaded once however often it comes back.
TEST_F(FrameCalls, DropsAreTheDesignsFrameBeforeAndAfterAnyOtherShape)
{
    Material.Diffuse[1] = 0.25f;
    Material.Shininess = 77;
    const Calls design = designFrame(Material, 12.5f, -40.0f, 7, Drop);
    ASSERT_EQ(std::count_if(design.begin(), design.end(), [](const GLCall& c) { return c.name == "glVertex3fv"; }),
              4 * 5640);

    Scene drops;
    const Calls first = Record(drops);
    ASSERT_EQ(first, design) << firstDifference(first, design);

    // A stand-in for a shape: the mesh library's sphere, fitted.
    auto sphere = std::make_shared<Mesh>(sphereMesh());
    fitToDrops(*sphere);
    Scene other = drops;
    other.shape = PreviewShape::Sphere;
    const unsigned long long uploads = meshUploads();
    for (int round = 0; round < 2; ++round) {
        const Calls shape = Record(other, sphere);
        // Up to the material the frame is the drops' one.
        const std::size_t common = 25;
        ASSERT_GT(shape.size(), common);
        EXPECT_TRUE(std::equal(shape.begin(), shape.begin() + common, design.begin()));
        const Calls rest(shape.begin() + common, shape.end());
        const Calls wanted = {
            call("glEnableClientState", {GL_VERTEX_ARRAY}),
            call("glEnableClientState", {GL_NORMAL_ARRAY}),
            call("glVertexPointer", {3, GL_FLOAT, 24, 0}),
            call("glNormalPointer", {GL_FLOAT, 24, 12}),
            call("glDrawElements", {GL_TRIANGLES, double(sphere->triangles.size()), GL_UNSIGNED_INT}),
            call("glDisableClientState", {GL_NORMAL_ARRAY}),
            call("glDisableClientState", {GL_VERTEX_ARRAY}),
        };
        EXPECT_EQ(rest, wanted) << firstDifference(rest, wanted);
        EXPECT_EQ(Record(drops), design) << "drops again after round " << round;
    }
    EXPECT_EQ(meshUploads(), uploads + 1);
}

// A changed light is set once, at the identity (eye space), before the
// camera; the frames after it set nothing of it; back at the design's light
// every parameter it had changed is set back once.
TEST_F(FrameCalls, AChangedLightIsSetOnceWhereTheFrameStarts)
{
    Scene lit;
    lit.light.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    lit.light.spotCutoff = 30.0f;
    const Calls design = designFrame(Material, 12.5f, -40.0f, 7, Drop);
    const Calls lightCalls = {
        call("glLightModelfv", {GL_LIGHT_MODEL_AMBIENT, 0.1f, 0.1f, 0.1f, 1}),
        call("glLightModeli", {GL_LIGHT_MODEL_LOCAL_VIEWER, 0}),
        call("glLightModeli", {GL_LIGHT_MODEL_TWO_SIDE, 0}),
        call("glEnable", {GL_LIGHTING}),
        call("glEnable", {GL_LIGHT0}),
        call("glLightfv", {GL_LIGHT0, GL_POSITION, 1, 1, 1, 0}),
        call("glLightfv", {GL_LIGHT0, GL_SPOT_DIRECTION, -1, -1, -1}),
    };
    const auto designWith = [&](Calls Light) {
        Calls c(design.begin(), design.begin() + 2); // clear, identity
        append(c, lightCalls);
        append(c, Light);
        c.insert(c.end(), design.begin() + 2, design.end());
        return c;
    };

    Calls wanted = designWith(
        {call("glLightfv", {GL_LIGHT0, GL_DIFFUSE, 1, 0.5, 0, 1}), call("glLightf", {GL_LIGHT0, GL_SPOT_CUTOFF, 30})});
    Calls got = Record(lit);
    EXPECT_EQ(got, wanted) << firstDifference(got, wanted);
    got = Record(lit);
    EXPECT_EQ(got, design) << firstDifference(got, design);

    wanted = designWith(
        {call("glLightfv", {GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1}), call("glLightf", {GL_LIGHT0, GL_SPOT_CUTOFF, 180})});
    got = Record(Scene());
    EXPECT_EQ(got, wanted) << firstDifference(got, wanted);
    got = Record(Scene());
    EXPECT_EQ(got, design) << firstDifference(got, design);
}

// A lamp fixed to the bodies is placed after the turn in every frame; the
// rest of the frame stays the design's.
TEST_F(FrameCalls, ALampOnTheBodiesIsPlacedAfterTheTurnEachFrame)
{
    Scene lamp;
    lamp.light.movesWithBodies = true;
    lamp.light.position = {0.0f, 2.0f, -1.0f, 1.0f};
    const Calls design = designFrame(Material, 12.5f, -40.0f, 7, Drop);
    const Calls placed = {call("glLightfv", {GL_LIGHT0, GL_POSITION, 0, 2, -1, 1}),
                          call("glLightfv", {GL_LIGHT0, GL_SPOT_DIRECTION, -1, -1, -1})};
    // The design's frame with the lamp placed right after the two turns.
    const std::size_t turned = 20;
    ASSERT_EQ(design[turned - 1].name, "glRotatef");
    Calls wanted(design.begin(), design.begin() + turned);
    append(wanted, placed);
    wanted.insert(wanted.end(), design.begin() + turned, design.end());

    Record(lamp); // the first frame sets the rest of the light too
    for (int frame = 0; frame < 2; ++frame) {
        const Calls got = Record(lamp);
        EXPECT_EQ(got, wanted) << firstDifference(got, wanted);
    }
}
