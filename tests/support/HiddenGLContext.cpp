/*
 * Sets up a double-buffered desktop GL context on a window that stays hidden, and lends both to
 * the view on request. A failed setup leaves Current false, which turns attaching into a no-op.
 */
#include "tests/support/HiddenGLContext.h"

#include <QSurfaceFormat>

#include "view/GLView.h"

THiddenGLContext::THiddenGLContext(int Width, int Height)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setAlphaBufferSize(0);
    format.setDepthBufferSize(24);

    Window = std::make_unique<QWindow>();
    Window->setSurfaceType(QSurface::OpenGLSurface);
    Window->setFormat(format);
    Window->resize(Width, Height);
    Window->create();

    Context = std::make_unique<QOpenGLContext>();
    Context->setFormat(format);
    // The chain stops at the first failure, so makeCurrent is tried only on a created desktop
    // context.
    Current = Context->create() && !Context->isOpenGLES() && Context->makeCurrent(Window.get());
}

THiddenGLContext::~THiddenGLContext()
{
    // Detaches only while the view still holds this context.
    if (GLRenderContext == Context.get())
        detachGlContext();
    if (Current)
        Context->doneCurrent();
}

void THiddenGLContext::AttachToView()
{
    if (!Current)
        return;
    attachGlContext(Window.get(), Context.get());
}
