// Reading a model: a one-million-triangle binary PLY through readModelFile
// (the reader program in a child, its answer checked, the mesh fitted)
// against assimp reading the same file alone in this process into
// triangles with smooth normals (the floor), in turns; medians of MODEL_BENCH_RUNS (5 unless set)
// runs each, in wall-clock time and in CPU time (the child's included).
// Also against assimp's parse alone (the part of the work the reader leaves
// to it) and assimp sharing vertices too, as the reader does. No display.

#include "model/AssimpImport.h"
#include "model/ModelFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
void put(std::ofstream& out, T value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// A sphere of N x N quads, two triangles each, on shared vertices, as a
// scanner or an exporter writes it.
std::size_t writeSpherePly(const std::string& path, int n)
{
    std::ofstream out(path, std::ios::binary);
    const int vertices = (n + 1) * (n + 1);
    const int faces = 2 * n * n;
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << vertices
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << faces
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double u = M_PI * i / n, v = 2 * M_PI * j / n;
            put(out, float(std::sin(u) * std::cos(v)));
            put(out, float(std::sin(u) * std::sin(v)));
            put(out, float(std::cos(u)));
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            for (const std::array<int, 3>& t : {std::array{a, c, b}, std::array{b, c, d}}) {
                put(out, std::uint8_t(3));
                for (const int k : t)
                    put(out, std::int32_t(k));
            }
        }
    }
    return std::size_t(faces);
}

// CPU seconds of this process and of the children it has waited for.
double cpuSeconds()
{
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total +=
            usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const std::string path = folder.filePath("sphere.ply").toStdString();
    const std::size_t triangles = writeSpherePly(path, 707);
    const char* runsText = std::getenv("MODEL_BENCH_RUNS");
    const int runs = runsText ? std::max(1, std::atoi(runsText)) : 5;

    // The floor: assimp alone giving the same, triangles with smooth normals.
    constexpr unsigned FloorSteps = aiProcess_Triangulate | aiProcess_GenSmoothNormals;
    std::vector<double> reader, floor, parseOnly, assimpOwn, readerCpu, floorCpu;
    const auto assimpRead = [&](unsigned steps, std::vector<double>& times, std::vector<double>* cpuTimes) {
        const Clock::time_point start = Clock::now();
        const double cpu = cpuSeconds();
        {
            Assimp::Importer importer;
            const aiScene* scene = importer.ReadFile(path, steps);
            if (scene == nullptr || scene->mNumMeshes != 1)
                std::exit(1);
        }
        times.push_back(seconds(start));
        if (cpuTimes)
            cpuTimes->push_back(cpuSeconds() - cpu);
    };
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        const double cpu = cpuSeconds();
        const ModelReadResult result = readModelFile(QString::fromStdString(path), {});
        reader.push_back(seconds(start));
        readerCpu.push_back(cpuSeconds() - cpu);
        if (!result.mesh || result.mesh->triangleCount() != triangles) {
            std::fprintf(stderr, "ModelBench: %s\n", qPrintable(result.error));
            return 1;
        }
        assimpRead(FloorSteps, floor, &floorCpu);
        assimpRead(ModelImportSteps, parseOnly, nullptr);
        assimpRead(AssimpOwnSteps, assimpOwn, nullptr);
    }
    const double r = median(reader) * 1e3, f = median(floor) * 1e3;
    const double rc = median(readerCpu) * 1e3, fc = median(floorCpu) * 1e3;
    const auto line = [](const char* what, double a, double b) {
        std::printf("  %-58s %7.0f ms / %.0f ms = %.2fx\n", what, a, b, a / b);
    };
    line("model read, 1M-triangle PLY, reader / assimp alone", r, f);
    line("model read, CPU (the child's too) / assimp alone", rc, fc);
    line("model read, reader / assimp's parse and triangles only", r, median(parseOnly) * 1e3);
    line("model read, reader / assimp sharing vertices too", r, median(assimpOwn) * 1e3);
    return 0;
}
