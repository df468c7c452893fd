#pragma once

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <memory>

#include "GLView.h"

// A GL context outside the program's window, for tests and benchmarks: a
// native window that is never shown, with a compatibility-profile context
// made current on it. Pictures drawn into it are read from the back buffer,
// before any swap.
class THiddenGLContext {
public:
    explicit THiddenGLContext(int Width = 64, int Height = 64)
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
        Current = Context->create() && !Context->isOpenGLES() && Context->makeCurrent(Window.get());
    }

    ~THiddenGLContext()
    {
        if (GLRenderContext == Context.get()) {
            GLRenderContext = nullptr;
            GLDeviceContext = nullptr;
            GLWindow = nullptr;
        }
        if (Current)
            Context->doneCurrent();
    }

    THiddenGLContext(const THiddenGLContext&) = delete;
    THiddenGLContext& operator=(const THiddenGLContext&) = delete;

    bool IsCurrent() const { return Current && QOpenGLContext::currentContext() == Context.get(); }
    QWindow* Surface() const { return Window.get(); }
    QOpenGLContext* GLContext() const { return Context.get(); }

    // Hands the context to the view's handles, so the view's own render-state
    // and projection functions act on it. Undone by the destructor.
    void AttachToView()
    {
        if (!Current)
            return;
        GLWindow = Window.get();
        GLDeviceContext = Window.get();
        GLRenderContext = Context.get();
    }

private:
    std::unique_ptr<QWindow> Window;
    std::unique_ptr<QOpenGLContext> Context;
    bool Current = false;
};
