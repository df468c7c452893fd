// Cost of the drop geometry and of one frame. The GL cases need a display
// (Xvfb will do): they draw into a native window that is never shown, with
// the view's own render state and a 648 x 665 projection.

#include "material/Material.h"
#include "view/DropMesh.h"
#include "view/Frame.h"
#include "view/GLView.h"

#include <benchmark/benchmark.h>

#include "tests/support/HiddenGLContext.h"

#include <QGuiApplication>
#include <QSurfaceFormat>

#include <GL/gl.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int Width = 648;
constexpr int Height = 665;
constexpr int VerticesPerDrop = 5640;

void BM_DropMeshConstruct(benchmark::State& State)
{
    for (auto _ : State) {
        TDropMesh drop;
        benchmark::DoNotOptimize(&drop);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DropMeshConstruct);

// The walk through the mesh alone, without GL: what Draw costs beyond its
// GL calls.
// It reads the three floats of each call, as GL does.
struct TSummingSink {
    float Sum = 0.0f;
    void begin(unsigned Mode) { Sum += static_cast<float>(Mode); }
    void normal(const float* N) { Sum += N[0] + N[1] + N[2]; }
    void vertex(const float* V) { Sum += V[0] + V[1] + V[2]; }
    void end() {}
};

void BM_DropEmitWithoutGL(benchmark::State& State)
{
    const auto drop = std::make_unique<TDropMesh>();
    for (auto _ : State) {
        TSummingSink sink;
        drop->emitTo(sink);
        benchmark::DoNotOptimize(sink.Sum);
        benchmark::ClobberMemory();
    }
    State.SetItemsProcessed(State.iterations() * VerticesPerDrop);
}
BENCHMARK(BM_DropEmitWithoutGL);

// Present only when a GL view could be had.
std::unique_ptr<THiddenGLContext> View;

bool MakeView()
{
    View = std::make_unique<THiddenGLContext>(Width, Height);
    if (!View->IsCurrent())
        return false;
    View->AttachToView();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    setFixedRenderState();
    setViewportAndProjection(Width, Height);
    return true;
}

// One drop where drop 1 of the frame sits. Arg 1 waits for the GPU after
// each drop; arg 0 measures submission only (the rendering then overlaps
// later iterations).
void BM_DropDraw(benchmark::State& State)
{
    const auto drop = std::make_unique<TDropMesh>();
    const bool finish = State.range(0) != 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glTranslatef(0.0f, -2.0f, -8.0f);
    ApplyMaterial(TMaterial());
    for (auto _ : State) {
        drop->Draw();
        if (finish)
            glFinish();
    }
    glFinish();
    State.SetItemsProcessed(State.iterations() * VerticesPerDrop);
}

// One whole frame: clear, backdrop, four drops. Arg as above. The frame
// turns a little each time, as it does while a key is held.
void BM_RenderFrame(benchmark::State& State)
{
    const auto drop = std::make_unique<TDropMesh>();
    const TMaterial material;
    const bool finish = State.range(0) != 0;
    float angle = 0.0f;
    for (auto _ : State) {
        renderFrame(material, angle, angle, 0, *drop);
        if (finish)
            glFinish();
        angle += 1.0f;
    }
    glFinish();
    State.SetItemsProcessed(State.iterations() * (4 * VerticesPerDrop + 4));
}

// DrawScene as the tick calls it, with the wait: adds the view check and
// the swap (which a window that is not on screen skips).
void BM_DrawScene(benchmark::State& State)
{
    const auto drop = std::make_unique<TDropMesh>();
    const TMaterial material;
    float angle = 0.0f;
    for (auto _ : State) {
        DrawScene(material, angle, angle, 0, *drop);
        glFinish();
        angle += 1.0f;
    }
    State.SetItemsProcessed(State.iterations() * (4 * VerticesPerDrop + 4));
}

// The split view of a comparison against one view of the same scene: two
// whole frames, each kept to its half by the scissor, and the divider. Its
// CPU per frame is measured against BM_OneViewFrame, the floor (goal at
// most 2.1 times: twice the frame's calls, and a clear for the divider).
void compareFrame(benchmark::State& State, bool Split)
{
    const auto drop = std::make_unique<TDropMesh>();
    const TMaterial material;
    Scene scene;
    scene.compare.active = true;
    scene.compare.split = Split;
    float angle = 0.0f;
    for (auto _ : State) {
        renderFrame(
            FrameInput{.scene = scene, .material = material, .rotationX = angle, .rotationZ = angle, .drop = *drop});
        glFinish();
        angle += 1.0f;
    }
}

void BM_OneViewFrame(benchmark::State& State)
{
    compareFrame(State, false);
}

void BM_SplitViewFrame(benchmark::State& State)
{
    compareFrame(State, true);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (MakeView()) {
        benchmark::RegisterBenchmark("BM_DropDraw", BM_DropDraw)->ArgName("finish")->Arg(0)->Arg(1);
        benchmark::RegisterBenchmark("BM_RenderFrame", BM_RenderFrame)->ArgName("finish")->Arg(0)->Arg(1);
        benchmark::RegisterBenchmark("BM_DrawScene", BM_DrawScene);
        benchmark::RegisterBenchmark("BM_OneViewFrame", BM_OneViewFrame);
        benchmark::RegisterBenchmark("BM_SplitViewFrame", BM_SplitViewFrame);
    } else {
        std::fprintf(stderr, "no desktop GL context: GL benchmarks left out\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    View.reset(); // before the application goes
    return 0;
}
