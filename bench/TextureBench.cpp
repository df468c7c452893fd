// Cost of loading the backdrop: decoding alone, and decoding plus the upload
// with its mipmaps, for the shipped picture and for a 4096 x 4096 24-bit
// file. The upload needs a display (Xvfb will do); it goes to a window that
// is never shown. Peak memory is reported with each case.

#include "tests/support/BmpBuilder.h"
#include "image/BmpTexels.h"
#include "tests/support/HiddenGLContext.h"
#include "view/TextureLoader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <cstdio>
#include <sys/resource.h>

namespace {

QTemporaryDir* Scratch = nullptr;

QString ShippedFile() { return QStringLiteral(MS_BACKGROUND_FILE); }

// A 4096 x 4096 24-bit picture of smooth gradients, written once.
QString LargeFile()
{
    static const QString path = [] {
        constexpr int side = 4096;
        BmpBuilder::TBmpFile f;
        f.Width = f.Height = side;
        f.Pixels.resize(qsizetype(side) * side * 3);
        char* p = f.Pixels.data();
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                *p++ = char(x * 255 / side);
                *p++ = char(y * 255 / side);
                *p++ = char((x + y) * 127 / side);
            }
        QFile file(Scratch->filePath("Background.bmp"));
        if (!file.open(QIODevice::WriteOnly) || file.write(f.Bytes()) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return file.fileName();
    }();
    return path;
}

void ReportMemory(benchmark::State& State, qint64 FileBytes)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    State.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    State.SetBytesProcessed(State.iterations() * FileBytes);
}

void Decode(benchmark::State& State, const QString& Path)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        State.SkipWithError("no file");
        return;
    }
    for (auto _ : State) {
        const TBmpTexels texels = DecodeBmpTexels(file);
        benchmark::DoNotOptimize(texels.Rgba.data());
    }
    ReportMemory(State, file.size());
}

void DecodeAndUpload(benchmark::State& State, const QString& Path)
{
    for (auto _ : State) {
        GLuint texture = LoadTexture(Path);
        glFinish();
        State.PauseTiming();
        glDeleteTextures(1, &texture);
        State.ResumeTiming();
    }
    ReportMemory(State, QFile(Path).size());
}

void BM_DecodeShipped(benchmark::State& State) { Decode(State, ShippedFile()); }
void BM_LoadTextureShipped(benchmark::State& State) { DecodeAndUpload(State, ShippedFile()); }
void BM_Decode4096(benchmark::State& State) { Decode(State, LargeFile()); }
void BM_LoadTexture4096(benchmark::State& State) { DecodeAndUpload(State, LargeFile()); }

BENCHMARK(BM_DecodeShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextureShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTexture4096)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QTemporaryDir scratch;
    Scratch = &scratch;
    THiddenGLContext gl;
    if (!gl.IsCurrent()) {
        std::fprintf(stderr, "no desktop OpenGL context\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
