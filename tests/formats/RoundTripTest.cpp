#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "formats/GltfExport.h"
#include "formats/MaterialExport.h"
#include "formats/MaterialImport.h"
#include "material/MaterialCode.h"
#include "tests/formats/FormatMaterials.h"

using FormatMaterials::Named;

namespace {

struct Writer {
    const char* name;
    std::function<std::string(const TMaterial&)> write;
};

const std::vector<Writer>& writers()
{
    static const std::vector<Writer> all = {
        {"OpenGL code", [](const TMaterial& m) { return materialCode(m); }},
        {"GLSL constants", [](const TMaterial& m) { return materialGlslConstants(m); }},
        {"Wavefront MTL", [](const TMaterial& m) { return materialMtl(m, "material"); }},
        {"three.js code", [](const TMaterial& m) { return materialThreeJsCode(m); }},
        {"three.js JSON",
         [](const TMaterial& m) { return materialThreeJsJson(m, "0b6e2bd2-5c8c-4d4a-9f1e-2f0d3c4b5a69"); }},
        {"C header", [](const TMaterial& m) { return materialCHeader(m); }},
        {"glTF", [](const TMaterial& m) { return materialGltf(m, "Material"); }},
        {"glTF binary", [](const TMaterial& m) { return materialGlb(m, "Material").toStdString(); }},
    };
    return all;
}

MaterialNumbers readBack(const std::string& text)
{
    const std::vector<ImportedMaterial> read =
        importMaterials(QByteArray::fromStdString(text), QStringLiteral("round trip"));
    EXPECT_EQ(read.size(), 1u);
    EXPECT_TRUE(read.empty() || read.front().clamped.empty());
    // An export as written agrees with the numbers stored in it: nothing to say.
    EXPECT_TRUE(read.empty() || read.front().notes.empty()) << read.front().notes.join(' ').toStdString();
    return read.empty() ? MaterialNumbers{} : read.front().numbers;
}

// The text without its first line: what another program reads, the numbers
// of the data alone.
std::string withoutFirstLine(const std::string& text)
{
    return text.substr(text.find('\n') + 1);
}

} // namespace

// Every format pasted back gives the same sliders, for every preset and for
// materials off the usual values (alphas below 255 that most formats have no
// statement for travel in the first line).
TEST(RoundTrip, EveryFormatPastedBackGivesTheSameSliders)
{
    for (const Named& n : FormatMaterials::all()) {
        const MaterialNumbers expected = materialNumbers(n.material);
        for (const Writer& w : writers()) {
            SCOPED_TRACE(n.name + " as " + w.name);
            EXPECT_EQ(materialNumbersText(readBack(w.write(n.material))), materialNumbersText(expected));
        }
    }
}

// The data agrees with the first line: for the presets (whose alphas are all
// 255) each format's own statements give the same sliders without the line,
// except the ambient of three.js, which has none (it takes the colour there).
TEST(RoundTrip, TheDataAloneGivesThePresetsSliders)
{
    for (const Named& n : FormatMaterials::presets()) {
        const MaterialNumbers expected = materialNumbers(n.material);
        for (const Writer& w : writers()) {
            SCOPED_TRACE(n.name + " as " + w.name);
            std::string text = w.write(n.material);
            const bool json = std::string(w.name) == "three.js JSON";
            if (std::string(w.name) == "glTF binary")
                continue; // the same JSON as the .gltf's, whose data alone is read below
            if (json)
                text = text.substr(0, text.find(",\n  \"userData\"")) + "\n}\n";
            else if (std::string(w.name) == "glTF") {
                const std::size_t numbers = text.find("        \"material\": ");
                ASSERT_NE(numbers, std::string::npos);
                text.erase(numbers, text.find('\n', numbers) + 1 - numbers);
            } else
                text = withoutFirstLine(text);
            MaterialNumbers read = readBack(text);
            MaterialNumbers want = expected;
            if (std::string(w.name).rfind("three.js", 0) == 0 || std::string(w.name) == "glTF")
                for (int c = 0; c < 3; ++c) {
                    EXPECT_EQ(read.colours[c], expected.colours[4 + c]) << "ambient takes the colour";
                    read.colours[c] = want.colours[c];
                }
            EXPECT_EQ(materialNumbersText(read), materialNumbersText(want));
        }
    }
}
