/*
 * Checks the glTF export at three depths. The conversion functions are first tested alone, at the
 * ends of their ranges. One material is then written as .gltf and as GLB and taken apart by hand:
 * JSON, extras, sphere geometry and chunk layout. Last, Assimp reads both forms of each test
 * material and must find the factors that gltfFactors gives. Floats are mostly compared through
 * bits, so a digit lost in the JSON text fails the test.
 */
#include "formats/GltfExport.h"
#include "tests/formats/FormatMaterials.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cmath>
#include <cstring>

using FormatMaterials::bits;

namespace {

// The copy goes through memcpy because the offset need not be aligned for a 32-bit read. It takes
// the bytes in the machine's own order, which matches GLB's little-endian fields only on a
// little-endian machine. The caller must see to it that four bytes follow the offset.
std::uint32_t u32(const QByteArray& bytes, qsizetype at)
{
    std::uint32_t v;
    std::memcpy(&v, bytes.constData() + at, 4);
    return v;
}

// The JSON text starts at byte 20, after the 12-byte file header and the chunk's own 8-byte
// header, and its length stands at byte 12. Text that does not parse gives an empty object, so the
// caller's expectations fail.
QJsonObject glbJson(const QByteArray& glb)
{
    return QJsonDocument::fromJson(glb.mid(20, qsizetype(u32(glb, 12)))).object();
}

// JSON numbers arrive as doubles; narrowing them to float makes them comparable bit for bit with
// the factors, which are floats.
float at(const QJsonObject& o, const char* key, int i)
{
    return float(o[key].toArray()[i].toDouble());
}

} // namespace

// The conversion's rules at their ends, and the sRGB functions each other's
// inverse at every slider step.
TEST(GltfExport, ConversionRules)
{
    EXPECT_EQ(roughnessFromShininess(0), 1.0);
    // The rule is sqrt(2 / (shininess + 2)): 0 gives exactly 1, and 128 gives about 0.124.
    EXPECT_DOUBLE_EQ(roughnessFromShininess(128), std::sqrt(2.0 / 130));
    EXPECT_DOUBLE_EQ(shininessFromRoughness(roughnessFromShininess(27.9)), 27.9);
    // The inverse, 2 / roughness² - 2, has no finite value at 0; whoever turns it into a shininess
    // has to clamp it.
    EXPECT_TRUE(std::isinf(shininessFromRoughness(0)));
    // One value for each branch of the sRGB curve: 0.5 lies on the power part, 0.04 on the
    // straight part near black.
    EXPECT_DOUBLE_EQ(srgbToLinear(0.5), std::pow(0.5 + 0.055, 2.4) / std::pow(1.055, 2.4));
    EXPECT_DOUBLE_EQ(srgbToLinear(0.04), 0.04 / 12.92);
    for (int k = 0; k <= 255; ++k)
        EXPECT_NEAR(linearToSrgb(srgbToLinear(k / 255.0)), k / 255.0, 1e-12) << k;

    TMaterial m; // OpenGL's: diffuse 0.8, specular 0, shininess 0
    // Alpha is not a colour: it must reach baseColor[3] without the sRGB conversion, and a value
    // below 1 turns blending on.
    m.Diffuse[3] = 0.5f;
    const GltfFactors f = gltfFactors(m);
    EXPECT_EQ(f.baseColor[0], float(srgbToLinear(0.8f)));
    EXPECT_EQ(f.baseColor[3], 0.5f);
    EXPECT_TRUE(f.blend);
    EXPECT_EQ(f.roughness, 1.0f);
    EXPECT_EQ(f.metallic, 0.0f);
}

// What the file holds: one material named after its name or "Material", the
// factors as written, extensionsUsed exactly what is used, a sphere whose
// triangles all face outward with unit normals; the GLB's chunks laid out as
// glTF says.
TEST(GltfExport, AssetLayout)
{
    // The sixteen colour numbers are four groups of four, each ending in its alpha. Index 7, the
    // diffuse alpha, is left alone because baseColorFactor carries it; the other three can only
    // travel in the extras checked below.
    MaterialNumbers numbers = materialNumbers(FormatMaterials::presets()[5].material);
    numbers.colours[3] = 10; // alphas glTF has no place for
    numbers.colours[11] = 20;
    numbers.colours[15] = 30;
    const TMaterial m = FormatMaterials::fromNumbers(numbers);
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(materialGltf(m, ""))).object();
    EXPECT_EQ(root["asset"].toObject()["version"].toString(), "2.0");
    EXPECT_EQ(root["asset"].toObject()["generator"].toString(), "material-settings");
    EXPECT_EQ(root["extensionsUsed"].toArray(), QJsonArray({"KHR_materials_specular"}));
    const QJsonObject material = root["materials"].toArray()[0].toObject();
    EXPECT_EQ(root["materials"].toArray().size(), 1);
    EXPECT_EQ(material["name"].toString(), "Material");
    const GltfFactors f = gltfFactors(m);
    const QJsonObject pbr = material["pbrMetallicRoughness"].toObject();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bits(at(pbr, "baseColorFactor", i)), bits(f.baseColor[i]));
    EXPECT_EQ(float(pbr["roughnessFactor"].toDouble()), f.roughness);
    const QJsonObject specular = material["extensions"].toObject()["KHR_materials_specular"].toObject();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(at(specular, "specularColorFactor", i)), bits(f.specularColor[i]));
        EXPECT_EQ(bits(at(material, "emissiveFactor", i)), bits(f.emissive[i]));
    }
    const QJsonObject extras = material["extras"].toObject();
    EXPECT_EQ(extras["material"].toString().toStdString(), materialNumbersText(materialNumbers(m)));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bits(at(extras, "ambient", i)), bits(m.Ambient[i]));
    EXPECT_EQ(bits(float(extras["specularAlpha"].toDouble())), bits(m.Specular[3]));
    EXPECT_EQ(bits(float(extras["emissionAlpha"].toDouble())), bits(m.Emission[3]));
    EXPECT_FALSE(root.contains("extensionsRequired")); // a viewer without the extension still shows it

    const QByteArray uri = root["buffers"].toArray()[0].toObject()["uri"].toString().toLatin1();
    ASSERT_TRUE(uri.startsWith("data:application/octet-stream;base64,"));
    const QByteArray buffer = QByteArray::fromBase64(uri.mid(uri.indexOf(',') + 1));
    EXPECT_EQ(buffer.size(), root["buffers"].toArray()[0].toObject()["byteLength"].toInt());
    const QJsonArray accessors = root["accessors"].toArray();
    const int vertices = accessors[0].toObject()["count"].toInt();
    const int indices = accessors[2].toObject()["count"].toInt();
    // Everything read from the buffer below relies on this size: 12 bytes of position and 12 of
    // normal per vertex, then 2 bytes per index. With 100 vertices and 300 indices that is 2400 +
    // 600 = 3000 bytes.
    ASSERT_EQ(buffer.size(), vertices * 24 + indices * 2);
    // Reads the i-th float triple of a block: offset 0 for the positions, vertices * 12 for the
    // normals, which follow as a block of their own.
    auto point = [&](int offset, int i) {
        float p[3];
        std::memcpy(p, buffer.constData() + offset + 12 * i, 12);
        return std::array<double, 3>{p[0], p[1], p[2]};
    };
    for (int i = 0; i < vertices; ++i) {
        const auto n = point(vertices * 12, i);
        EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6);
    }
    for (int t = 0; t < indices / 3; ++t) {
        std::array<std::array<double, 3>, 3> p;
        for (int k = 0; k < 3; ++k) {
            std::uint16_t index;
            std::memcpy(&index, buffer.constData() + vertices * 24 + 2 * (3 * t + k), 2);
            // Must stop the test, since the index is used to read a position right after.
            ASSERT_LT(index, vertices);
            p[k] = point(0, index);
        }
        const std::array<double, 3> u{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const std::array<double, 3> v{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // The cross product of two edges, dotted with the sum of the corners. On a sphere around
        // the origin that sum points outward, so counter-clockwise corners give a positive value.
        // Corners (1,0,0), (0,1,0), (0,0,1) give the normal (1,1,1) and 3; swapping two of them
        // gives -3, and a triangle without area gives 0.
        const double outward = n[0] * (p[0][0] + p[1][0] + p[2][0]) + n[1] * (p[0][1] + p[1][1] + p[2][1]) +
                               n[2] * (p[0][2] + p[1][2] + p[2][2]);
        EXPECT_GT(outward, 0) << "triangle " << t << " faces inward or is degenerate";
    }

    const QByteArray glb = materialGlb(m, "Emerald");
    EXPECT_EQ(glb.left(4), "glTF");
    EXPECT_EQ(u32(glb, 4), 2u);
    EXPECT_EQ(u32(glb, 8), std::uint32_t(glb.size()));
    EXPECT_EQ(u32(glb, 12) % 4, 0u);
    EXPECT_EQ(u32(glb, 16), 0x4E4F534Au);
    const qsizetype bin = 20 + qsizetype(u32(glb, 12));
    EXPECT_EQ(u32(glb, bin + 4), 0x004E4942u);
    // Compared up to the end of the file, so the BIN chunk must hold the same bytes as the data
    // URI, with no padding after them.
    EXPECT_EQ(glb.mid(bin + 8), buffer);
    const QJsonObject binary = glbJson(glb);
    EXPECT_FALSE(binary["buffers"].toArray()[0].toObject().contains("uri"));
    EXPECT_EQ(binary["materials"].toArray()[0].toObject()["name"].toString(), "Emerald");
}

// The Open Asset Import Library reads both files to the sphere with the
// material's factors, bit for bit.
TEST(GltfExport, AssimpReadsTheFactors)
{
    for (const auto& [name, m] : FormatMaterials::all()) {
        SCOPED_TRACE(name);
        // The expected factors come from the material rebuilt from its numbers, so floats lying
        // between two number steps are compared as the numbers give them.
        const GltfFactors f = gltfFactors(materialOfNumbers(materialNumbers(m)));
        const std::string gltf = materialGltf(m, name);
        const QByteArray glb = materialGlb(m, name);
        for (const auto& [bytes, hint] : {std::pair{QByteArray::fromStdString(gltf), "gltf"}, std::pair{glb, "glb"}}) {
            SCOPED_TRACE(hint);
            Assimp::Importer importer;
            // The hint names the format, as there is no file name to tell it from. Flags of 0 ask
            // for no post-processing. The importer owns the scene, so it has to outlive the checks
            // below.
            const aiScene* scene = importer.ReadFileFromMemory(bytes.constData(), std::size_t(bytes.size()), 0, hint);
            ASSERT_TRUE(scene) << importer.GetErrorString();
            ASSERT_EQ(scene->mNumMeshes, 1u);
            EXPECT_GT(scene->mMeshes[0]->mNumFaces, 100u);
            EXPECT_TRUE(scene->mMeshes[0]->HasNormals());
            const aiMaterial* material = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
            aiString found;
            aiColor4D base;
            aiColor3D emissive;
            float metallic = -1, roughness = -1;
            ASSERT_EQ(material->Get(AI_MATKEY_NAME, found), AI_SUCCESS);
            ASSERT_EQ(material->Get(AI_MATKEY_BASE_COLOR, base), AI_SUCCESS);
            ASSERT_EQ(material->Get(AI_MATKEY_COLOR_EMISSIVE, emissive), AI_SUCCESS);
            ASSERT_EQ(material->Get(AI_MATKEY_METALLIC_FACTOR, metallic), AI_SUCCESS);
            ASSERT_EQ(material->Get(AI_MATKEY_ROUGHNESS_FACTOR, roughness), AI_SUCCESS);
            EXPECT_EQ(std::string(found.C_Str()), name);
            EXPECT_EQ(bits(base.r), bits(f.baseColor[0]));
            EXPECT_EQ(bits(base.g), bits(f.baseColor[1]));
            EXPECT_EQ(bits(base.b), bits(f.baseColor[2]));
            EXPECT_EQ(bits(base.a), bits(f.baseColor[3]));
            EXPECT_EQ(bits(emissive.r), bits(f.emissive[0]));
            EXPECT_EQ(bits(emissive.b), bits(f.emissive[2]));
            EXPECT_EQ(metallic, 0.0f);
            EXPECT_EQ(bits(roughness), bits(f.roughness));
        }
    }
}
