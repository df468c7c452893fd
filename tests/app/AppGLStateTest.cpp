/*
 * Starts the real main window, reads OpenGL state back from its context and compares it with
 * literal numbers. Small readers turn glGet results of several types into one vector of doubles,
 * so a table of named rows can be checked by a single loop. The first test stops the timer, draws
 * one frame by hand and checks the whole table; the second lets one timer tick run with a key held
 * and compares the matrix which that tick left. The readers need a current context, which the
 * first test asserts before it queries.
 */
#include "tests/app/AppFixture.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "controls/TPanel.h"
#include "view/GLView.h"

// The render state, light and matrices of the real window's view, queried
// from its context. Expected numbers are the fixed ones of the view and the
// frame, written out here rather than taken from the code.

namespace {

using TValues = std::vector<double>;
using TMatrix = std::array<double, 16>; // column-major, as GL keeps it

// Returns A times B, so B acts on a vertex first, as when GL multiplies onto the current matrix.
// Element (row, col) sits at col * 4 + row: c[13] sums A[1]*B[12], A[5]*B[13], A[9]*B[14] and
// A[13]*B[15].
TMatrix Multiply(const TMatrix& A, const TMatrix& B)
{
    // The braces zero the sums that += builds on.
    TMatrix c{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                c[col * 4 + row] += A[k * 4 + row] * B[col * 4 + k];
    return c;
}

// gluLookAt from (0, 0, -8) towards the origin, +y up: eye x is world -x,
// eye z is world -z, and the origin lies 8 units in front.
const TMatrix Camera = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, -8, 1};

// The sine at index 6 is row 2 of column 1, so +y turns towards +z for a positive angle, as with
// glRotate.
TMatrix RotationAboutX(double Degrees)
{
    const double a = Degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}

// gluPerspective with a 45 degree vertical field of view, near 0.1, far 100.
TMatrix Perspective(double Aspect)
{
    // f is the cotangent of half the field of view, about 2.414; with an aspect of 648 / 665 the x
    // scale becomes about 2.478.
    const double f = 1 / std::tan(22.5 * std::numbers::pi / 180), n = 0.1, z = 100;
    return {f / Aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (z + n) / (n - z), -1, 0, 0, 2 * z * n / (n - z), 0};
}

// GL takes no buffer length, so there is room for a whole matrix whatever Count is. The -99 fill
// shows up in a failure if the query wrote nothing. Count must not exceed 16.
TValues Floats(GLenum Name, int Count)
{
    std::vector<GLfloat> v(16, -99.0f);
    glGetFloatv(Name, v.data());
    return TValues(v.begin(), v.begin() + Count);
}

// Room for four values, as the viewport needs; a Name with more would write past the end.
TValues Ints(GLenum Name, int Count)
{
    std::vector<GLint> v(4, -99);
    glGetIntegerv(Name, v.data());
    return TValues(v.begin(), v.begin() + Count);
}

TValues Light(GLenum Name, int Count)
{
    std::vector<GLfloat> v(4, -99.0f);
    glGetLightfv(GL_LIGHT0, Name, v.data());
    return TValues(v.begin(), v.begin() + Count);
}

// On and off become 1 and 0 so that switches fit the same table as the numbers.
TValues Enabled(GLenum Capability)
{
    return {glIsEnabled(Capability) ? 1.0 : 0.0};
}

TValues Of(const TMatrix& M)
{
    return TValues(M.begin(), M.end());
}

// read is called only when ExpectRows reaches the row; want must have as many values as read
// returns.
struct TStateRow {
    const char* what;
    std::function<TValues()> read;
    TValues want;
};

// The tolerance is 1e-6 up to a magnitude of 1 and relative above it: GL_LEQUAL, 515, gets about
// 0.0005, so enumerants still have to match exactly. A wrong size ends the loop, and later rows go
// unchecked.
void ExpectRows(const std::vector<TStateRow>& Rows)
{
    for (const TStateRow& row : Rows) {
        const TValues got = row.read();
        ASSERT_EQ(got.size(), row.want.size()) << row.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], row.want[i], 1e-6 * std::max(1.0, std::abs(row.want[i])))
                << row.what << " [" << i << "]";
    }
}

TValues ModelView()
{
    return Floats(GL_MODELVIEW_MATRIX, 16);
}

} // namespace

TEST_F(AppFixture, ShowLeavesTheFixedRenderStateLightAndProjection)
{
    Start();
    // From here only the direct call below draws, so what is read belongs to one known frame.
    form->Timer1->stop();
    ASSERT_TRUE(glViewIsCurrent());
    // One frame with both angles at 0 leaves the camera alone on the
    // model-view stack.
    form->Timer1Timer(form->Timer1);

    // At a ratio of 1.5 the 648 by 665 panel has a viewport of 972 by 998, 997.5 being rounded up.
    const double ratio = form->Panel3D->devicePixelRatioF();
    const std::vector<TStateRow> rows = {
        {"depth test", [] { return Enabled(GL_DEPTH_TEST); }, {1}},
        {"alpha test", [] { return Enabled(GL_ALPHA_TEST); }, {1}},
        {"blending", [] { return Enabled(GL_BLEND); }, {1}},
        {"face culling", [] { return Enabled(GL_CULL_FACE); }, {1}},
        {"lighting", [] { return Enabled(GL_LIGHTING); }, {1}},
        {"light 0", [] { return Enabled(GL_LIGHT0); }, {1}},
        {"light 1", [] { return Enabled(GL_LIGHT1); }, {0}},
        {"colour material", [] { return Enabled(GL_COLOR_MATERIAL); }, {0}},
        {"texturing after a frame", [] { return Enabled(GL_TEXTURE_2D); }, {0}},
        {"normalising normals", [] { return Enabled(GL_NORMALIZE); }, {0}},
        {"rescaling normals", [] { return Enabled(GL_RESCALE_NORMAL); }, {0}},
        {"depth function", [] { return Ints(GL_DEPTH_FUNC, 1); }, {GL_LEQUAL}},
        {"alpha function", [] { return Ints(GL_ALPHA_TEST_FUNC, 1); }, {GL_GREATER}},
        {"alpha reference", [] { return Floats(GL_ALPHA_TEST_REF, 1); }, {0.0}},
        {"blend source", [] { return Ints(GL_BLEND_SRC, 1); }, {GL_SRC_ALPHA}},
        {"blend destination", [] { return Ints(GL_BLEND_DST, 1); }, {GL_ONE_MINUS_SRC_ALPHA}},
        {"clear colour", [] { return Floats(GL_COLOR_CLEAR_VALUE, 4); }, {0, 0, 0, 0}},
        {"clear depth", [] { return Floats(GL_DEPTH_CLEAR_VALUE, 1); }, {1}},
        {"front face", [] { return Ints(GL_FRONT_FACE, 1); }, {GL_CCW}},
        {"culled face", [] { return Ints(GL_CULL_FACE_MODE, 1); }, {GL_BACK}},
        {"polygon mode, front and back", [] { return Ints(GL_POLYGON_MODE, 2); }, {GL_FILL, GL_FILL}},
        {"shade model", [] { return Ints(GL_SHADE_MODEL, 1); }, {GL_SMOOTH}},
        {"global ambient", [] { return Floats(GL_LIGHT_MODEL_AMBIENT, 4); }, {0.1, 0.1, 0.1, 1.0}},
        {"local viewer", [] { return Ints(GL_LIGHT_MODEL_LOCAL_VIEWER, 1); }, {0}},
        {"two-sided lighting", [] { return Ints(GL_LIGHT_MODEL_TWO_SIDE, 1); }, {0}},
        // Stored in eye space while the model-view was the identity: not
        // moved by the camera.
        {"light position, eye space", [] { return Light(GL_POSITION, 4); }, {1, 1, 1, 0}},
        {"spot direction, eye space", [] { return Light(GL_SPOT_DIRECTION, 3); }, {-1, -1, -1}},
        {"spot cut-off", [] { return Light(GL_SPOT_CUTOFF, 1); }, {180}},
        {"light ambient", [] { return Light(GL_AMBIENT, 4); }, {0, 0, 0, 1}},
        {"light diffuse", [] { return Light(GL_DIFFUSE, 4); }, {1, 1, 1, 1}},
        {"light specular", [] { return Light(GL_SPECULAR, 4); }, {1, 1, 1, 1}},
        {"current colour", [] { return Floats(GL_CURRENT_COLOR, 4); }, {1, 1, 1, 1}},
        {"texture environment",
         [] {
             // The texture environment has a query call of its own, so Ints cannot read it.
             GLint mode = 0;
             glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
             return TValues{double(mode)};
         },
         {GL_MODULATE}},
        {"current matrix", [] { return Ints(GL_MATRIX_MODE, 1); }, {GL_MODELVIEW}},
        {"viewport, device pixels",
         [] { return Ints(GL_VIEWPORT, 4); },
         {0, 0, std::round(648 * ratio), std::round(665 * ratio)}},
        {"projection", [] { return Floats(GL_PROJECTION_MATRIX, 16); }, Of(Perspective(648.0 / 665.0))},
        {"model-view after a frame at rest", ModelView, Of(Camera)},
    };
    ExpectRows(rows);
    // GL keeps an error until it is asked for, so this also catches a failed query in the table.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(AppFixture, ATickTurnsFirstAndThenDrawsEvery25Milliseconds)
{
    Start();
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_FALSE(form->Timer1->isSingleShot());
    EXPECT_EQ(form->Timer1->interval(), 25);

    form->Timer1->stop();
    form->RotationX = form->RotationZ = 0;
    QTest::keyPress(form->windowHandle(), Qt::Key_W);
    // Runs right after the window's own tick handler: what that tick drew is
    // still on the model-view stack.
    TValues drawn;
    float angle = -1;
    // Qt calls slots in the order they were connected, which puts this one behind the window's.
    const auto probe = QObject::connect(form->Timer1, &QTimer::timeout, form.get(), [&] {
        // Stopping inside the first tick keeps a second one from turning the model further.
        form->Timer1->stop();
        if (drawn.empty()) {
            drawn = ModelView();
            angle = form->RotationX;
        }
    });
    form->Timer1->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawn.empty(); }, 5000));
    QObject::disconnect(probe);
    QTest::keyRelease(form->windowHandle(), Qt::Key_W);

    EXPECT_EQ(angle, 1.0f);
    // The rotation stands on the right: the model turns about its own origin and is then placed 8
    // units in front of the eye.
    ExpectRows(
        {{"model-view of the first tick with W held", [&] { return drawn; }, Of(Multiply(Camera, RotationAboutX(1)))}});
}
