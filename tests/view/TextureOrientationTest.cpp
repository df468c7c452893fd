// The backdrop through the whole frame: a picture in four coloured quadrants,
// loaded by LoadTexture and drawn by the frame with the view's fixed state and
// projection, is seen upright and mirrored left to right.

#include "material/Material.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HiddenGLContext.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/TextureLoader.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <vector>

using namespace BmpBuilder;

namespace {

constexpr int ViewSize = 200;

const QRgb TopLeft = qRgb(255, 0, 0), TopRight = qRgb(0, 255, 0), BottomLeft = qRgb(0, 0, 255),
           BottomRight = qRgb(255, 255, 0);

testing::AssertionResult ColourNear(const std::vector<std::uint8_t>& Frame, int X, int Y, QRgb Expected)
{
    const std::uint8_t* p = &Frame[(std::size_t(Y) * ViewSize + X) * 3];
    const int got[3] = {p[0], p[1], p[2]}, want[3] = {qRed(Expected), qGreen(Expected), qBlue(Expected)};
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 3)
            return testing::AssertionFailure() << "at (" << X << ", " << Y << ") from the bottom left: " << got[0]
                                               << " " << got[1] << " " << got[2];
    return testing::AssertionSuccess();
}

TEST(TextureOrientation, BackdropShowsThePictureUprightAndMirrored)
{
    THiddenGLContext gl(ViewSize, ViewSize);
    ASSERT_TRUE(gl.IsCurrent()) << "no desktop OpenGL context";
    gl.AttachToView();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TBmpFile f;
    f.Width = f.Height = 16;
    f.Pixels = PackRows(
        MakePicture(16, 16,
                    [](int x, int y) {
                        return (y < 8 ? (x < 8 ? TopLeft : TopRight) : (x < 8 ? BottomLeft : BottomRight)) & 0xffffff;
                    }),
        24);
    QFile file(dir.filePath("Background.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(f.Bytes());
    file.close();

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setFixedRenderState();
    setViewportAndProjection(ViewSize, ViewSize);
    const GLuint texture = LoadTexture(file.fileName());
    ASSERT_NE(texture, 0u);

    const TDropMesh drop;
    renderFrame(TMaterial(), 0.0f, 0.0f, texture, drop);
    std::vector<std::uint8_t> frame(std::size_t(ViewSize) * ViewSize * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, ViewSize, ViewSize, GL_RGB, GL_UNSIGNED_BYTE, frame.data());

    // Points on the diagonals, clear of the drops, well inside each quadrant.
    // Rows are counted from the bottom of the view.
    const int nearEdge = ViewSize / 4, farEdge = ViewSize * 3 / 4;
    EXPECT_TRUE(ColourNear(frame, nearEdge, farEdge, TopRight)) << "upper left of the view";
    EXPECT_TRUE(ColourNear(frame, farEdge, farEdge, TopLeft)) << "upper right of the view";
    EXPECT_TRUE(ColourNear(frame, nearEdge, nearEdge, BottomRight)) << "lower left of the view";
    EXPECT_TRUE(ColourNear(frame, farEdge, nearEdge, BottomLeft)) << "lower right of the view";
    glDeleteTextures(1, &texture);
}

} // namespace
