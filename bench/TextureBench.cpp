// Cost of loading the backdrop: decoding alone, and decoding plus the upload
// with its mipmaps, for the shipped picture and for a 4096 x 4096 24-bit
// file. The upload needs a display (Xvfb will do); it goes to a window that
// is never shown. Peak memory is reported with each case.
//
// After the cases, the memory one load of the 4096 x 4096 file costs: each of
// decode and decode + upload runs once in a fresh copy of this program, which
// reports how far its peak RSS rose above what it had before the load. The
// texel buffer alone is 64 MiB.

#include "image/BmpTexels.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/HiddenGLContext.h"
#include "view/TextureLoader.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

QTemporaryDir* Scratch = nullptr;

QString ShippedFile()
{
    return QStringLiteral(MS_BACKGROUND_FILE);
}

// A 4096 x 4096 24-bit picture of smooth gradients, written once.
QString LargeFile()
{
    static const QString path = [] {
        constexpr int Side = 4096;
        BmpBuilder::TBmpFile f;
        f.Width = f.Height = Side;
        f.Pixels.resize(qsizetype(Side) * Side * 3);
        char* p = f.Pixels.data();
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x) {
                *p++ = char(x * 255 / Side);
                *p++ = char(y * 255 / Side);
                *p++ = char((x + y) * 127 / Side);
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
        const BmpTexels texels = decodeBmpTexels(file);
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

void BM_DecodeShipped(benchmark::State& State)
{
    Decode(State, ShippedFile());
}
void BM_LoadTextureShipped(benchmark::State& State)
{
    DecodeAndUpload(State, ShippedFile());
}
void BM_Decode4096(benchmark::State& State)
{
    Decode(State, LargeFile());
}
void BM_LoadTexture4096(benchmark::State& State)
{
    DecodeAndUpload(State, LargeFile());
}

BENCHMARK(BM_DecodeShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextureShipped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTexture4096)->Unit(benchmark::kMillisecond);

constexpr char PeakChildFlag[] = "--peak-rss-of";

// The peak RSS of this process image. Not getrusage: its maximum carries
// over from the parent through fork and exec.
long PeakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

// In the fresh copy: one load of Path, "decode" or "load" (decode + upload),
// and the rise of the peak RSS it caused, in KiB, on standard output.
int MeasureOneLoad(const char* Mode, const QString& Path)
{
    THiddenGLContext gl;
    if (!gl.IsCurrent())
        return 1;
    const long before = PeakRssKiB();
    if (before < 0)
        return 1;
    if (std::strcmp(Mode, "decode") == 0) {
        QFile file(Path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const BmpTexels texels = decodeBmpTexels(file);
        benchmark::DoNotOptimize(texels.Rgba.data());
    } else {
        GLuint texture = LoadTexture(Path);
        glFinish();
        glDeleteTextures(1, &texture);
    }
    std::printf("%ld\n", PeakRssKiB() - before);
    return 0;
}

// Runs MeasureOneLoad in a fresh copy of this program; -1 when it fails.
double PeakRiseMiB(const char* Mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {PeakChildFlag, Mode, LargeFile()});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const long kib = child.readAllStandardOutput().trimmed().toLong(&ok);
    return ok ? double(kib) / 1024.0 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], PeakChildFlag) == 0)
        return MeasureOneLoad(argv[2], QString::fromLocal8Bit(argv[3]));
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

    const double decode = PeakRiseMiB("decode");
    const double load = PeakRiseMiB("load");
    if (decode < 0 || load < 0) {
        std::fprintf(stderr, "the peak RSS of one load could not be measured\n");
        return 1;
    }
    std::printf("\n  Peak RSS rise, one load of a 4096 x 4096 file: decode %.1f MiB, decode + upload %.1f MiB\n",
                decode, load);
    return 0;
}
