/*
 * Packs a mesh or a refusal text into one byte string and turns such a string back into a checked
 * result. Both encoders write the magic, the kind and the counts, then the payload. On the
 * receiving side answerLength can be asked repeatedly as bytes arrive, and checkAnswer uses the
 * same function once more before it decodes a whole answer. The layout is held in three places,
 * the encoders, lengthOf and checkAnswer, so a change to one needs the same change in the others.
 */
#include "model/ModelAnswer.h"

#include <cmath>
#include <cstring>

namespace {

void appendU32(std::string& out, std::uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
void appendArray(std::string& out, const std::vector<T>& values)
{
    // Copies the elements' memory as it lies, so they must be plain values without padding:
    // lengthOf counts exactly three floats for each point.
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::uint32_t u32At(std::string_view bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // Copied rather than read through a cast pointer, as the offset need not be aligned. The
    // caller makes sure that four bytes are there.
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string malformed(const char* what)
{
    return std::string("the reader's answer is malformed (") + what + ")";
}

// The whole length a header announces, or a fault. The counts are checked
// against the limits before anything is reserved for them.
std::optional<std::uint64_t> lengthOf(std::string_view header, std::string& fault)
{
    if (header.substr(0, AnswerMagic.size()) != AnswerMagic) {
        fault = malformed("it does not start as an answer");
        return std::nullopt;
    }
    const std::uint32_t kind = u32At(header, 8);
    const std::uint32_t first = u32At(header, 12);
    if (kind == static_cast<std::uint32_t>(AnswerKind::Refusal)) {
        if (first > MaxRefusalBytes) {
            fault = malformed("its message is too long");
            return std::nullopt;
        }
        return 16u + first;
    }
    if (kind != static_cast<std::uint32_t>(AnswerKind::Mesh)) {
        fault = malformed("an unknown kind of answer");
        return std::nullopt;
    }
    const std::uint32_t positions = first;
    const std::uint32_t triangles = u32At(header, 16);
    if (triangles > MaxModelTriangles) {
        fault = tooManyTrianglesText(triangles);
        return std::nullopt;
    }
    if (triangles == 0) {
        fault = NoTrianglesText;
        return std::nullopt;
    }
    // Zero positions cannot serve a triangle, and one triangle allows at most 3. With the triangle
    // limit above, this also bounds the positions.
    if (positions == 0 || positions > 3ull * triangles) {
        fault = malformed("the position count does not fit the triangle count");
        return std::nullopt;
    }
    // Positions and normals take 24 bytes per vertex, indices 12 per triangle: 3 positions and 1
    // triangle give 20 + 72 + 12 = 104 bytes.
    return AnswerHeaderSize + 2ull * 3 * sizeof(float) * positions + 3ull * sizeof(std::uint32_t) * triangles;
}

} // namespace

// Only the position count is written, so the mesh must hold exactly one normal per position.
std::string encodeMeshAnswer(const Mesh& mesh)
{
    std::string out(AnswerMagic);
    appendU32(out, static_cast<std::uint32_t>(AnswerKind::Mesh));
    appendU32(out, static_cast<std::uint32_t>(mesh.positions.size()));
    appendU32(out, static_cast<std::uint32_t>(mesh.triangleCount()));
    appendArray(out, mesh.positions);
    appendArray(out, mesh.normals);
    appendArray(out, mesh.triangles);
    return out;
}

std::string encodeRefusalAnswer(std::string_view text)
{
    // Cut before the count is written, so count and text agree and lengthOf accepts the size.
    text = text.substr(0, MaxRefusalBytes);
    std::string out(AnswerMagic);
    appendU32(out, static_cast<std::uint32_t>(AnswerKind::Refusal));
    appendU32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
    return out;
}

std::string tooManyTrianglesText(std::uint64_t count)
{
    return "it has " + std::to_string(count) + " triangles, more than " + std::to_string(MaxModelTriangles);
}

std::optional<std::uint64_t> answerLength(std::string_view received, std::string& fault)
{
    // An empty fault beside an empty result means "more bytes needed", so text from an earlier
    // call must not linger.
    fault.clear();
    // A refusal's header is shorter than a mesh's; the kind tells which.
    if (received.size() < 12)
        return std::nullopt;
    // A refusal with an empty text is 16 bytes in all; waiting for 20 would never end.
    const bool refusal = u32At(received, 8) == static_cast<std::uint32_t>(AnswerKind::Refusal);
    if (received.size() < (refusal ? 16u : AnswerHeaderSize))
        return std::nullopt;
    return lengthOf(received, fault);
}

CheckedAnswer checkAnswer(std::string_view answer)
{
    CheckedAnswer result;
    // An alias into the result, so each early return below carries the fault with it.
    std::string& fault = result.fault;
    const std::optional<std::uint64_t> length = answerLength(answer, fault);
    if (!length) {
        if (fault.empty())
            fault = malformed("it ends before its header does");
        return result;
    }
    if (answer.size() < *length) {
        fault = malformed("it ends early");
        return result;
    }
    if (answer.size() > *length) {
        fault = malformed("it goes on past its end");
        return result;
    }

    if (u32At(answer, 8) == static_cast<std::uint32_t>(AnswerKind::Refusal)) {
        std::string text(answer.substr(16));
        // Shown in a message box: no control characters from the reader.
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
        if (text.empty())
            text = "the reader gave no reason";
        result.refusal = std::move(text);
        return result;
    }

    // The length matched exactly, so these sizes are backed by bytes already received.
    const std::uint32_t positionCount = u32At(answer, 12);
    const std::uint32_t triangleCount = u32At(answer, 16);
    Mesh mesh;
    mesh.positions.resize(positionCount);
    mesh.normals.resize(positionCount);
    mesh.triangles.resize(3ull * triangleCount);
    std::size_t offset = AnswerHeaderSize;
    // Each call moves the offset on, so the order of the calls must be the encoder's.
    const auto take = [&](auto& values) {
        const std::size_t bytes = values.size() * sizeof(values[0]);
        std::memcpy(values.data(), answer.data() + offset, bytes);
        offset += bytes;
    };
    take(mesh.positions);
    take(mesh.normals);
    take(mesh.triangles);

    for (const Mesh::Point& p : mesh.positions) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            fault = NotFiniteText;
            return result;
        }
    }
    for (const Mesh::Point& n : mesh.normals) {
        // The squared length spares a root; its tolerance admits lengths from about 0.9995 to
        // 1.0005.
        const double length2 = double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2];
        // NaN fails this too.
        if (!(std::abs(length2 - 1.0) < 1e-3)) {
            fault = malformed("a normal is not of unit length");
            return result;
        }
    }
    for (const std::uint32_t index : mesh.triangles) {
        if (index >= positionCount) {
            fault = malformed("an index points past the positions");
            return result;
        }
    }
    // Set only after the last check, so a fault never comes with a mesh.
    result.mesh = std::move(mesh);
    return result;
}
