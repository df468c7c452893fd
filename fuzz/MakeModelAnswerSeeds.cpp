// Writes the seeds of ModelAnswerFuzzTest into the folder given: a mesh
// answer (a triangle, and two sharing an edge) and a refusal.
#include "model/ModelAnswer.h"

#include <filesystem>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    Mesh triangle;
    triangle.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    triangle.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    triangle.triangles = {0, 1, 2};
    write("triangle", encodeMeshAnswer(triangle));
    Mesh square = triangle;
    square.positions.push_back({1, 1, 0});
    square.normals.push_back({0, 0, 1});
    square.triangles.insert(square.triangles.end(), {1, 3, 2});
    write("square", encodeMeshAnswer(square));
    write("refusal", encodeRefusalAnswer("not a model assimp reads (File is empty)"));
    return 0;
}
