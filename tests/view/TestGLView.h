#pragma once

#include "tests/support/HiddenGLContext.h"
#include "view/GLView.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// A GL view for tests: a hidden context handed to the view's handles, so the
// view's own render-state and projection functions act on it. Frames are read
// from the back buffer before any swap.
class TTestGLView {
public:
    TTestGLView(int Width, int Height) : Hidden(Width, Height) { Hidden.AttachToView(); }

    bool IsReady() const { return Hidden.IsCurrent(); }
    QOpenGLContext* context() const { return Hidden.GLContext(); }

    // What FormShow does for a fresh view: fixed state with the identity
    // model-view matrix (so the light lands in eye space), then the projection.
    void Reset(int Width, int Height)
    {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        setFixedRenderState();
        setViewportAndProjection(Width, Height);
    }

private:
    THiddenGLContext Hidden;
};

struct TRgb {
    int r, g, b;
};

// Back buffer contents, rows from the bottom as GL counts them.
class TFrame {
public:
    static TFrame ReadBack(int Width, int Height)
    {
        TFrame f;
        f.Width = Width;
        f.Height = Height;
        f.Bytes.resize(static_cast<size_t>(Width) * Height * 4);
        glFinish();
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, f.Bytes.data());
        return f;
    }

    TRgb At(int x, int y) const
    {
        const std::uint8_t* p = &Bytes[(static_cast<size_t>(y) * Width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    bool IsWhite(int x, int y) const
    {
        const TRgb c = At(x, y);
        return c.r == 255 && c.g == 255 && c.b == 255;
    }
    bool IsBlack(int x, int y) const
    {
        const TRgb c = At(x, y);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }

    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Bytes;
};
