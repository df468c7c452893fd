// The generated GLSL programs: the generator's time per program against a
// bare copy of the same text, and the view's CPU per frame lit through the
// generated 1.10 program per vertex against fixed function, taken in turns
// in one run so both see the same load. The frame needs a display (Xvfb).

#include <QGuiApplication>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "material/ClassicMaterials.h"
#include "material/SliderState.h"
#include "scene/Scene.h"
#include "shaders/LightingShader.h"
#include "tests/support/HiddenGLContext.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/GLView.h"
#include "view/GlslRenderer.h"

namespace {

constexpr int Width = 648;
constexpr int Height = 665;

// Reads the given clock in seconds. Only the difference of two readings of the same clock means
// anything: generator() uses wall-clock time, frames() the CPU time of the whole process.
double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty; an
// even count would give the upper of the two middle values. The callers pass 9 and 15 samples, so
// the middle one is exact.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Needs no GL context: it only produces and copies program texts, and runs before frames() makes
// one.
void generator()
{
    const TMaterial material = stateMaterial(stateWithNumbers(SliderState{}, presetNumbers(classicMaterials()[3])));
    LightSettings heaviest;
    // The fourth component 1 makes this a light at a point. In OpenGL's lighting, attenuation and
    // the spot cone have no effect on a directional light, whose fourth component is 0.
    heaviest.position = {1.0f, 2.0f, 3.0f, 1.0f};
    heaviest.spotCutoff = 30.0f;
    heaviest.linearAttenuation = 0.1f;
    heaviest.localViewer = true;
    heaviest.twoSided = true;
    struct Case {
        const char* name;
        LightSettings light;
        LightingRate rate;
    } cases[] = {{"the design's light, per vertex", LightSettings{}, LightingRate::PerVertex},
                 {"spot, attenuated, two-sided, per pixel", heaviest, LightingRate::PerPixel}};
    constexpr int Rounds = 9;
    constexpr int PerRound = 400;
    for (const Case& c : cases) {
        std::vector<double> generated, copied;
        std::size_t bytes = 0;
        for (int round = 0; round < Rounds; ++round) {
            double start = seconds(CLOCK_MONOTONIC);
            for (int i = 0; i < PerRound; ++i) {
                const GlslProgram program = lightingProgram(material, c.light, GlslDialect::Compatibility110, c.rate);
                // The sizes are summed and tested at the end, so the work has a visible result;
                // the copies below are summed for the same reason.
                bytes += program.vertex.size() + program.fragment.size();
            }
            generated.push_back((seconds(CLOCK_MONOTONIC) - start) / PerRound);
            // The floor: the finished texts copied, as a program that keeps
            // them ready made would hand them out.
            const GlslProgram ready = lightingProgram(material, c.light, GlslDialect::Compatibility110, c.rate);
            // The clock is read again here, so that making the ready program counts in neither
            // figure.
            start = seconds(CLOCK_MONOTONIC);
            for (int i = 0; i < PerRound; ++i) {
                const GlslProgram copy = ready;
                bytes += copy.vertex.size() + copy.fragment.size();
            }
            copied.push_back((seconds(CLOCK_MONOTONIC) - start) / PerRound);
        }
        // Seconds to microseconds: 0.001 s per program would print as 1000, the goal.
        const double g = median(generated) * 1e6, f = median(copied) * 1e6;
        std::printf("  generator per program, %-40s %8.1f us (bare copy %.2f us, %.0fx)   goal < 1000 us\n", c.name, g,
                    f, g / f);
        // Used, so the texts are not optimised away.
        if (bytes == 0)
            std::printf("  (nothing generated)\n");
    }
}

void frames()
{
    THiddenGLContext view(Width, Height);
    // Leaves before any GL call is made; main still returns 0, with the generator's figures
    // already printed.
    if (!view.IsCurrent()) {
        std::fprintf(stderr, "no desktop GL context: the frame left out\n");
        return;
    }
    view.AttachToView();
    // GL transforms a light position by the modelview matrix current when it is set, so the matrix
    // is made identity before the render state.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setFixedRenderState();
    setViewportAndProjection(Width, Height);
    const auto drop = std::make_unique<TDropMesh>();
    const TMaterial material = stateMaterial(stateWithNumbers(SliderState{}, presetNumbers(classicMaterials()[3])));
    Scene scene;
    // One renderer serves all the frames, so the build count printed at the end shows whether
    // programs were made again along the way.
    GlslRenderer glsl(LightingRate::PerVertex);
    float angle = 0.0f;
    const auto frame = [&](Renderer& renderer) {
        renderFrame(FrameInput{.scene = scene,
                               .material = material,
                               .rotationX = angle,
                               .rotationZ = angle,
                               .drop = *drop,
                               .renderer = &renderer});
        // Waits for the drawing to end, so its cost falls in the batch that asked for it and not
        // in the other renderer's next one.
        glFinish();
        // Both renderers share the angle, so it moves on through all batches and no frame repeats
        // the angle before it.
        angle += 1.0f;
    };
    // Warm up: the program compiled, the driver's own fixed-function
    // program made.
    for (int i = 0; i < 5; ++i) {
        frame(fixedFunctionRenderer());
        frame(glsl);
    }
    constexpr int Rounds = 15;
    constexpr int PerRound = 20;
    std::vector<double> fixedCpu, glslCpu;
    for (int round = 0; round < Rounds; ++round) {
        // The two alternate within each round, 20 frames at a time, so a change in the machine's
        // load reaches both.
        for (const bool shaded : {false, true}) {
            const double start = seconds(CLOCK_PROCESS_CPUTIME_ID);
            for (int i = 0; i < PerRound; ++i)
                frame(shaded ? static_cast<Renderer&>(glsl) : fixedFunctionRenderer());
            (shaded ? glslCpu : fixedCpu).push_back((seconds(CLOCK_PROCESS_CPUTIME_ID) - start) / PerRound);
        }
    }
    // Seconds to milliseconds. The ratio is shaded over fixed: 2.1 ms against 2.0 ms gives 1.05x,
    // just at the goal.
    const double f = median(fixedCpu) * 1e3, g = median(glslCpu) * 1e3;
    std::printf("  CPU per frame, GLSL per vertex / fixed function %8.2f ms / %.2f ms = %.3fx   goal <= 1.05x\n", g, f,
                g / f);
    // Counts the shaded frames only: 15 rounds of 20 and the 5 of the warm-up, 305.
    std::printf("  programs compiled for %d frames: %llu\n", Rounds * PerRound + 5, glsl.builds());
    // Done while view, and with it the GL context, still exists.
    glsl.release(true);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The goals are only printed beside the figures; missing one does not change the exit code.
    generator();
    frames();
    return 0;
}
