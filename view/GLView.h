#pragma once

#include <GL/gl.h>

#include "scene/Scene.h"

class QOpenGLContext;
class QSurface;
class QWindow;
class TPanel;

// What the view asks of the window system. Whatever the system grants for it
// is accepted (a smaller depth buffer, say).
struct PixelFormatRequest {
    bool DoubleBuffer;
    int ColorBits; // alpha not counted
    int AlphaBits;
    int DepthBits;
    int StencilBits;
    int AccumBits;
};

// One view per process, so its handles are single file-scope values. They
// are null until CreateGLContext and again after ReleaseGLContext.
extern QWindow* GLWindow; // native child window covering the view panel
// What a device context is elsewhere: the drawable that frames are drawn into
// and swapped on. Here it is GLWindow itself, as a QSurface.
extern QSurface* GLDeviceContext;
extern QOpenGLContext* GLRenderContext; // the rendering context, current on the GUI thread
extern const PixelFormatRequest GLPixelFormat;

// Strips the panel of caption, bevels and border and makes it black, so the
// toolkit has nothing of its own to paint over the GL picture.
void PrepareGLPanel(TPanel* Panel);
// Creates the native GL window over the panel and a context on it, and makes
// it current. Throws when no usable view can be had, after taking down
// whatever it had made.
void CreateGLContext(TPanel* Panel);
// The render state that holds for the whole run, and the light (applyLight,
// view/Light.h) as the scene starts with it.
void setFixedRenderState(const LightSettings& Light = LightSettings());
// Viewport and projection for a view of Width x Height pixels (logical
// pixels; the viewport itself is set in device pixels). No effect while there
// is no context.
void setViewportAndProjection(int Width, int Height);
// With the context current, deletes Texture (and sets it to 0); then unbinds,
// deletes the context, gives back the surface and sets every handle to null.
// Safe to call again, and without a view.
void ReleaseGLContext(GLuint& Texture);
// Lends the view a context made elsewhere (tests, benchmarks): the view's
// functions act on it, and ReleaseGLContext or detachGlContext only forget it.
void attachGlContext(QWindow* Window, QOpenGLContext* Context);
void detachGlContext();
// Presents the back buffer of the view's window.
void swapGlBuffers();
// True while the view's context exists and is current on this thread.
bool glViewIsCurrent();
// True while the view is on screen: its window and every window it sits in
// are exposed. A minimised or unmapped top-level leaves the child window
// itself mapped, so the child alone cannot tell.
bool glViewIsExposed();
// Frames that reached the screen since start: swaps actually made.
unsigned long long glFramesPresented();
