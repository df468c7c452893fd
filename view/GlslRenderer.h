#pragma once

#include <QString>

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "shaders/LightingShader.h"
#include "view/Renderer.h"

class QOpenGLContext;

// Lights the bodies with the generated GLSL 1.10 program (shaders/), per
// vertex or per pixel, in the view's compatibility context: the program
// reads GL's matrices and the geometry's vertices and normals as they come,
// so every shape draws through it unchanged. A program is compiled when
// the material or the light changes, never per frame, and the last few are
// kept, so two materials drawn side by side cost no compiles; a light that
// moves with the bodies is handed to it as uniforms each frame. Where the
// driver refuses a program, refused hears why once and the bodies are drawn
// by fixed function while that program is wanted.
class GlslRenderer final : public Renderer {
public:
    using Generator = std::function<GlslProgram(const TMaterial&, const LightSettings&, LightPlacement)>;

    // Generate makes the program; by default the 1.10 program at Rate.
    explicit GlslRenderer(LightingRate Rate, Generator Generate = {});
    ~GlslRenderer() override;
    GlslRenderer(const GlslRenderer&) = delete;
    GlslRenderer& operator=(const GlslRenderer&) = delete;

    void drawBodies(const BodyDraw& Bodies) override;

    // Deletes the programs now (their context current), or only forgets
    // them once the context is gone.
    void release(bool ContextAlive);

    // Programs compiled so far, for the tests of "once per change".
    unsigned long long builds() const { return Builds; }

    std::function<void(const QString& Why)> refused;

private:
    struct Key {
        TMaterial material;
        LightSettings light;
        LightPlacement placement;
    };
    struct Built {
        Key key;
        GLuint program = 0; // 0: refused, fixed function draws
        GLint positionUniform = -1;
        GLint directionUniform = -1;
    };
    static bool sameKey(const Key& A, const Key& B);
    Built build(const Key& Wanted);

    // The programs kept, the last used at the back.
    static constexpr std::size_t Kept = 4;
    LightingRate Rate;
    Generator Generate;
    std::vector<Built> Programs;
    QOpenGLContext* Context = nullptr;
    unsigned long long Builds = 0;
};
