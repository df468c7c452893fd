#pragma once

#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWindow>

#include <memory>

// A GL context for loading textures outside the program: a native window that
// is never shown, with a compatibility-profile context made current on it.
// Pictures drawn into it are read from the back buffer, before any swap.
class TTextureGLContext {
public:
    explicit TTextureGLContext(int Width = 64, int Height = 64)
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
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

    ~TTextureGLContext()
    {
        if (Current)
            Context->doneCurrent();
    }

    bool IsCurrent() const { return Current && QOpenGLContext::currentContext() == Context.get(); }
    QWindow* Surface() const { return Window.get(); }
    QOpenGLContext* GLContext() const { return Context.get(); }

private:
    std::unique_ptr<QWindow> Window;
    std::unique_ptr<QOpenGLContext> Context;
    bool Current = false;
};
