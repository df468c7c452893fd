/*
 * Checks the three.js exports against three.js itself, run through Node. Each test writes its
 * inputs and a JSON list of cases into a temporary folder, then runs a script on that list. The
 * first test passes the expected values along and looks for the script's summary of no
 * differences. The other two go the opposite way: savedByThree has three.js save its materials,
 * and importMaterials reads those files back for comparison as slider numbers.
 */
#include "formats/MaterialExport.h"
#include "formats/MaterialImport.h"
#include "material/MaterialNumbers.h"
#include "tests/formats/FormatMaterials.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Packs three neighbouring colour bytes into one number, red highest: 255, 0, 0 gives 0xff0000.
// The colours lie in fours, so first is 4 for the diffuse, 8 for the specular and 12 for the
// emission; the alpha at first + 3 is left out.
unsigned rgb(const MaterialNumbers& n, int first)
{
    return unsigned(n.colours[first] << 16 | n.colours[first + 1] << 8 | n.colours[first + 2]);
}

} // namespace

// The real three.js (pinned in tests/formats/js) reads the JSON file and runs
// the copied code; both give the sliders' colour bytes, the shininess and
// exactly the diffuse alpha's float.
TEST(ThreeJsExport, MaterialLoaderAndCopiedCodeGiveTheMaterial)
{
    // The folder is deleted with this object, so it has to outlive the script's run.
    QTemporaryDir dir;
    QJsonArray cases;
    int index = 0;
    for (const auto& [name, m] : FormatMaterials::all()) {
        const QString json = dir.filePath(QStringLiteral("%1.json").arg(index));
        const QString code = dir.filePath(QStringLiteral("%1.js").arg(index));
        // Moves on only after both file names are made, so the pair shares a number and index ends
        // as the count of materials.
        ++index;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        CompiledMaterialCode::Write(json, materialThreeJsJson(m, uuid.toStdString()));
        CompiledMaterialCode::Write(code, materialThreeJsCode(m));
        const MaterialNumbers n = materialNumbers(m);
        // JSON numbers are doubles, which hold a 24-bit colour exactly. Passing the alpha as its
        // bits lets it be compared without any rounding in decimal text.
        cases.append(QJsonObject{
            {"name", QString::fromStdString(name)},
            {"json", json},
            {"code", code},
            {"uuid", uuid},
            {"color", double(rgb(n, 4))},
            {"specular", double(rgb(n, 8))},
            {"emissive", double(rgb(n, 12))},
            {"shininess", n.shininess},
            {"opacityBits", double(FormatMaterials::bits(m.Diffuse[3]))},
            {"transparent", m.Diffuse[3] < 1.0f},
        });
    }
    const QString casesFile = dir.filePath(QStringLiteral("cases.json"));
    CompiledMaterialCode::Write(casesFile, QJsonDocument(cases).toJson().toStdString());
    QByteArray output;
    EXPECT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_NODE), {QStringLiteral(MS_READ_THREE), casesFile}, &output))
        << output.toStdString();
    // Each material counts twice, once from its JSON and once from its code: 3 materials would
    // need "6 materials read".
    EXPECT_NE(output.indexOf(QByteArray::number(2 * index) + " materials read, 0 differences"), -1)
        << output.toStdString();
}

namespace {

// Runs three-tojson.mjs on the cases; the files it wrote, read by our reader.
std::vector<std::vector<ImportedMaterial>> savedByThree(QTemporaryDir& dir, QJsonArray cases)
{
    std::vector<QString> outputs;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        // toObject() gives a copy, so the output path reaches the script only once the object is
        // stored back in the array.
        QJsonObject c = cases[i].toObject();
        outputs.push_back(dir.filePath(QStringLiteral("saved-%1.json").arg(i)));
        c["output"] = outputs.back();
        cases[i] = c;
    }
    const QString casesFile = dir.filePath(QStringLiteral("tojson.json"));
    CompiledMaterialCode::Write(casesFile, QJsonDocument(cases).toJson().toStdString());
    QByteArray output;
    EXPECT_TRUE(
        CompiledMaterialCode::Run(QStringLiteral(MS_NODE), {QStringLiteral(MS_THREE_TOJSON), casesFile}, &output))
        << output.toStdString();
    // One entry per case, in the order of the cases, so callers can match results by index.
    // Failures here are EXPECTs because an ASSERT cannot return from a function with a result.
    std::vector<std::vector<ImportedMaterial>> read;
    for (const QString& path : outputs) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        read.push_back(importMaterials(file.readAll(), QStringLiteral("saved")));
    }
    return read;
}

} // namespace

// Our JSON edited in three.js (made red, shininess 100) and saved with its own
// toJSON(): the edit loads, and the stored numbers still give what three.js
// cannot hold (the specular's alpha) where the edit left the values alone.
TEST(ThreeJsExport, AnExportEditedAndSavedByThreeJsLoadsItsEdit)
{
    QTemporaryDir dir;
    const std::vector<FormatMaterials::Named> presets = FormatMaterials::presets();
    TMaterial brass = presets.at(1).material;
    // An alpha other than the presets' 255 shows that it came from the stored numbers and not from
    // a default.
    brass.Specular[3] = 100 / 255.0f;
    const QString json = dir.filePath(QStringLiteral("brass.json"));
    CompiledMaterialCode::Write(json, materialThreeJsJson(brass, "6a1f0c3e-0d7b-4a51-9b2e-3c8d1e5f7a90"));
    const auto read = savedByThree(dir, {QJsonObject{{"json", json}, {"color", 0xff0000}, {"shininess", 100}}});
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].size(), 1u);
    MaterialNumbers want = materialNumbers(brass);
    // Covers ambient and diffuse, as the ambient follows the edited colour. Red (0 and 4) becomes
    // 255, green and blue 0, and the alphas (3 and 7) stay.
    for (int c = 0; c < 8; ++c)
        want.colours[c] = c % 4 == 0 ? 255 : c % 4 == 3 ? want.colours[c] : 0;
    want.shininess = 100;
    EXPECT_EQ(materialNumbersText(read[0][0].numbers), materialNumbersText(want));
    ASSERT_EQ(read[0][0].notes.size(), 1);
    EXPECT_TRUE(read[0][0].notes[0].contains(QLatin1String("not used for the ambient, diffuse and shininess")))
        << read[0][0].notes[0].toStdString();
}

// three.js code loads as the material its constructor makes: as that
// material's own toJSON() loads.
TEST(ThreeJsExport, CodeLoadsAsItsOwnToJson)
{
    const char* const codes[] = {
        "new THREE.MeshPhongMaterial({ color: 0x44aa88 })",
        "new THREE.MeshPhongMaterial()",
        "new MeshLambertMaterial({ color: 0x2194ce, emissive: 0x110000 })",
        "new THREE.MeshBasicMaterial({ color: 0x88ccff })",
        "new THREE.MeshBasicMaterial({ opacity: 0.5, transparent: true })",
        "new THREE.MeshPhongMaterial({ specular: 0x222222, transparent: true })",
    };
    QTemporaryDir dir;
    QJsonArray cases;
    for (const char* code : codes)
        cases.append(QJsonObject{{"code", QString::fromLatin1(code)}});
    const auto read = savedByThree(dir, cases);
    // Must hold before the loop, which uses one index for both codes and read.
    ASSERT_EQ(read.size(), std::size(codes));
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(codes[i]);
        ASSERT_EQ(read[i].size(), 1u);
        EXPECT_EQ(materialNumbersText(importMaterials(codes[i], QStringLiteral("code")).at(0).numbers),
                  materialNumbersText(read[i][0].numbers));
    }
}
