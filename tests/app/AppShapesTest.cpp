#include "tests/app/AppFixture.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QOpenGLContext>
#include <QProgressDialog>
#include <QUndoStack>
#include <QUrl>

#include <GL/gl.h>

#include <cmath>
#include <functional>
#include <vector>

#include "controls/Dispatch.h"
#include "controls/TPanel.h"
#include "model/ModelReader.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/GLCallRecorder.h"
#include "tests/support/ModelFiles.h"
#include "tests/support/QtPrinters.h"
#include "view/GLView.h"
#include "workflow/FileLoading.h"
#include "workflow/MaterialUndo.h"
#include "workflow/SceneOwner.h"
#include "workflow/ShapeActions.h"

namespace {
// The tests' program has no reader beside it: they use the build's.
const bool UsesTheBuildsReader = (setModelReaderProgram(QStringLiteral(MODEL_READER)), true);
} // namespace

// The shapes through the real window: its menu, its frame, its undo and its
// model loading.
namespace {

// The view's frame as the window draws it, white where a pixel is bright.
struct Outline {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    bool white(int x, int y) const
    {
        const unsigned char* p = &rgba[(std::size_t(y) * width + x) * 4];
        return p[0] > 128 && p[1] > 128 && p[2] > 128;
    }
    int whiteCount() const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += white(x, y);
        return n;
    }
    // Pixels where Wanted, given the pixel's offset from the view's centre,
    // says white or black (or nullopt: either) and the frame disagrees.
    int wrong(const std::function<std::optional<bool>(double dx, double dy)>& Wanted) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::optional<bool> want = Wanted(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0);
                n += want && *want != white(x, y);
            }
        return n;
    }
    bool operator==(const Outline&) const = default;
};

struct AppShapes : AppFixture {
    MaterialActions& actions() { return *form->Actions; }
    SceneOwner& owner() { return *form->CurrentScene; }

    // A black backdrop, so an emission-only white material shows its
    // outline against it.
    void StartOnBlack()
    {
        BmpBuilder::TBmpFile black;
        black.Pixels = QByteArray(4, '\0'); // one black pixel, its row padded
        WriteFile(folder.filePath("Background.bmp"), black.Bytes());
        Start(false);
        ASSERT_NE(GLWindow, nullptr);
        ASSERT_TRUE(watcher->Texts.isEmpty()) << watcher->Texts.join('\n').toStdString();
        // Ambient, diffuse and specular black (the diffuse alpha opaque, as
        // a lit fragment takes its alpha from it), emission white.
        SliderState state = form->sliderState();
        for (int c = 0; c < 4; ++c) {
            const bool alpha = c == 3;
            state.positions[SliderState::colourIndex(ColourGroup::Ambient, c)] = 255;
            state.positions[SliderState::colourIndex(ColourGroup::Diffuse, c)] = alpha ? 0 : 255;
            state.positions[SliderState::colourIndex(ColourGroup::Specular, c)] = 255;
            state.positions[SliderState::colourIndex(ColourGroup::Emission, c)] = 0;
        }
        Dispatch([&] { actions().Undo->change(state, QStringLiteral("white")); });
    }

    Outline Frame()
    {
        EXPECT_TRUE(GLRenderContext->makeCurrent(GLWindow));
        form->renderViewFrame();
        Outline o;
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        o.width = viewport[2];
        o.height = viewport[3];
        o.rgba.resize(std::size_t(o.width) * o.height * 4);
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, o.width, o.height, GL_RGBA, GL_UNSIGNED_BYTE, o.rgba.data());
        return o;
    }

    std::vector<GLCall> FrameCalls()
    {
        EXPECT_TRUE(GLRenderContext->makeCurrent(GLWindow));
        startGLRecording();
        form->renderViewFrame();
        return stopGLRecording();
    }

    void Choose(PreviewShape Shape)
    {
        for (QAction* entry : actions().Shapes->shapeEntries)
            if (entry->text() == shapeName(Shape))
                entry->trigger();
        ASSERT_EQ(owner().scene().shape, Shape);
    }

    // The drops again: the picture and the calls of the first drops frame.
    void ExpectDropsAsAtFirst(const char* After)
    {
        Choose(PreviewShape::Drops);
        EXPECT_TRUE(Frame() == firstDrops) << "the drops' picture changed after the " << After;
        EXPECT_TRUE(FrameCalls() == firstDropsCalls) << "the drops' calls changed after the " << After;
    }
    Outline firstDrops;
    std::vector<GLCall> firstDropsCalls;

    void WaitForLoad()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !actions().FileLoading->isRunning(); }, 30000))
            << "the load did not end";
        QCoreApplication::processEvents();
    }

    // The focal length in pixels of the view's 45 degree field of view.
    double Focal(const Outline& o) const { return o.height / 2.0 / std::tan(22.5 * M_PI / 180); }
};

// A cube of side 2 centred on the origin, as a model file: shared corners,
// no normals (the reader makes smooth ones).
const char* const CubeObj = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                            "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                            "f 1 4 3\nf 1 3 2\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
                            "f 4 8 7\nf 4 7 3\nf 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

// The square a cube or plane facing the viewer shows: its half side in
// pixels at its distance.
std::function<std::optional<bool>(double, double)> square(double Half)
{
    return [Half](double dx, double dy) -> std::optional<bool> {
        const double d = std::max(std::abs(dx), std::abs(dy));
        if (d < Half - 3)
            return true;
        if (d > Half + 3)
            return false;
        return std::nullopt;
    };
}

} // namespace

// On a black backdrop with a white emission-only material: the sphere a
// disc, the torus a ring with its hole towards the viewer, the cube and the
// plane squares facing the viewer, the teapot something within the view;
// after each, the drops give the first picture pixel for pixel, and the
// frame's calls are the same again.
TEST_F(AppShapes, EachShapeShowsItsOutlineAndDropsComeBackExactly)
{
    StartOnBlack();
    firstDrops = Frame();
    firstDropsCalls = FrameCalls();
    ASSERT_GT(firstDrops.whiteCount(), 1000);
    const double f = Focal(firstDrops);
    // Every shape is fitted into a sphere of radius 2.75 about the origin,
    // 8 units from the eye.
    const double fit = 2.75;

    Choose(PreviewShape::Sphere);
    const Outline sphere = Frame();
    const double discRadius = f * fit / std::sqrt(64 - fit * fit);
    EXPECT_EQ(sphere.wrong([&](double dx, double dy) -> std::optional<bool> {
        const double r = std::hypot(dx, dy);
        if (std::abs(r - discRadius) < 3)
            return std::nullopt;
        return r < discRadius;
    }),
              0)
        << "not a disc of radius " << discRadius;
    ExpectDropsAsAtFirst("sphere");

    Choose(PreviewShape::Torus);
    const Outline torus = Frame();
    // Ring radius 1 and tube 0.4, scaled by 2.75 / 1.4: the hole's edge and
    // the outer edge at about 0.147 f and 0.35 f.
    EXPECT_EQ(torus.wrong([&](double dx, double dy) -> std::optional<bool> {
        const double r = std::hypot(dx, dy) / f;
        if (r < 0.13 || r > 0.36)
            return false;
        if (r > 0.16 && r < 0.33)
            return true;
        return std::nullopt;
    }),
              0)
        << "not a ring with its hole towards the viewer";
    ExpectDropsAsAtFirst("torus");

    Choose(PreviewShape::Cube);
    const Outline cube = Frame();
    // Side 2 scaled by 2.75 / sqrt(3); the near face hides the far one.
    const double cubeHalf = fit / std::sqrt(3.0);
    EXPECT_EQ(cube.wrong(square(f * cubeHalf / (8 - cubeHalf))), 0) << "not the cube's near face";
    ExpectDropsAsAtFirst("cube");

    Choose(PreviewShape::Plane);
    const Outline plane = Frame();
    const double planeHalf = fit / std::sqrt(2.0);
    EXPECT_EQ(plane.wrong(square(f * planeHalf / 8)), 0) << "not the plane's square";
    ExpectDropsAsAtFirst("plane");

    Choose(PreviewShape::Teapot);
    const Outline teapot = Frame();
    EXPECT_GT(teapot.whiteCount(), 10000);
    EXPECT_EQ(teapot.wrong([&](double dx, double dy) -> std::optional<bool> {
        if (std::hypot(dx, dy) > f * fit / std::sqrt(64 - fit * fit) + 3)
            return false;
        return std::nullopt;
    }),
              0)
        << "outside the fitted sphere";
    ExpectDropsAsAtFirst("teapot");
}

// Turning applies to every shape, and a change of shape keeps the angles;
// the view's accessible name says the shape.
TEST_F(AppShapes, TheTurnStaysWithAChangeOfShapeAndTheNameSaysTheShape)
{
    StartOnBlack();
    EXPECT_EQ(form->Panel3D->accessibleName(), QStringLiteral("Material preview"));
    Choose(PreviewShape::Plane);
    EXPECT_EQ(form->Panel3D->accessibleName(), QStringLiteral("Material preview, plane"));
    auto* container = form->Panel3D->findChild<QWidget*>(QStringLiteral("GLContainer"));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->accessibleName(), QStringLiteral("Material preview, plane"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Material settings test"));

    const Outline flat = Frame();
    form->turnBy(60.0f, 0.0f);
    const Outline tilted = Frame();
    // Tilted about the horizontal axis, the square is lower than wide.
    EXPECT_LT(tilted.whiteCount(), flat.whiteCount() * 0.7);
    Choose(PreviewShape::Sphere);
    EXPECT_EQ(form->RotationX, 60.0f);
    form->turnBy(120.0f, 0.0f);
    // Turned half round, the one-sided plane shows its back: culled.
    Choose(PreviewShape::Plane);
    EXPECT_EQ(Frame().whiteCount(), 0);
}

// Shape and material steps undo and redo in the order they were made,
// through the menu's Undo and Redo, the radio entries following.
TEST_F(AppShapes, ShapeAndMaterialChangesUndoInOrder)
{
    Start();
    const int start = actions().Undo->stack()->count();
    const SliderState first = form->sliderState();
    Choose(PreviewShape::Cube);
    actions().PresetsMenu->actions().value(2)->trigger(); // Emerald
    const SliderState emerald = form->sliderState();
    ASSERT_NE(emerald, first);
    Choose(PreviewShape::Torus);
    ASSERT_EQ(actions().Undo->stack()->count(), start + 3);

    const auto checked = [&] {
        for (QAction* entry : actions().Shapes->shapeEntries)
            if (entry->isChecked())
                return entry->text();
        return QString();
    };
    actions().UndoAction->trigger();
    EXPECT_EQ(owner().scene().shape, PreviewShape::Cube);
    EXPECT_EQ(checked(), QStringLiteral("Cube"));
    EXPECT_EQ(form->sliderState(), emerald);
    actions().UndoAction->trigger();
    EXPECT_EQ(owner().scene().shape, PreviewShape::Cube);
    EXPECT_EQ(form->sliderState(), first);
    actions().UndoAction->trigger();
    EXPECT_EQ(owner().scene().shape, PreviewShape::Drops);
    EXPECT_EQ(checked(), QStringLiteral("Drops"));
    actions().RedoAction->trigger();
    actions().RedoAction->trigger();
    EXPECT_EQ(form->sliderState(), emerald);
    EXPECT_EQ(owner().scene().shape, PreviewShape::Cube);
    actions().RedoAction->trigger();
    EXPECT_EQ(owner().scene().shape, PreviewShape::Torus);
    EXPECT_EQ(checked(), QStringLiteral("Torus"));
}

// "Model file..." opens "Load model" with the readers' filters; the model is
// read by the reader program, shown in its outline and named; a drop of a
// model file does the same, a material file dropped stays a material.
TEST_F(AppShapes, AModelFromTheDialogOrADropShowsItsOutline)
{
    StartOnBlack();
    const QString cube = folder.filePath("Cube.obj");
    WriteFile(cube, CubeObj);
    QString title;
    QStringList filters;
    WithFileDialog([&] { actions().Shapes->modelAction->trigger(); },
                   [&](QFileDialog& d) {
                       title = d.windowTitle();
                       filters = d.nameFilters();
                       TypeAndAccept(d, cube);
                   });
    EXPECT_EQ(title, QStringLiteral("Load model"));
    EXPECT_EQ(actions().Shapes->modelAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
    EXPECT_EQ(filters, modelFileFilters() + QStringList{QStringLiteral("All files (*)")});
    WaitForLoad();
    ASSERT_TRUE(watcher->Texts.isEmpty()) << watcher->Texts.join('\n').toStdString();
    ASSERT_EQ(owner().scene().shape, PreviewShape::Model);
    EXPECT_TRUE(actions().Shapes->modelAction->isChecked());
    EXPECT_EQ(form->Panel3D->accessibleName(), QStringLiteral("Material preview, model Cube.obj"));
    Outline model = Frame();
    const double f = Focal(model);
    const double half = 2.75 / std::sqrt(3.0);
    EXPECT_EQ(model.wrong(square(f * half / (8 - half))), 0) << "not the cube's near face";

    // Dropped, by content: a model with a name that says nothing, then a
    // material file, which loads as a material and keeps the model.
    Choose(PreviewShape::Drops);
    const QString unnamed = folder.filePath("dropped-model");
    WriteFile(unnamed, CubeObj);
    const auto drop = [&](const QString& file) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        QDropEvent dropped(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &dropped);
        WaitForLoad();
    };
    drop(unnamed);
    EXPECT_EQ(owner().scene().shape, PreviewShape::Model);
    EXPECT_EQ(owner().scene().modelName, QStringLiteral("dropped-model"));
    EXPECT_TRUE(Frame() == model);
    const QString material = folder.filePath("gold.txt");
    WriteFile(material, "#This file contains values off all material parameters\r\n[Ambient]\r\n64\r\n52\r\n18\r\n"
                        "255\r\n[Diffuse]\r\n192\r\n154\r\n55\r\n255\r\n[Specular]\r\n160\r\n142\r\n93\r\n255\r\n"
                        "[Shininess]\r\n51\r\n[Emission]\r\n0\r\n0\r\n0\r\n255\r\n");
    drop(material);
    EXPECT_TRUE(watcher->Texts.isEmpty()) << watcher->Texts.join('\n').toStdString();
    EXPECT_EQ(owner().scene().shape, PreviewShape::Model);
    EXPECT_EQ(form->Material.Shininess, 51);

    // A glTF file is a model and a material file at once: dropped, one with
    // no material is shown as a model (one with materials loads them, see
    // AppImport).
    const QString tetra = folder.filePath("Tetra.gltf");
    WriteFile(tetra, model_files::tetraGltf());
    drop(tetra);
    EXPECT_TRUE(watcher->Texts.isEmpty()) << watcher->Texts.join('\n').toStdString();
    EXPECT_EQ(owner().scene().modelName, QStringLiteral("Tetra.gltf"));
    EXPECT_EQ(form->Material.Shininess, 51);
}

// A model the reader refuses, or a reader that crashes, is an error box with
// the reader's words; the shape stays as it was and the window goes on.
TEST_F(AppShapes, ARefusedModelKeepsTheShapeAndTheWindow)
{
    Start();
    Choose(PreviewShape::Torus);
    const int steps = actions().Undo->stack()->count();
    const QString empty = folder.filePath("Empty.obj");
    WriteFile(empty, "v 0 0 0\nv 1 0 0\n");
    const QString crashing = folder.filePath("Spider.stl");
    WriteFile(crashing, "crash\n");
    const struct {
        QString path;
        QByteArray reader;
        QString message;
    } cases[] = {
        {empty, QFile::encodeName(modelReaderProgram()), QStringLiteral("Cannot read model Empty.obj: ")},
        {crashing, QByteArray(MODEL_READER_DOUBLE),
         QStringLiteral("Cannot read model Spider.stl: the reader stopped (signal")},
        {folder.filePath("Missing.ply"), QFile::encodeName(modelReaderProgram()),
         QStringLiteral("Cannot read model Missing.ply: ")},
    };
    const QByteArray reader = QFile::encodeName(modelReaderProgram());
    for (const auto& c : cases) {
        setModelReaderProgram(QFile::decodeName(c.reader));
        Dispatch([&] { actions().FileLoading->start(c.path, LoadKind::Model); });
        WaitForLoad();
        ASSERT_EQ(watcher->Texts.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(watcher->Texts[0].startsWith(c.message)) << watcher->Texts[0].toStdString();
        watcher->Texts.clear();
        EXPECT_EQ(owner().scene().shape, PreviewShape::Torus);
        EXPECT_EQ(actions().Undo->stack()->count(), steps);
    }
    setModelReaderProgram(QFile::decodeName(reader));
    // Still drawing and answering.
    const unsigned long long frames = glFramesPresented();
    EXPECT_TRUE(QTest::qWaitFor([&] { return glFramesPresented() > frames + 3; }, 5000));
    Choose(PreviewShape::Sphere);
}

// A model whose reader hangs: the view keeps drawing, "Load model" shows its
// progress after a second, and Cancel ends the read with nothing applied and
// no error box.
TEST_F(AppShapes, AHangingModelReadIsCancelledFromItsProgressDialog)
{
    Start();
    Choose(PreviewShape::Cube);
    const int steps = actions().Undo->stack()->count();
    const QString hanging = folder.filePath("Hanging.obj");
    WriteFile(hanging, "hang\n");
    const QByteArray reader = QFile::encodeName(modelReaderProgram());
    setModelReaderProgram(QFile::decodeName(QByteArray(MODEL_READER_DOUBLE)));
    Dispatch([&] { actions().FileLoading->start(hanging, LoadKind::Model); });
    const unsigned long long frames = glFramesPresented();
    QProgressDialog* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            progress = actions().FileLoading->progressDialog();
            return progress && progress->isVisible();
        },
        5000));
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Load model"));
    EXPECT_GT(glFramesPresented(), frames + 10) << "the view stopped while the model was read";
    QAbstractButton* cancel = progress->findChild<QAbstractButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(actions().FileLoading->isRunning());
    setModelReaderProgram(QFile::decodeName(reader));
    QTest::qWait(200);
    EXPECT_EQ(watcher->Texts, QStringList());
    EXPECT_EQ(owner().scene().shape, PreviewShape::Cube);
    EXPECT_EQ(actions().Undo->stack()->count(), steps);
}
