// Cost of each writer of the other formats for one material: every copy and
// export writes one text, so each must stay far below a frame (goal: under
// 1 ms). The copied OpenGL code is measured beside them for reference.

#include "formats/GltfExport.h"
#include "formats/MaterialExport.h"
#include "material/ClassicMaterials.h"
#include "material/MaterialCode.h"
#include "material/SliderScale.h"

#include <benchmark/benchmark.h>

namespace {

// Brass as its preset sets the sliders, with a translucent diffuse alpha.
TMaterial brass()
{
    MaterialNumbers numbers{};
    for (const ClassicMaterial& preset : classicMaterials())
        if (std::string(preset.name) == "Brass")
            numbers = presetNumbers(preset);
    TMaterial m;
    float* colours[4] = {m.Ambient, m.Diffuse, m.Specular, m.Emission};
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = SliderScale::componentFromPosition(SliderScale::ColourMax - numbers.colours[i]);
    m.Diffuse[3] = SliderScale::componentFromPosition(100);
    m.Shininess = numbers.shininess;
    return m;
}

template <typename Write>
void run(benchmark::State& state, Write write)
{
    const TMaterial m = brass();
    for (auto _ : state) {
        std::string text = write(m);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
}

void BM_OpenGLCode(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialCode(m); });
}
BENCHMARK(BM_OpenGLCode);

void BM_GlslConstants(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialGlslConstants(m); });
}
BENCHMARK(BM_GlslConstants);

void BM_WavefrontMtl(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialMtl(m, "Brass"); });
}
BENCHMARK(BM_WavefrontMtl);

void BM_ThreeJsCode(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialThreeJsCode(m); });
}
BENCHMARK(BM_ThreeJsCode);

void BM_ThreeJsJson(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialThreeJsJson(m, "0b6e2bd2-5c8c-4d4a-9f1e-2f0d3c4b5a69"); });
}
BENCHMARK(BM_ThreeJsJson);

void BM_CHeader(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialCHeader(m); });
}
BENCHMARK(BM_CHeader);

// glTF writes a sphere's buffer besides the material: base64 in a .gltf.
void BM_Gltf(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialGltf(m, "Brass"); });
}
BENCHMARK(BM_Gltf);

void BM_Glb(benchmark::State& state)
{
    run(state, [](const TMaterial& m) { return materialGlb(m, "Brass").toStdString(); });
}
BENCHMARK(BM_Glb);

} // namespace

BENCHMARK_MAIN();
