#include "tests/view/DropRecorder.h"
#include "tests/view/TestGLView.h"
#include "view/DropMesh.h"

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
    const auto drop = std::make_unique<TDropMesh>();
    TDropRecorder record;
    drop->emitTo(record);
    const auto expected = record.AllTriangles();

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
    const float len = std::sqrt(0.3f * 0.3f + 0.5f * 0.5f + 0.8f * 0.8f);
    const float l[3] = {0.3f / len, 0.5f / len, 0.8f / len};
    const GLfloat lightPosition[4] = {l[0], l[1], l[2], 0.0f};
    const GLfloat black[4] = {0, 0, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);

    // Token, count, then three vertices of x, y, z, r, g, b, a.
    std::vector<GLfloat> buffer(expected.size() * (2 + 3 * 7) + 64);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    drop->Draw();
    const GLint used = glRenderMode(GL_RENDER);
    ASSERT_GT(used, 0) << "feedback buffer overflowed or nothing was drawn";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    struct TFedVertex {
        float x, y, Depth, Shade;
    };
    std::vector<std::array<TFedVertex, 3>> got;
    for (GLint at = 0; at < used;) {
        const GLint token = static_cast<GLint>(buffer[at++]);
        ASSERT_EQ(token, GL_POLYGON_TOKEN) << "at " << at;
        ASSERT_EQ(static_cast<int>(buffer[at++]), 3);
        std::array<TFedVertex, 3> t;
        for (auto& v : t) {
            v = {buffer[at], buffer[at + 1], buffer[at + 2], buffer[at + 3]};
            at += 7;
        }
        got.push_back(t);
    }
    ASSERT_EQ(got.size(), expected.size());

    // GL may start a triangle at any of its corners; the turning direction
    // has to be the same.
    int bad = 0;
    for (size_t t = 0; t < got.size() && bad < 10; ++t) {
        bool matched = false;
        for (int rot = 0; rot < 3 && !matched; ++rot) {
            matched = true;
            for (int v = 0; v < 3; ++v) {
                const TDropRecorder::TVertex& e = expected[t][v];
                const TFedVertex& g = got[t][(v + rot) % 3];
                const float shade = std::max(0.0f, e.Normal[0] * l[0] + e.Normal[1] * l[1] + e.Normal[2] * l[2]);
                matched = matched && std::abs(g.x - (100 * e.Position[0] + 300)) < 1e-3f &&
                          std::abs(g.y - (100 * e.Position[1] + 300)) < 1e-3f &&
                          std::abs(g.Depth - (1 - e.Position[2] / 3) / 2) < 1e-5f && std::abs(g.Shade - shade) < 2e-3f;
            }
        }
        if (!matched) {
            ++bad;
            ADD_FAILURE() << "triangle " << t << " differs from the recorded one ("
                          << PointName(*drop, expected[t][0].Position) << ", "
                          << PointName(*drop, expected[t][1].Position) << ", "
                          << PointName(*drop, expected[t][2].Position) << ")";
        }
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
