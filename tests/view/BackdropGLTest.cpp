#include "tests/view/TestGLView.h"
#include "view/Backdrop.h"
#include "view/Frame.h"
#include "view/Light.h"
#include "view/ShapeMeshes.h"
#include "view/TextureLoader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

// The backdrops other than the design's picture, drawn by the program's own
// frame behind a translucent sphere; and the reading of a user's picture.

namespace {

constexpr int Size = 96;

TFrame frameWith(TTestGLView& view, const BackdropSettings& backdrop)
{
    static const TDropMesh drop;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.Reset(Size, Size);
    Scene scene;
    scene.shape = PreviewShape::Sphere;
    scene.backdrop = backdrop;
    TMaterial material; // OpenGL's own, its diffuse half transparent
    material.Diffuse[3] = 0.5f;
    renderFrame(FrameInput{.scene = scene, .material = material, .drop = drop, .mesh = shapeMesh(scene)});
    return TFrame::ReadBack(Size, Size);
}

BackdropSettings kind(BackdropKind k)
{
    BackdropSettings b;
    b.kind = k;
    return b;
}

std::array<int, 3> rgb(const TRgb& c)
{
    return {c.r, c.g, c.b};
}

std::string errorOf(const QString& path)
{
    try {
        readImageTexels(path);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<read>";
}

} // namespace

TEST(Backdrop, CheckerboardIsLightAndDarkGreySquares)
{
    const BmpTexels board = checkerboardTexels(8, 8);
    ASSERT_EQ(board.Width, 64);
    ASSERT_EQ(board.Height, 64);
    const auto grey = [&](int x, int y) { return board.Rgba[(std::size_t(y) * 64 + x) * 4]; };
    EXPECT_EQ(grey(0, 0), 204);
    EXPECT_EQ(grey(7, 7), 204);
    EXPECT_EQ(grey(8, 0), 102);
    EXPECT_EQ(grey(0, 8), 102);
    EXPECT_EQ(grey(8, 8), 204);
    EXPECT_EQ(board.Rgba[3], 255);
}

TEST(BackdropGL, EachBackdropShowsAroundAndThroughATranslucentBody)
{
    TTestGLView view(Size, Size);
    ASSERT_TRUE(view.IsReady());
    const int c = Size / 2;
    const TFrame picture = frameWith(view, kind(BackdropKind::Picture)); // texture 0: plain white
    const TFrame none = frameWith(view, kind(BackdropKind::None));
    BackdropSettings red = kind(BackdropKind::PlainColour);
    red.colour = {1.0f, 0.0f, 0.0f};
    const TFrame plain = frameWith(view, red);
    // The design never sets a current colour: it is white again after.
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ((std::array<float, 4>{colour[0], colour[1], colour[2], colour[3]}),
              (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    const TFrame board = frameWith(view, kind(BackdropKind::Checkerboard));

    // Around the body: the backdrop itself.
    EXPECT_EQ(rgb(picture.At(0, 0)), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(none.At(0, 0)), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(plain.At(0, 0)), (std::array<int, 3>{255, 0, 0}));
    const TRgb corner = board.At(1, 1);
    EXPECT_TRUE(corner.r == corner.g && corner.g == corner.b && (corner.r == 204 || corner.r == 102)) << corner.r;
    // One square along (the backdrop's 10 units hold 8 squares): the other
    // grey.
    int other = -1;
    for (int x = 2; x < Size / 2 && other < 0; ++x)
        if (board.At(x, 1).r != corner.r)
            other = board.At(x, 1).r;
    EXPECT_EQ(other, corner.r == 204 ? 102 : 204);

    // Through the body: the same body blended over each backdrop.
    EXPECT_GT(plain.At(c, c).r, none.At(c, c).r);
    EXPECT_EQ(plain.At(c, c).g, none.At(c, c).g);
    EXPECT_GT(picture.At(c, c).g, none.At(c, c).g);

    // A picture of the user's: shown once given, for its own path only.
    BmpTexels green;
    green.Width = green.Height = 2;
    for (int i = 0; i < 4; ++i)
        green.Rgba.insert(green.Rgba.end(), {0, 255, 0, 255});
    BackdropSettings image = kind(BackdropKind::ImageFile);
    image.imageFile = QStringLiteral("/pictures/green.png");
    EXPECT_FALSE(hasBackdropImage(image.imageFile));
    EXPECT_EQ(rgb(frameWith(view, image).At(0, 0)), (std::array<int, 3>{0, 0, 0})); // not read: none
    setBackdropImage(image.imageFile, green);
    EXPECT_TRUE(hasBackdropImage(image.imageFile));
    EXPECT_EQ(rgb(frameWith(view, image).At(0, 0)), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(rgb(frameWith(view, image).At(0, 0)), (std::array<int, 3>{0, 255, 0})); // and again

    // Back to the design's picture: its own frame again, pixel for pixel.
    EXPECT_TRUE(frameWith(view, kind(BackdropKind::Picture)).Bytes == picture.Bytes);
}

TEST(BackdropImage, AnyPictureQtReadsIsReadUpsideDownForGLOrRefusedWithItsCause)
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGBA8888);
    image.fill(Qt::blue);
    image.setPixelColor(0, 0, QColor(255, 0, 0, 128)); // top left, half transparent
    const QString png = dir.filePath("small.png");
    ASSERT_TRUE(image.save(png));
    const BmpTexels texels = readImageTexels(png);
    ASSERT_EQ(texels.Width, 3);
    ASSERT_EQ(texels.Height, 2);
    // The top row is GL's last; alpha kept.
    const std::uint8_t* topLeft = &texels.Rgba[std::size_t(1) * 3 * 4];
    EXPECT_EQ((std::array<int, 4>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}),
              (std::array<int, 4>{255, 0, 0, 128}));
    EXPECT_EQ(texels.Rgba[2], 255); // bottom left: blue

    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    const QString text = write("text.png", "not a picture at all\n");
    // A header that claims 20000 x 20000 pixels, in a few bytes.
    const QString huge = write("huge.ppm", QByteArray("P6\n20000 20000\n255\n") + QByteArray(12, '\0'));
    const QString missing = dir.filePath("missing.png");
    const struct {
        QString path;
        std::string error;
    } refused[] = {
        {text, "Image " + text.toStdString() + " is not valid: "},
        {huge, "Image " + huge.toStdString() + " is not valid: 20000 x 20000 pixels is too large"},
        {missing, "Cannot open file " + missing.toStdString()},
        {dir.path(), "Cannot open file " + dir.path().toStdString()},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path.toStdString());
        EXPECT_EQ(errorOf(r.path).substr(0, r.error.size()), r.error);
    }
}
