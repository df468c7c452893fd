#pragma once

#include "mesh/Mesh.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The model reader's answer on its standard output, in a small binary form
// of our own (native byte order: both ends run on one machine):
//
//   8 bytes   "MSMODEL1"
//   u32       kind: 1 a mesh, 2 a refusal
//   a mesh:    u32 position count P, u32 triangle count T,
//              3P floats of positions, 3P floats of unit normals,
//              3T u32 indices into the positions
//   a refusal: u32 byte count N (at most MaxRefusalBytes), N bytes of UTF-8
//              text: why the file cannot be read
//
// and nothing after it. The reader is as untrusted as the file it parses, so
// the program checks every part of an answer before it uses any of it. Plain
// C++: the reader program links no Qt.

// The most triangles a model may have: more would not be drawn at a usable
// rate, and the answer is bounded by it.
inline constexpr std::uint32_t MaxModelTriangles = 4'000'000;
// Joined vertices never outnumber the corners of the triangles.
inline constexpr std::uint64_t MaxModelPositions = 3ull * MaxModelTriangles;
inline constexpr std::uint32_t MaxRefusalBytes = 4096;

inline constexpr std::string_view AnswerMagic{"MSMODEL1", 8};
enum class AnswerKind : std::uint32_t { Mesh = 1, Refusal = 2 };
// Magic, kind and the two counts (a refusal uses the first only).
inline constexpr std::size_t AnswerHeaderSize = 8 + 4 + 4 + 4;

std::string encodeMeshAnswer(const Mesh& mesh);
std::string encodeRefusalAnswer(std::string_view text);

// The causes shared by the reader and the program's checks.
std::string tooManyTrianglesText(std::uint64_t count);
inline constexpr const char* NoTrianglesText = "it has no triangles";
inline constexpr const char* NotFiniteText = "it has NaN or infinite coordinates";

// What the bytes received so far say about the answer's whole length: the
// length once the header is in, nothing while it is not (Fault empty), or
// nothing with Fault saying what is wrong with the header.
std::optional<std::uint64_t> answerLength(std::string_view received, std::string& fault);

// A whole answer, checked: counts against the limits and the length,
// finite positions, finite unit normals, indices in range. Exactly one of
// the three is set: the mesh, the reader's refusal (its text, with control
// characters replaced), or a fault (the answer is malformed or the model
// itself is refused: too many triangles, none, not finite).
struct CheckedAnswer {
    std::optional<Mesh> mesh;
    std::string refusal;
    std::string fault;
};
CheckedAnswer checkAnswer(std::string_view answer);
