/*
 * Turns a Phong material into glTF JSON text or a binary GLB. Both kinds of file go through
 * gltfJson, which first passes the material through its slider numbers, then wraps
 * materialObject's text in a fixed scene that shows it on a sphere. The sphere's bytes are built
 * on first use and shared by later exports, so only the material and its name differ between
 * files. The conversion functions outside the anonymous namespace also serve the glTF reader,
 * which compares a file's material with what gltfMaterialJson gives; a change to the factors
 * therefore changes what reads back as unmodified.
 */
#include "formats/GltfExport.h"

#include "formats/MaterialExport.h"

#include "material/MaterialCode.h"
#include "material/SliderScale.h"
#include "mesh/Mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

namespace {

// A sphere fine enough to show a highlight, small enough to stay a few KiB:
// poles of their own, so no triangle is degenerate; no texture coordinates,
// as the material has no texture.
constexpr int SphereSegments = 24;
constexpr int SphereRings = 12;

// Vertex 0 is the top pole, then come 11 rings of 24 points and the bottom pole: 1 + 264 + 1 = 266
// vertices. Each segment gives 22 triangles, 528 in all, hence 1584 indices.
Mesh uvSphere()
{
    Mesh sphere;
    auto add = [&](double x, double y, double z) {
        const Mesh::Point p{float(x), float(y), float(z)};
        sphere.positions.push_back(p);
        sphere.normals.push_back(p); // radius 1: the point is its normal
    };
    add(0, 1, 0);
    // Rings 0 and 12 are left out: their radius is zero, so all 24 points would fall on a pole.
    for (int ring = 1; ring < SphereRings; ++ring) {
        const double theta = std::numbers::pi * ring / SphereRings;
        for (int segment = 0; segment < SphereSegments; ++segment) {
            const double phi = 2 * std::numbers::pi * segment / SphereSegments;
            add(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
        }
    }
    add(0, -1, 0);
    const auto bottom = std::uint32_t(sphere.positions.size() - 1);
    // Index of a ring's point, for rings 1 to 11; the 1 skips the top pole. The modulo closes the
    // ring: segment 24 is segment 0 again, so at(1, 24) is 1, not 25, which begins ring 2.
    auto at = [](int ring, int segment) {
        return std::uint32_t(1 + (ring - 1) * SphereSegments + segment % SphereSegments);
    };
    auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        sphere.triangles.insert(sphere.triangles.end(), {a, b, c});
    };
    // Counter-clockwise seen from outside: down the ring, then along it.
    for (int segment = 0; segment < SphereSegments; ++segment) {
        triangle(0, at(1, segment), at(1, segment + 1));
        for (int ring = 1; ring + 1 < SphereRings; ++ring) {
            // The two halves of one quad share the diagonal from (ring, segment) to (ring + 1,
            // segment + 1). Swapping two corners in either would turn that half inside out.
            triangle(at(ring, segment), at(ring + 1, segment), at(ring + 1, segment + 1));
            triangle(at(ring, segment), at(ring + 1, segment + 1), at(ring, segment + 1));
        }
        triangle(at(SphereRings - 1, segment), bottom, at(SphereRings - 1, segment + 1));
    }
    return sphere;
}

// Shortest decimal that reads back as exactly this float; JSON numbers need
// no suffix.
std::string number(float value)
{
    std::string text = floatLiteral(value);
    // Drops exactly one character, so this relies on floatLiteral ending in a one-character
    // suffix; without one, a digit would be lost.
    text.pop_back();
    return text;
}

template <std::size_t N>
std::string numberArray(const std::array<float, N>& values)
{
    std::string text = "[";
    for (std::size_t i = 0; i < N; ++i)
        text += (i ? ", " : "") + number(values[i]);
    return text + "]";
}

// Reads three of the four components: the sRGB curve applies to colour, while alpha is already
// linear and is copied as it is by gltfFactors.
std::array<float, 3> linearRgb(const float (&colour)[4])
{
    return {float(srgbToLinear(colour[0])), float(srgbToLinear(colour[1])), float(srgbToLinear(colour[2]))};
}

// Lowest byte first, as glTF and GLB demand, whatever the host's byte order: 0x46546C67 comes out
// as 67 6C 54 46.
void putU32(QByteArray& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

void putU16(QByteArray& bytes, std::uint16_t value)
{
    bytes.append(char(value & 0xFF));
    bytes.append(char(value >> 8));
}

// The sphere's binary buffer: positions, normals (both float VEC3), then
// unsigned short indices; every part a multiple of 4 bytes long.
struct SphereBuffer {
    QByteArray bytes;
    std::size_t vertexCount = 0;
    // Counts single indices, three to a triangle. Both counts are kept because the padded bytes
    // alone do not tell them.
    std::size_t indexCount = 0;
    Mesh::Point min{}, max{};
};

SphereBuffer sphereBuffer()
{
    const Mesh sphere = uvSphere();
    SphereBuffer buffer;
    buffer.vertexCount = sphere.positions.size();
    buffer.indexCount = sphere.triangles.size();
    // Starting from a real vertex keeps the bounds exact; starting from zeros would stretch them
    // for a mesh that lies off the origin. glTF requires these bounds on the POSITION accessor.
    buffer.min = buffer.max = sphere.positions.front();
    for (const Mesh::Point& p : sphere.positions)
        for (int i = 0; i < 3; ++i) {
            buffer.min[i] = std::min(buffer.min[i], p[i]);
            buffer.max[i] = std::max(buffer.max[i], p[i]);
        }
    for (const auto* points : {&sphere.positions, &sphere.normals})
        for (const Mesh::Point& p : *points)
            for (const float c : p)
                putU32(buffer.bytes, std::bit_cast<std::uint32_t>(c));
    // The narrowing holds while there are at most 65536 vertices; the highest index now is 265. A
    // much finer sphere would need wider indices and another component type in gltfJson.
    for (const std::uint32_t index : sphere.triangles)
        putU16(buffer.bytes, std::uint16_t(index));
    // Does nothing at the present 9552 bytes; it matters once the index count is odd. The GLB's
    // BIN chunk relies on it for its alignment.
    while (buffer.bytes.size() % 4)
        buffer.bytes.append('\0');
    return buffer;
}

// The one material, as the asset's "materials" array holds it.
std::string materialObject(const TMaterial& m, const std::string& materialName)
{
    const GltfFactors f = gltfFactors(m);
    std::string j = "    {\n";
    j += "      \"name\": " + jsonString(materialName) + ",\n";
    j += "      \"pbrMetallicRoughness\": {\n";
    j += "        \"baseColorFactor\": " + numberArray(f.baseColor) + ",\n";
    j += "        \"metallicFactor\": " + number(f.metallic) + ",\n";
    j += "        \"roughnessFactor\": " + number(f.roughness) + "\n";
    j += "      },\n";
    j += "      \"emissiveFactor\": " + numberArray(f.emissive) + ",\n";
    j += std::string("      \"alphaMode\": \"") + (f.blend ? "BLEND" : "OPAQUE") + "\",\n";
    j +=
        "      \"extensions\": {\"KHR_materials_specular\": {\"specularColorFactor\": " + numberArray(f.specularColor) +
        "}},\n";
    // What glTF has no place for, and the sliders themselves, for this
    // program to read back; other programs carry extras along untouched.
    j += "      \"extras\": {\n";
    // The reader looks for this key and takes it only as a string, so the slider numbers travel as
    // one escaped text, not as a JSON array.
    j += "        \"material\": " + jsonString(materialNumbersText(materialNumbers(m))) + ",\n";
    j += "        \"ambient\": " + numberArray(std::to_array(m.Ambient)) + ",\n";
    j += "        \"specularAlpha\": " + number(m.Specular[3]) + ",\n";
    j += "        \"emissionAlpha\": " + number(m.Emission[3]) + "\n";
    j += "      }\n";
    j += "    }\n";
    return j;
}

// The asset's JSON; BufferUri is the data URI of a .gltf, empty in a .glb.
std::string gltfJson(const TMaterial& view, std::string_view name, const SphereBuffer& buffer,
                     const std::string& bufferUri)
{
    // The material of the sliders' numbers, which the view's material is
    // but for materials no slider gives: so the factors are always the ones
    // the reader recomputes from the numbers in the extras.
    const TMaterial m = materialOfNumbers(materialNumbers(view));
    const std::string materialName = name.empty() ? std::string("Material") : std::string(name);
    // Three 4-byte floats per vertex. These sizes must mirror the order in which sphereBuffer
    // appends: positions at 0, normals at 3192, indices at 6384 for 3168 bytes.
    const std::size_t vertexBytes = buffer.vertexCount * 12;
    const std::size_t indexBytes = buffer.indexCount * 2;
    std::string j = "{\n";
    j += "  \"asset\": {\"version\": \"2.0\", \"generator\": \"material-settings\"},\n";
    // materialObject writes this extension for every material, and glTF wants each extension in
    // use declared here.
    j += "  \"extensionsUsed\": [\"KHR_materials_specular\"],\n";
    j += "  \"scene\": 0,\n";
    j += "  \"scenes\": [{\"nodes\": [0]}],\n";
    j += "  \"nodes\": [{\"name\": \"Sphere\", \"mesh\": 0}],\n";
    j += "  \"meshes\": [{\"name\": \"Sphere\", \"primitives\": [{\"attributes\": {\"POSITION\": 0, \"NORMAL\": 1}, "
         "\"indices\": 2, \"material\": 0}]}],\n";
    j += "  \"materials\": [\n" + materialObject(m, materialName) + "  ],\n";
    j += "  \"accessors\": [\n";
    j += "    {\"bufferView\": 0, \"componentType\": 5126, \"count\": " + std::to_string(buffer.vertexCount) +
         ", \"type\": \"VEC3\", \"min\": " + numberArray(buffer.min) + ", \"max\": " + numberArray(buffer.max) + "},\n";
    j += "    {\"bufferView\": 1, \"componentType\": 5126, \"count\": " + std::to_string(buffer.vertexCount) +
         ", \"type\": \"VEC3\"},\n";
    j += "    {\"bufferView\": 2, \"componentType\": 5123, \"count\": " + std::to_string(buffer.indexCount) +
         ", \"type\": \"SCALAR\"}\n";
    j += "  ],\n";
    j += "  \"bufferViews\": [\n";
    j += "    {\"buffer\": 0, \"byteOffset\": 0, \"byteLength\": " + std::to_string(vertexBytes) +
         ", \"target\": 34962},\n";
    j += "    {\"buffer\": 0, \"byteOffset\": " + std::to_string(vertexBytes) +
         ", \"byteLength\": " + std::to_string(vertexBytes) + ", \"target\": 34962},\n";
    j += "    {\"buffer\": 0, \"byteOffset\": " + std::to_string(2 * vertexBytes) +
         ", \"byteLength\": " + std::to_string(indexBytes) + ", \"target\": 34963}\n";
    j += "  ],\n";
    // The whole buffer with any padding, whereas the index view above counts real indices only.
    j += "  \"buffers\": [{\"byteLength\": " + std::to_string(buffer.bytes.size());
    if (!bufferUri.empty())
        j += ", \"uri\": \"" + bufferUri + "\""; // base64: nothing to escape
    j += "}]\n";
    j += "}\n";
    return j;
}

// The same for every material: made once.
const SphereBuffer& sphere()
{
    // Built on the first call and kept until the program ends, so the reference may be held.
    static const SphereBuffer buffer = sphereBuffer();
    return buffer;
}

} // namespace

double srgbToLinear(double value)
{
    // The straight piece near black also takes any negative input, which pow would turn into NaN.
    // Display 0.5 becomes about 0.214.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double linearToSrgb(double value)
{
    // Nothing is clamped: a linear value above 1, as a strong emission in a file may give, stays
    // above 1.
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

double roughnessFromShininess(double shininess)
{
    // Shininess 0 gives roughness 1, 6 gives 0.5 and 128 about 0.124. The shininess must be above
    // -2.
    return std::sqrt(2 / (shininess + 2));
}

double shininessFromRoughness(double roughness)
{
    // Squaring would hide a negative sign, so -0.5 would pass for 0.5 and give 6. A roughness
    // above 1 gives a negative shininess.
    if (roughness <= 0)
        return HUGE_VAL;
    return 2 / (roughness * roughness) - 2;
}

GltfFactors gltfFactors(const TMaterial& m)
{
    GltfFactors f;
    const std::array<float, 3> diffuse = linearRgb(m.Diffuse);
    f.baseColor = {diffuse[0], diffuse[1], diffuse[2], m.Diffuse[3]};
    // The reader takes the base colour's alpha over only for BLEND or MASK, so a translucent
    // material marked OPAQUE would lose it there.
    f.blend = m.Diffuse[3] < 1.0f;
    f.metallic = 0;
    f.roughness = float(roughnessFromShininess(m.Shininess));
    f.specularColor = linearRgb(m.Specular);
    f.emissive = linearRgb(m.Emission);
    return f;
}

TMaterial materialOfNumbers(const MaterialNumbers& numbers)
{
    TMaterial m;
    float* const colours[4] = {m.Ambient, m.Diffuse, m.Specular, m.Emission};
    // Four numbers per colour in the order of the array above: i = 6 is colours[1][2], the diffuse
    // blue. Stored numbers run against the slider's position, so ColourMax stands for position 0.
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = SliderScale::componentFromPosition(SliderScale::ColourMax - numbers.colours[i]);
    m.Shininess = numbers.shininess;
    return m;
}

std::string gltfMaterialJson(const TMaterial& view, std::string_view name)
{
    // The same passage through the slider numbers and the same default name as in gltfJson, so
    // this text equals the object inside a whole file.
    return materialObject(materialOfNumbers(materialNumbers(view)),
                          name.empty() ? std::string("Material") : std::string(name));
}

std::string materialGltf(const TMaterial& m, std::string_view name)
{
    // Encoded once, since the sphere does not depend on the material.
    static const std::string uri = "data:application/octet-stream;base64," + sphere().bytes.toBase64().toStdString();
    return gltfJson(m, name, sphere(), uri);
}

QByteArray materialGlb(const TMaterial& m, std::string_view name)
{
    const SphereBuffer& buffer = sphere();
    // The empty URI leaves "uri" out, which in a GLB makes the first buffer mean the BIN chunk.
    QByteArray json = QByteArray::fromStdString(gltfJson(m, name, buffer, {}));
    // Must come before the lengths are written, as both count the padding: 2001 bytes of JSON
    // become 2004.
    while (json.size() % 4) // the JSON chunk is padded with spaces
        json.append(' ');
    QByteArray glb;
    putU32(glb, 0x46546C67); // "glTF"
    putU32(glb, 2);
    // The whole file: a 12-byte header, then two chunks with 8 bytes of length and type each. With
    // 2004 bytes of JSON and 9552 of sphere that is 11584; the reader refuses a file shorter than
    // this number.
    putU32(glb, std::uint32_t(12 + 8 + json.size() + 8 + buffer.bytes.size()));
    putU32(glb, std::uint32_t(json.size()));
    putU32(glb, 0x4E4F534A); // "JSON"
    glb += json;
    putU32(glb, std::uint32_t(buffer.bytes.size()));
    putU32(glb, 0x004E4942); // "BIN"
    glb += buffer.bytes;
    return glb;
}
