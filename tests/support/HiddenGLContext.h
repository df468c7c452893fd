#pragma once

#include <QOpenGLContext>
#include <QWindow>

#include <memory>

// A GL context outside the program's window, for tests and benchmarks: a
// native window that is never shown, with a compatibility-profile context
// made current on it. Pictures drawn into it are read from the back buffer,
// before any swap.
class THiddenGLContext {
public:
    explicit THiddenGLContext(int Width = 64, int Height = 64);
    ~THiddenGLContext();

    THiddenGLContext(const THiddenGLContext&) = delete;
    THiddenGLContext& operator=(const THiddenGLContext&) = delete;

    bool IsCurrent() const { return Current && QOpenGLContext::currentContext() == Context.get(); }
    QWindow* Surface() const { return Window.get(); }
    QOpenGLContext* GLContext() const { return Context.get(); }

    // Hands the context to the view's handles, so the view's own render-state
    // and projection functions act on it. Undone by the destructor.
    void AttachToView();

private:
    std::unique_ptr<QWindow> Window;
    std::unique_ptr<QOpenGLContext> Context;
    bool Current = false;
};
