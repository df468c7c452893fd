#include "view/DropMesh.h"
#include "tests/view/DropRecorder.h"
#include "tests/view/TestGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Draw() through GL feedback, which hands back every triangle GL assembled,
// after transformation and lighting, instead of drawing it.
class DropDrawGL : public testing::Test {
protected:
    static constexpr int Size = 600;

    void SetUp() override
    {
        View = std::make_unique<TTestGLView>(Size, Size);
        ASSERT_TRUE(View->IsReady()) << "no desktop GL context with a window surface";
    }
    void TearDown() override { View.reset(); }

    std::unique_ptr<TTestGLView> View;
};

TEST_F(DropDrawGL, FeedbackMatchesTheRecordedTrianglesAndNormals)
{
    const auto Drop = std::make_unique<TDropMesh>();
    TDropRecorder Record;
    Drop->Emit(Record);
    const auto Expected = Record.AllTriangles();

    // Window x, y = 100 * (object x, y) + 300, depth (1 - z / 3) / 2; no clipping, no culling, so
    // every triangle comes back. Lighting gives each vertex max(0, N . L),
    // which shows the normal that was current for it.
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -3, 3, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float Len = std::sqrt(0.3f * 0.3f + 0.5f * 0.5f + 0.8f * 0.8f);
    const float L[3] = {0.3f / Len, 0.5f / Len, 0.8f / Len};
    const GLfloat LightPosition[4] = {L[0], L[1], L[2], 0.0f};
    const GLfloat Black[4] = {0, 0, 0, 1};
    const GLfloat White[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, LightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, White);
    glLightfv(GL_LIGHT0, GL_AMBIENT, Black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, Black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, White);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Black);

    // Token, count, then three vertices of x, y, z, r, g, b, a.
    std::vector<GLfloat> Buffer(Expected.size() * (2 + 3 * 7) + 64);
    glFeedbackBuffer(static_cast<GLsizei>(Buffer.size()), GL_3D_COLOR, Buffer.data());
    glRenderMode(GL_FEEDBACK);
    Drop->Draw();
    const GLint Used = glRenderMode(GL_RENDER);
    ASSERT_GT(Used, 0) << "feedback buffer overflowed or nothing was drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct TFedVertex {
        float x, y, Depth, Shade;
    };
    std::vector<std::array<TFedVertex, 3>> Got;
    for (GLint At = 0; At < Used;) {
        const GLint Token = static_cast<GLint>(Buffer[At++]);
        ASSERT_EQ(Token, GL_POLYGON_TOKEN) << "at " << At;
        ASSERT_EQ(static_cast<int>(Buffer[At++]), 3);
        std::array<TFedVertex, 3> T;
        for (auto& V : T) {
            V = {Buffer[At], Buffer[At + 1], Buffer[At + 2], Buffer[At + 3]};
            At += 7;
        }
        Got.push_back(T);
    }
    ASSERT_EQ(Got.size(), Expected.size());

    // GL may start a triangle at any of its corners; the turning direction
    // has to be the same.
    int Bad = 0;
    for (size_t t = 0; t < Got.size() && Bad < 10; ++t) {
        bool Matched = false;
        for (int Rot = 0; Rot < 3 && !Matched; ++Rot) {
            Matched = true;
            for (int v = 0; v < 3; ++v) {
                const TDropRecorder::TVertex& E = Expected[t][v];
                const TFedVertex& G = Got[t][(v + Rot) % 3];
                const float Shade = std::max(0.0f, E.Normal[0] * L[0] + E.Normal[1] * L[1] + E.Normal[2] * L[2]);
                Matched = Matched && std::abs(G.x - (100 * E.Position[0] + 300)) < 1e-3f &&
                          std::abs(G.y - (100 * E.Position[1] + 300)) < 1e-3f &&
                          std::abs(G.Depth - (1 - E.Position[2] / 3) / 2) < 1e-5f && std::abs(G.Shade - Shade) < 2e-3f;
            }
        }
        if (!Matched) {
            ++Bad;
            ADD_FAILURE() << "triangle " << t << " differs from the recorded one ("
                          << PointName(*Drop, Expected[t][0].Position) << ", "
                          << PointName(*Drop, Expected[t][1].Position) << ", "
                          << PointName(*Drop, Expected[t][2].Position) << ")";
        }
    }
    EXPECT_EQ(Bad, 0);
}

} // namespace
