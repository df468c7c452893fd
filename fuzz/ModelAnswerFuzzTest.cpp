// Any bytes as the model reader's answer: checkAnswer gives exactly one of a
// mesh, a refusal or a fault, and a mesh it gives holds up (finite
// positions, unit normals, indices in range, counts within the limits).
// The reader is as untrusted as the file it parses; crashes, out-of-bounds
// reads and undefined behaviour are caught by the sanitizers.

#include "model/ModelAnswer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(Data), Size);
    const CheckedAnswer checked = checkAnswer(bytes);
    const int given = int(checked.mesh.has_value()) + int(!checked.refusal.empty()) + int(!checked.fault.empty());
    if (given != 1)
        __builtin_trap();
    // The length the header announces is the length of every answer taken.
    std::string fault;
    const auto length = answerLength(bytes, fault);
    if ((checked.mesh || !checked.refusal.empty()) && (!length || *length != Size))
        __builtin_trap();
    if (!checked.refusal.empty()) {
        for (const char c : checked.refusal)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                __builtin_trap();
    }
    if (checked.mesh) {
        const Mesh& mesh = *checked.mesh;
        if (mesh.triangles.empty() || mesh.triangleCount() > MaxModelTriangles ||
            mesh.normals.size() != mesh.positions.size() || mesh.positions.size() > 3 * mesh.triangleCount())
            __builtin_trap();
        for (const std::uint32_t index : mesh.triangles)
            if (index >= mesh.positions.size())
                __builtin_trap();
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            const auto& p = mesh.positions[v];
            const auto& n = mesh.normals[v];
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                __builtin_trap();
            if (!(std::abs(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2] - 1.0) < 1e-3))
                __builtin_trap();
        }
        // What is taken writes back to the same bytes.
        if (encodeMeshAnswer(mesh) != bytes)
            __builtin_trap();
    }
    return 0;
}
