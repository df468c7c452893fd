/*
 * Writes every shared test material as three.js JSON and as three.js code into a temporary folder,
 * with one cases file that lists both paths and the values expected of them. A Node script then
 * reads the cases file and compares, and the test judges the script by its success and by the
 * totals in its output.
 */
#include "formats/MaterialExport.h"
#include "material/MaterialNumbers.h"
#include "tests/formats/FormatMaterials.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Packs three neighbouring colour bytes into one number, red highest: 255, 128, 0 gives 0xff8000.
// A value outside 0 to 255 would spill into the next channel.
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
    // Deletes its files when it goes out of scope, so it has to outlive the script's run.
    QTemporaryDir dir;
    QJsonArray cases;
    int index = 0;
    for (const auto& [name, m] : FormatMaterials::all()) {
        const QString json = dir.filePath(QStringLiteral("%1.json").arg(index));
        const QString code = dir.filePath(QStringLiteral("%1.js").arg(index));
        ++index;
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        CompiledMaterialCode::Write(json, materialThreeJsJson(m, uuid.toStdString()));
        CompiledMaterialCode::Write(code, materialThreeJsCode(m));
        const MaterialNumbers n = materialNumbers(m);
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
    // Each material is read twice, from JSON and from code, so 3 materials must report 6. The
    // count exposes skipped cases.
    EXPECT_NE(output.indexOf(QByteArray::number(2 * index) + " materials read, 0 differences"), -1)
        << output.toStdString();
}
