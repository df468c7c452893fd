// The reference for the program's start-up: a bare Qt program that does only
// what its first frame needs. A top-level window of the same client size at
// the same place, a native OpenGL child window in a window container, a
// context of the same format, the same backdrop through the same loader
// (decode and gluBuild2DMipmaps), and the same frame drawn by the view
// library when the child is first exposed. No controls, no fonts, no dialog.
//
// Prints one line, "start -> first presented frame<TAB>ms", counted from the
// process start as WindowBench counts it, and exits.

#include "bench/ProcessClock.h"
#include "material/Material.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/TextureLoader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The view's format: desktop GL, compatibility profile, double-buffered
// RGB 8-8-8 without alpha, 32 depth bits asked for, no stencil.
QSurfaceFormat ViewFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(32);
    format.setStencilBufferSize(0);
    return format;
}

// Draws the frame on the child's first exposure and ends the program.
class TFirstFrame : public QObject {
public:
    TFirstFrame(QWindow* Window, GLuint Texture, double Origin) : FWindow(Window), FTexture(Texture), FOrigin(Origin) {}

    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() != QEvent::Expose || FDone || !FWindow->isExposed())
            return false;
        FDone = true;
        DrawScene(FMaterial, 0.0f, 0.0f, FTexture, FDrop);
        std::printf("start -> first presented frame\t%.3f\n", NowMs() - FOrigin);
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return false;
    }

private:
    QWindow* FWindow;
    GLuint FTexture;
    double FOrigin;
    bool FDone = false;
    TMaterial FMaterial;
    TDropMesh FDrop;
};

} // namespace

int main(int argc, char* argv[])
{
    const double mainEntry = NowMs();
    const double processStart = ProcessStartMs();
    const double origin = processStart >= 0 ? processStart : mainEntry;

    int qtArgc = argc > 0 ? 1 : 0;
    QApplication application(qtArgc, argv);

    QWidget top;
    top.move(285, 96);
    top.resize(992, 681);
    auto* panel = new QWidget(&top);
    panel->setGeometry(8, 8, 648, 665);

    auto* glWindow = new QWindow();
    glWindow->setSurfaceType(QSurface::OpenGLSurface);
    glWindow->setFormat(ViewFormat());
    QWidget* container = QWidget::createWindowContainer(glWindow, panel);
    container->setGeometry(panel->rect());

    // As the program does: native windows first, the context and the texture
    // before the window is mapped.
    top.winId();
    container->show();
    glWindow->create();
    QOpenGLContext context;
    context.setFormat(glWindow->requestedFormat());
    if (!context.create() || !context.makeCurrent(glWindow)) {
        std::fprintf(stderr, "BareWindowBench: no OpenGL context\n");
        return 1;
    }
    // The view library draws on the context these name; the frame is then
    // the program's own, call for call.
    GLWindow = glWindow;
    GLRenderContext = &context;
    setFixedRenderState();
    setViewportAndProjection(648, 665);
    GLuint texture = 0;
    try {
        texture = LoadTexture(QCoreApplication::applicationDirPath() + QStringLiteral("/Background.bmp"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BareWindowBench: %s\n", e.what());
        return 2;
    }

    TFirstFrame firstFrame(glWindow, texture, origin);
    glWindow->installEventFilter(&firstFrame);
    top.show();
    const int code = application.exec();
    context.doneCurrent();
    GLRenderContext = nullptr;
    GLWindow = nullptr;
    return code;
}
