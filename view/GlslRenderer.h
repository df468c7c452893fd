#pragma once

#include <QString>

#include <GL/gl.h>

#include <functional>
#include <optional>

#include "shaders/LightingShader.h"
#include "view/Renderer.h"

class QOpenGLContext;

// Lights the bodies with the generated GLSL 1.10 program (shaders/), per
// vertex or per pixel, in the view's compatibility context: the program
// reads GL's matrices and the geometry's vertices and normals as they come,
// so every shape draws through it unchanged. The program is compiled when
// the material or the light changes, never per frame; a light that moves
// with the bodies is handed to it as uniforms each frame. Where the driver
// refuses a program, refused hears why once and the bodies are drawn by
// fixed function until the scene changes.
class GlslRenderer final : public Renderer {
public:
    using Generator = std::function<GlslProgram(const TMaterial&, const LightSettings&, LightPlacement)>;

    // Generate makes the program; by default the 1.10 program at Rate.
    explicit GlslRenderer(LightingRate Rate, Generator Generate = {});
    ~GlslRenderer() override;
    GlslRenderer(const GlslRenderer&) = delete;
    GlslRenderer& operator=(const GlslRenderer&) = delete;

    void drawBodies(const BodyDraw& Bodies) override;

    // Deletes the program now (its context current), or only forgets it
    // once the context is gone.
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
    static bool sameKey(const Key& A, const Key& B);
    void build(const Key& Wanted);

    LightingRate Rate;
    Generator Generate;
    std::optional<Key> Built;
    QOpenGLContext* Context = nullptr;
    GLuint Program = 0; // 0 after a refusal: fixed function draws
    GLint PositionUniform = -1;
    GLint DirectionUniform = -1;
    unsigned long long Builds = 0;
};
