/*
 * Exports materials as glTF, in text and binary form, and has a Node script read the files back
 * and compare them with the factors expected. Each file goes into a temporary directory and gets
 * an entry in a JSON list, whose path is handed to the script. For Brass the entries also ask the
 * script to write two new files, which importMaterials then reads for a comparison with the
 * original slider numbers. The order matters: files and list first, then the script, then the
 * import of what it wrote.
 */
#include "formats/GltfExport.h"
#include "formats/MaterialImport.h"
#include "tests/formats/FormatMaterials.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The materials the readers get: every preset and the odd ones, and black,
// white, emission only, shininess 0 and 128.
std::vector<FormatMaterials::Named> materials()
{
    std::vector<FormatMaterials::Named> all = FormatMaterials::all();
    // The sixteen numbers are four RGBA groups: every fourth is an alpha, 12 to 14 are the
    // emission's colour and the rest take the one colour. So "emission only" becomes 0 0 0 255
    // three times, then 200 200 200 255.
    auto add = [&](const char* name, int colour, int alpha, int shininess, int emission) {
        MaterialNumbers n;
        for (int i = 0; i < 16; ++i)
            n.colours[i] = i % 4 == 3 ? alpha : i >= 12 ? emission : colour;
        n.shininess = shininess;
        all.push_back({name, FormatMaterials::fromNumbers(n)});
    };
    add("black", 0, 255, 0, 0);
    add("white", 255, 255, 128, 255);
    add("emission only", 0, 255, 0, 200);
    add("translucent white, shininess 128", 255, 1, 128, 0);
    return all;
}

QJsonArray floats(const float* values, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(double(values[i]));
    return array;
}

QByteArray readAll(const QString& path)
{
    // A file that cannot be opened gives an empty array, the same as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Khronos' glTF-Validator finds no error and no warning in any export, and
// three.js's GLTFLoader reads each to a MeshPhysicalMaterial with exactly the
// factors written (pinned in tests/formats/js). A file three.js's
// GLTFExporter writes again loads with the same sliders when nothing was
// changed, and with the change and a note when its colour was.
TEST(GltfReaders, ValidatorAndThreeJsReadEveryExport)
{
    QTemporaryDir dir;
    QJsonArray cases;
    int index = 0;
    const std::vector<FormatMaterials::Named> all = materials();
    for (const auto& [name, m] : all) {
        // The expected factors come from the material rebuilt from its slider numbers, while the
        // files are written from m itself, so both ways must lead to the same factors.
        const GltfFactors f = gltfFactors(materialOfNumbers(materialNumbers(m)));
        for (const bool binary : {false, true}) {
            const QString file = dir.filePath(QStringLiteral("%1.%2").arg(index).arg(binary ? "glb" : "gltf"));
            if (binary)
                CompiledMaterialCode::Write(file, materialGlb(m, name).toStdString());
            else
                CompiledMaterialCode::Write(file, materialGltf(m, name));
            QJsonObject c{
                {"name", QString::fromStdString(name) + (binary ? " (glb)" : " (gltf)")},
                {"file", file},
                {"materialName", QString::fromStdString(name)},
                {"numbers", QString::fromStdString(materialNumbersText(materialNumbers(m)))},
                {"baseColor", floats(f.baseColor.data(), 4)},
                {"metallic", double(f.metallic)},
                {"roughness", double(f.roughness)},
                {"specularColor", floats(f.specularColor.data(), 3)},
                {"emissive", floats(f.emissive.data(), 3)},
                {"blend", f.blend},
            };
            if (name == "Brass" && !binary) { // written again by three.js
                c["edit"] = QJsonObject{{"color", QJsonValue::Null}, {"out", dir.filePath("unchanged.gltf")}};
                // The copy gets its own colour and output path, so Brass's text form is listed
                // twice, once with a null colour and once with the new one.
                QJsonObject changed = c;
                changed["edit"] =
                    QJsonObject{{"color", QJsonArray{0.5, 0.25, 0.125}}, {"out", dir.filePath("red.gltf")}};
                cases.append(changed);
            }
            cases.append(c);
        }
        ++index;
    }
    const QString casesFile = dir.filePath(QStringLiteral("cases.json"));
    CompiledMaterialCode::Write(casesFile, QJsonDocument(cases).toJson().toStdString());
    QByteArray output;
    EXPECT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_NODE), {QStringLiteral(MS_READ_GLTF), casesFile}, &output))
        << output.toStdString();
    // The script must count two reads for each case. With N materials, one of them Brass, the list
    // has 2N + 1 cases and the count is 4N + 2.
    EXPECT_NE(output.indexOf(QByteArray::number(2 * cases.size()) + " reads passed, 0 differences"), -1)
        << output.toStdString();

    const auto named = std::find_if(all.begin(), all.end(), [](const auto& n) { return n.name == "Brass"; });
    ASSERT_NE(named, all.end());
    const MaterialNumbers brass = materialNumbers(named->material);
    const std::vector<ImportedMaterial> unchanged =
        importMaterials(readAll(dir.filePath("unchanged.gltf")), QStringLiteral("unchanged"));
    ASSERT_EQ(unchanged.size(), 1u);
    EXPECT_EQ(materialNumbersText(unchanged[0].numbers), materialNumbersText(brass));
    EXPECT_TRUE(unchanged[0].notes.isEmpty()) << unchanged[0].notes.join("\n").toStdString();

    const std::vector<ImportedMaterial> red = importMaterials(readAll(dir.filePath("red.gltf")), QStringLiteral("red"));
    ASSERT_EQ(red.size(), 1u);
    // The new colour, linear 0.5 0.25 0.125, on the sliders: sRGB 188 137 99.
    MaterialNumbers want = brass;
    // Numbers 0 to 2 are the ambient and 4 to 6 the diffuse. Both take the new colour; their
    // alphas at 3 and 7 and the other groups stay Brass's.
    for (int i = 0; i < 3; ++i)
        want.colours[i] = want.colours[4 + i] = std::array{188, 137, 99}[i];
    EXPECT_EQ(materialNumbersText(red[0].numbers), materialNumbersText(want));
    ASSERT_EQ(red[0].notes.size(), 1);
    EXPECT_TRUE(red[0].notes[0].startsWith(
        "The exact numbers stored in the file (the extras of \"Brass\") were not used for the ambient and diffuse:"))
        << red[0].notes[0].toStdString();
}
