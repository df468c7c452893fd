#include "view/GLView.h"

#include <QEvent>
#include <QObject>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>

#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "controls/TPanel.h"
#include "view/GLViewEvents.h"
#include "view/Light.h"
#include "view/MeshBuffers.h"
#include "view/Projection.h"

QWindow* GLWindow = nullptr;
QSurface* GLDeviceContext = nullptr;
QOpenGLContext* GLRenderContext = nullptr;

// Double-buffered RGBA, 24 colour bits, no alpha planes, 32 depth bits asked
// for, no stencil, no accumulation.
const PixelFormatRequest GLPixelFormat = {
    /*DoubleBuffer*/ true, /*ColorBits*/ 24,  /*AlphaBits*/ 0,
    /*DepthBits*/ 32,      /*StencilBits*/ 0, /*AccumBits*/ 0,
};

namespace {

// The widget that embeds GLWindow in the panel, kept the panel's size. It
// owns GLWindow; the panel owns it until ReleaseGLContext takes it down.
QWidget* GLContainer = nullptr;
// The context CreateGLContext made, deleted only by releaseView;
// GLRenderContext is the handle the rest of the view uses. Null while a
// lent context (attachGlContext) is the view's. A plain pointer, not a static
// owner: a context destroyed by exit()'s static destructors (Qt exits that way
// when the display goes away) would run after the thread storage it needs.
QOpenGLContext* OwnedContext = nullptr;

class FollowPanelSize : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Runs before the panel's own resize handling, so the native window
        // already has the new size when the projection follows it.
        if (Event->type() == QEvent::Resize && GLContainer && Watched == GLContainer->parentWidget())
            GLContainer->setGeometry(GLContainer->parentWidget()->rect());
        return false;
    }
};

// The ratio the viewport was last set for, and the view's last known
// exposure, so that only changes are reported.
qreal ViewportRatio = 1.0;
bool ViewWasExposed = false;
unsigned long long FramesPresented = 0;

void checkRatio()
{
    if (glViewIsCurrent() && GLWindow && GLWindow->devicePixelRatio() != ViewportRatio)
        emit glViewEvents()->ratioChanged();
}

// Watches the view's window and the top-level window it sits in.
class WatchExposure : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* Event) override
    {
        // Qt has already updated isExposed() when the event is delivered.
        if (Event->type() == QEvent::Expose) {
            const bool exposed = glViewIsExposed();
            const bool cameBack = exposed && !ViewWasExposed;
            ViewWasExposed = exposed;
            checkRatio();
            if (cameBack)
                emit glViewEvents()->exposed();
        }
        return false;
    }
};

QSurfaceFormat surfaceFormat(const PixelFormatRequest& Request)
{
    QSurfaceFormat format;
    // Desktop GL with the legacy pipeline: every call the view makes is a
    // real fixed-function call.
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(Request.DoubleBuffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    format.setRedBufferSize(Request.ColorBits / 3);
    format.setGreenBufferSize(Request.ColorBits / 3);
    format.setBlueBufferSize(Request.ColorBits / 3);
    format.setAlphaBufferSize(Request.AlphaBits);
    format.setDepthBufferSize(Request.DepthBits);
    format.setStencilBufferSize(Request.StencilBits);
    return format;
}

void releaseView()
{
    // The meshes' buffers live in the context, like the texture.
    releaseMeshBuffers();
    if (GLRenderContext && QOpenGLContext::currentContext() == GLRenderContext)
        GLRenderContext->doneCurrent();
    GLRenderContext = nullptr;
    delete OwnedContext;
    OwnedContext = nullptr;
    GLDeviceContext = nullptr;
    if (GLWindow)
        GLWindow->destroy();
    GLWindow = nullptr;
    // The container owns the window; the panel would delete it only with the
    // whole form.
    delete GLContainer;
    GLContainer = nullptr;
}

// Takes down what CreateGLContext had made before it failed.
[[noreturn]] void viewFailed(const char* What)
{
    releaseView();
    throw std::runtime_error(std::string("The 3D view could not be created: ") + What);
}

} // namespace

void PrepareGLPanel(TPanel* Panel)
{
    Panel->SetBevelInner(TPanel::bvNone);
    Panel->SetBevelOuter(TPanel::bvNone);
    Panel->SetBevelWidth(1);
    Panel->SetBorderWidth(0);
    Panel->SetBorderStyle(TPanel::bsNone);
    Panel->SetFullRepaint(false);
    Panel->SetCaption(QString());
    Panel->SetShowHint(false);
    Panel->SetParentShowHint(false);
    // Never less than 1 pixel high: the projection divides by the height.
    Panel->SetConstraints(0, 1, 0, 0);
    Panel->SetTabStop(false);
    Panel->SetDoubleBuffered(false);
    Panel->SetColor(Qt::black);
}

void CreateGLContext(TPanel* Panel)
{
    // The panel's own native child window, of OpenGL surface type.
    GLWindow = new QWindow();
    GLWindow->setObjectName(QStringLiteral("GLWindow"));
    GLWindow->setSurfaceType(QSurface::OpenGLSurface);
    GLWindow->setFlag(Qt::WindowDoesNotAcceptFocus); // the view takes no keyboard focus

    const PixelFormatRequest request = GLPixelFormat;
    GLWindow->setFormat(surfaceFormat(request));

    GLContainer = QWidget::createWindowContainer(GLWindow, Panel);
    GLContainer->setObjectName(QStringLiteral("GLContainer"));
    GLContainer->setFocusPolicy(Qt::NoFocus);
    GLContainer->setGeometry(Panel->rect());
    Panel->installEventFilter(new FollowPanelSize(GLContainer));
    GLContainer->show();
    ViewWasExposed = false;
    auto* watch = new WatchExposure(GLContainer);
    GLWindow->installEventFilter(watch);
    if (QWindow* topLevel = Panel->window()->windowHandle())
        topLevel->installEventFilter(watch);
    // A move to another screen changes the ratio without a resize; the
    // signal reaches the child window from its top-level too.
    QObject::connect(GLWindow, &QWindow::screenChanged, watch, [] { checkRatio(); });

    // Realising the native window fixes its pixel format: the best match for
    // the request, whatever depth it grants.
    GLWindow->create();
    if (!GLWindow->handle())
        viewFailed("no native window with a suitable pixel format");
    GLDeviceContext = GLWindow;

    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(GLWindow->requestedFormat());
    if (!context->create())
        viewFailed("no OpenGL rendering context");
    if (context->isOpenGLES())
        viewFailed("only OpenGL ES is available, not desktop OpenGL");
    OwnedContext = context.release();
    GLRenderContext = OwnedContext;
    if (!GLRenderContext->makeCurrent(GLWindow))
        viewFailed("the rendering context cannot be made current");
}

void setFixedRenderState(const LightSettings& Light)
{
    if (!glViewIsCurrent())
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glFrontFace(GL_CCW);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    // The model-view matrix is still the identity here, so the light stays
    // fixed relative to the viewer whatever the frame does later.
    applyLight(Light);
}

void setViewportAndProjection(int Width, int Height)
{
    if (!glViewIsCurrent())
        return;
    const int height = Height < 1 ? 1 : Height;
    // The viewport is in device pixels, so a scaled screen gets a sharp and
    // whole picture; the aspect ratio is the same either way.
    const qreal ratio = GLWindow ? GLWindow->devicePixelRatio() : 1.0;
    ViewportRatio = ratio;
    glViewport(0, 0, static_cast<GLsizei>(std::lround(Width * ratio)),
               static_cast<GLsizei>(std::lround(height * ratio)));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const Perspective perspective = viewPerspective(Width, Height);
    gluPerspective(perspective.FovY, perspective.Aspect, perspective.Near, perspective.Far);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void ReleaseGLContext(GLuint& Texture)
{
    // The texture lives in the context: delete it while the context is there
    // and current.
    if (Texture != 0 && glViewIsCurrent())
        glDeleteTextures(1, &Texture);
    Texture = 0;
    if (!OwnedContext) {
        detachGlContext(); // a lent context is not ours to delete
        return;
    }
    releaseView();
}

void attachGlContext(QWindow* Window, QOpenGLContext* Context)
{
    GLWindow = Window;
    GLDeviceContext = Window;
    GLRenderContext = Context;
}

void detachGlContext()
{
    GLRenderContext = nullptr;
    GLDeviceContext = nullptr;
    GLWindow = nullptr;
}

void swapGlBuffers()
{
    // Swapping a window that is not on screen (before the first expose, or
    // minimised) is undefined; the frame is simply not shown then.
    if (GLRenderContext && GLWindow && GLWindow->isExposed()) {
        GLRenderContext->swapBuffers(GLWindow);
        ++FramesPresented;
    }
}

bool glViewIsCurrent()
{
    return GLRenderContext && QOpenGLContext::currentContext() == GLRenderContext;
}

bool glViewIsExposed()
{
    for (const QWindow* w = GLWindow; w; w = w->parent())
        if (!w->isExposed())
            return false;
    return GLWindow != nullptr;
}

unsigned long long glFramesPresented()
{
    return FramesPresented;
}

GLViewEvents* glViewEvents()
{
    static GLViewEvents events;
    return &events;
}
