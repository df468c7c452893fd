/*
 * Reads glTF and GLB bytes through importMaterials and checks the numbers, clamped values and
 * notes that come back, or the error. Input comes from two sources: gltfWith wraps hand-written
 * materials as another program might write them, while exportedMaterial and withMaterial take our
 * own export apart, let a case edit it and put it together again. Either can be packed by glb. Our
 * own exports carry the exact numbers in their extras, so those tests turn on when the stored
 * numbers are used and when the factors win. The last test also reads files from disk, where the
 * size limit depends on the content.
 */
#include "formats/GltfExport.h"
#include "formats/MaterialImport.h"
#include "material/ClassicMaterials.h"
#include "material/MaterialReader.h"
#include "tests/formats/FormatMaterials.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace {

// Each message expected from importMaterials below starts with this text, so changing it means
// changing them too.
const QString Source = QStringLiteral("Material file m");

// The text lists ambient, diffuse, specular, shininess and emission, separated by slashes; the
// expected strings below follow that order.
std::string numbersOf(const ImportedMaterial& m)
{
    return materialNumbersText(m.numbers);
}

// The returned marker matches no expected message, so a broken file that is accepted fails its
// case. Exceptions other than std::runtime_error pass through and fail the whole test.
std::string errorOf(const QByteArray& bytes)
{
    try {
        importMaterials(bytes, Source);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// Shifts put the lowest byte first whatever the machine's byte order: 12 becomes 0C 00 00 00.
void putU32(QByteArray& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// A GLB as another program writes one: the JSON chunk padded with spaces,
// an optional BIN chunk.
QByteArray glb(QByteArray json, const QByteArray& bin = {})
{
    // Chunks must end on a multiple of four: 71 bytes of JSON get one space. Spaces are harmless
    // to a JSON parser. The BIN data is not padded here, so callers pass lengths that already fit,
    // 16 bytes or 1 MiB.
    while (json.size() % 4)
        json.append(' ');
    QByteArray out;
    putU32(out, 0x46546C67);
    putU32(out, 2);
    // The total counts the 12-byte header and 8 bytes ahead of each chunk. With 72 bytes of JSON
    // and 16 of BIN it is 12 + 8 + 72 + 8 + 16 = 116.
    putU32(out, std::uint32_t(12 + 8 + json.size() + (bin.isEmpty() ? 0 : 8 + bin.size())));
    putU32(out, std::uint32_t(json.size()));
    putU32(out, 0x4E4F534A);
    out += json;
    if (!bin.isEmpty()) {
        putU32(out, std::uint32_t(bin.size()));
        putU32(out, 0x004E4942);
        out += bin;
    }
    return out;
}

// The text goes in as it is, unparsed, so a case can also pass something that is no array or no
// valid material.
QByteArray gltfWith(const char* materials)
{
    return QByteArray(R"({"asset": {"version": "2.0", "generator": "a test"}, "materials": )") + materials + "}";
}

// Throws where the preset is absent, so a renamed preset fails the tests that need it and does not
// leave them running on another material.
TMaterial brass()
{
    for (const ClassicMaterial& preset : classicMaterials())
        if (std::string(preset.name) == "Brass")
            return FormatMaterials::fromNumbers(presetNumbers(preset));
    throw std::logic_error("no Brass");
}

// The material object of an export, to edit as another program would.
QJsonObject exportedMaterial(const TMaterial& m)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(materialGltf(m, "Brass")))
        .object()["materials"]
        .toArray()[0]
        .toObject();
}

// Exports the material afresh and replaces only its materials array, so buffers and meshes stay as
// exported. The stored numbers sit in the extras of the material object, so an edited object still
// carries the numbers of the unedited one.
QByteArray withMaterial(const TMaterial& m, const QJsonObject& material)
{
    QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(materialGltf(m, "Brass"))).object();
    root["materials"] = QJsonArray{material};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

// Our own file read back: its numbers, also after another program wrote the
// same JSON again in its own layout (doubles, no spaces), as a GLB too.
TEST(GltfImport, OwnFileGivesItsNumbersAlsoRewrittenUnchanged)
{
    const TMaterial m = brass();
    const std::string want = materialNumbersText(materialNumbers(m));
    const QByteArray rewritten = withMaterial(m, exportedMaterial(m));
    // Four routes to the same numbers: the text as exported, the GLB as exported, the JSON written
    // again by Qt, and that JSON packed into a GLB without a BIN chunk.
    for (const QByteArray& bytes :
         {QByteArray::fromStdString(materialGltf(m, "Brass")), materialGlb(m, "Brass"), rewritten, glb(rewritten)}) {
        const std::vector<ImportedMaterial> read = importMaterials(bytes, Source);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(numbersOf(read[0]), want);
        EXPECT_EQ(read[0].name, "Brass");
        // Neither clamps nor notes: the factors, after their trip through JSON, must still count
        // as equal to what the stored numbers give.
        EXPECT_TRUE(read[0].clamped.empty());
        EXPECT_TRUE(read[0].notes.isEmpty()) << read[0].notes.join("\n").toStdString();
    }
    // Pasted as text, as the clipboard carries a .gltf.
    EXPECT_EQ(numbersOf(importClipboardMaterials(QString::fromStdString(materialGltf(m, "Brass"))).at(0)), want);
}

// What another program changed of what the numbers give wins over the
// numbers there, with a note naming the parameters, as for every format's
// stored numbers; the ambient then takes the colour. What the factors still
// give as the numbers do keeps the numbers, also the ambient and the alphas.
TEST(GltfImport, EditedFactorsWinOverTheStoredNumbers)
{
    const TMaterial m = brass(); // 84 57 7 255 / 199 145 29 255 / 253 240 206 255 / 28 / 0 0 0 255
    const struct {
        const char* name;
        // A plain function pointer is enough, as none of the lambdas below captures anything.
        void (*edit)(QJsonObject&);
        const char* want;
        const char* changed; // the parameters the note names; nullptr: no note
    } cases[] = {
        {"a new colour",
         [](QJsonObject& o) {
             // toObject() returns a copy, so each nested object has to be assigned back after the
             // edit or the change is lost.
             QJsonObject pbr = o["pbrMetallicRoughness"].toObject();
             // The factors are linear and the numbers sRGB steps: 0.8 becomes 0.906, which is 231
             // of 255, and 0.1 becomes 0.349, which is 89. The ambient follows the diffuse colour,
             // since glTF has no ambient factor.
             pbr["baseColorFactor"] = QJsonArray{0.8, 0.1, 0.1, 1.0};
             o["pbrMetallicRoughness"] = pbr;
         },
         "231 89 89 255 / 231 89 89 255 / 253 240 206 255 / 28 / 0 0 0 255", "ambient and diffuse"},
        {"rougher",
         [](QJsonObject& o) {
             QJsonObject pbr = o["pbrMetallicRoughness"].toObject();
             // 2 / 0.5² - 2 = 6, the shininess expected. The colours keep their stored numbers
             // because their factors did not change.
             pbr["roughnessFactor"] = 0.5;
             o["pbrMetallicRoughness"] = pbr;
         },
         "84 57 7 255 / 199 145 29 255 / 253 240 206 255 / 6 / 0 0 0 255", "shininess"},
        {"specular dropped", [](QJsonObject& o) { o.remove("extensions"); },
         "84 57 7 255 / 199 145 29 255 / 0 0 0 255 / 28 / 0 0 0 255", "specular"},
        {"glowing",
         [](QJsonObject& o) {
             // Linear 0.25 is 0.537 in sRGB, hence 137. The other parameters stay as stored.
             o["emissiveFactor"] = QJsonArray{0.25, 0.0, 0.0};
         },
         "84 57 7 255 / 199 145 29 255 / 253 240 206 255 / 28 / 137 0 0 255", "emission"},
        {"made unlit",
         [](QJsonObject& o) {
             QJsonObject extensions = o["extensions"].toObject();
             // Added beside the specular extension already there. An unlit material shows its base
             // colour without lighting, so the old diffuse 199 145 29 moves to the emission and
             // the rest goes to 0, which is why the note names all five parameters.
             extensions["KHR_materials_unlit"] = QJsonObject{};
             o["extensions"] = extensions;
         },
         "0 0 0 255 / 0 0 0 255 / 0 0 0 255 / 0 / 199 145 29 255",
         "ambient, diffuse, specular, shininess and emission"},
        {"translucent at alpha 1: the same picture", [](QJsonObject& o) { o["alphaMode"] = "BLEND"; },
         "84 57 7 255 / 199 145 29 255 / 253 240 206 255 / 28 / 0 0 0 255", nullptr},
        {"half transparent",
         [](QJsonObject& o) {
             QJsonObject pbr = o["pbrMetallicRoughness"].toObject();
             QJsonArray base = pbr["baseColorFactor"].toArray();
             // 0.5 * 255 = 127.5, rounded to 128. The alpha counts only together with the BLEND
             // mode set below; in the default opaque mode it would be ignored.
             base[3] = 0.5;
             pbr["baseColorFactor"] = base;
             o["pbrMetallicRoughness"] = pbr;
             o["alphaMode"] = "BLEND";
         },
         "84 57 7 255 / 199 145 29 128 / 253 240 206 255 / 28 / 0 0 0 255", "diffuse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject material = exportedMaterial(m);
        c.edit(material);
        const std::vector<ImportedMaterial> read = importMaterials(withMaterial(m, material), Source);
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(numbersOf(read[0]), c.want);
        // Leaves before the checks on notes[0], which does not exist here.
        if (!c.changed) {
            EXPECT_TRUE(read[0].notes.isEmpty()) << read[0].notes.join("\n").toStdString();
            continue;
        }
        ASSERT_EQ(read[0].notes.size(), 1);
        EXPECT_EQ(read[0].notes[0].toStdString(),
                  "The exact numbers stored in the file (the extras of \"Brass\") were not used for the " +
                      std::string(c.changed) +
                      ": the file's own values there differ from them, so it was changed after it was written, "
                      "and its own values were loaded.");
        // The note must also reach the text made from the material, not just its list of notes.
        EXPECT_NE(importedMaterialText(read[0]).indexOf("were not used"), -1);
    }
}

// Materials of other programs, by the inverse rules.
TEST(GltfImport, OtherMaterialsByTheInverseRules)
{
    // The expected numbers follow from glTF's defaults and the inverse rules. Without a
    // metallicFactor the material is a metal: ambient and diffuse are 0 and the base colour
    // becomes the specular, so [{}] gives a white specular. Roughness 0.3 gives 2 / 0.09 - 2 =
    // 20.2, hence 20. A specular colour of 0.5 times a factor of 0.5 is 0.25, which is 137 in
    // sRGB. Glossiness 0.5 means roughness 0.5, so shininess 6. An alpha of 0.5 gives 128 when
    // blended, 0 under a mask cutoff of 0.6 and 255 when opaque.
    const struct {
        const char* name;
        QByteArray bytes;
        std::string want;
        // Left out where nothing is clamped. A red emission of 1 at strength 2 is 1.35 in sRGB and
        // is cut to 1, while 0.1 at strength 2 stays in range at 124. Roughness 0 gives an
        // infinite shininess, cut to 128. The product of two 1e300 overflows a double, but the
        // metal's specular is its base colour, so 188 comes out and no clamp is reported.
        std::string clamped = {};
    } cases[] = {
        {"PBR dielectric", gltfWith(R"([{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1],
                     "metallicFactor": 0, "roughnessFactor": 0.5}}])"),
         "231 89 89 255 / 231 89 89 255 / 0 0 0 255 / 6 / 0 0 0 255"},
        {"glTF's defaults: a rough white metal", gltfWith("[{}]"),
         "0 0 0 255 / 0 0 0 255 / 255 255 255 255 / 0 / 0 0 0 255"},
        {"gold", gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [1, 0.766, 0.336, 1],
                          "roughnessFactor": 0.3}}])"),
         "0 0 0 255 / 0 0 0 255 / 255 227 157 255 / 20 / 0 0 0 255"},
        {"specular extension with its factor",
         gltfWith(R"([{"pbrMetallicRoughness": {"metallicFactor": 0}, "extensions": {"KHR_materials_specular":
                     {"specularColorFactor": [0.5, 0.5, 1], "specularFactor": 0.5}}}])"),
         "255 255 255 255 / 255 255 255 255 / 137 137 188 255 / 0 / 0 0 0 255"},
        {"blend", gltfWith(R"([{"alphaMode": "BLEND", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 0.5],
                           "metallicFactor": 0}}])"),
         "255 255 255 255 / 255 255 255 128 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"mask below its cutoff", gltfWith(R"([{"alphaMode": "MASK", "alphaCutoff": 0.6, "pbrMetallicRoughness":
                                           {"baseColorFactor": [1, 1, 1, 0.5], "metallicFactor": 0}}])"),
         "255 255 255 255 / 255 255 255 0 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"opaque ignores alpha", gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 0.5],
                                          "metallicFactor": 0}}])"),
         "255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"emissive strength",
         gltfWith(R"([{"pbrMetallicRoughness": {"metallicFactor": 0}, "emissiveFactor": [1, 0.1, 0],
                     "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2}}}])"),
         "255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 0 / 255 124 0 255", "emissiveFactor red 1.35->1; "},
        {"mirror smooth", gltfWith(R"([{"pbrMetallicRoughness": {"metallicFactor": 0, "roughnessFactor": 0}}])"),
         "255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 128 / 0 0 0 255",
         "shininess of roughnessFactor 0 inf->128; "},
        {"products beyond a double, a metal",
         gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.5, 0.5, 0.5, 1], "metallicFactor": 1},
                     "extensions": {"KHR_materials_specular": {"specularColorFactor": [1e300, 1, 1],
                     "specularFactor": 1e300}}}])"),
         "0 0 0 255 / 0 0 0 255 / 188 188 188 255 / 0 / 0 0 0 255"},
        {"unlit: the base colour as emission",
         gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 0.5], "metallicFactor": 0},
                     "alphaMode": "BLEND", "emissiveFactor": [1, 1, 1], "extensions": {"KHR_materials_unlit": {}}}])"),
         "0 0 0 255 / 0 0 0 128 / 0 0 0 255 / 0 / 231 89 89 255"},
        {"specular-glossiness",
         gltfWith(R"([{"extensions": {"KHR_materials_pbrSpecularGlossiness": {"diffuseFactor": [0.8, 0.1, 0.1, 1],
                     "specularFactor": [0.25, 0.25, 0.25], "glossinessFactor": 0.5}}}])"),
         "231 89 89 255 / 231 89 89 255 / 137 137 137 255 / 6 / 0 0 0 255"},
        {"as a GLB with a BIN chunk",
         glb(gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1], "metallicFactor": 0,
                         "roughnessFactor": 0.5}}])"),
             QByteArray(16, '\0')),
         "231 89 89 255 / 231 89 89 255 / 0 0 0 255 / 6 / 0 0 0 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ImportedMaterial> read;
        // A case that throws is reported under its own name and the loop goes on, so one refused
        // material does not hide the results of the rest.
        try {
            read = importMaterials(c.bytes, Source);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(numbersOf(read[0]), c.want);
        // Joins the clamps into one line to compare, with the original value cut to three
        // significant digits: 1.3532 is printed as 1.35, and infinity as inf.
        std::string clamps;
        for (const ClampedValue& v : read[0].clamped)
            clamps += v.what.toStdString() + " " + QString::number(v.from, 'g', 3).toStdString() + "->" +
                      QString::number(v.to).toStdString() + "; ";
        EXPECT_EQ(clamps, c.clamped);
        // These files store no numbers of ours and name no textures, so there is nothing to note.
        EXPECT_TRUE(read[0].notes.isEmpty());
    }
}

// Several materials go to the choice; textures are not read, and said so.
TEST(GltfImport, SeveralMaterialsAndTextures)
{
    const std::vector<ImportedMaterial> two =
        importMaterials(gltfWith(R"([{"name": "Paint", "pbrMetallicRoughness": {"metallicFactor": 0}},
                     {"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1], "metallicFactor": 0}}])"),
                        Source);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].name, "Paint");
    EXPECT_EQ(two[1].name, "Material 2"); // unnamed: the choice still shows a row
    // With no roughnessFactor the default of 1 applies, so the shininess is 0.
    EXPECT_EQ(numbersOf(two[1]), "231 89 89 255 / 231 89 89 255 / 0 0 0 255 / 0 / 0 0 0 255");

    // Textures at three levels: on the material itself, inside pbrMetallicRoughness and inside an
    // extension. All three must be gathered into a single note.
    const std::vector<ImportedMaterial> textured = importMaterials(
        gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [0.8, 0.1, 0.1, 1], "metallicFactor": 0,
                     "baseColorTexture": {"index": 0}}, "normalTexture": {"index": 1},
                     "extensions": {"KHR_materials_specular": {"specularColorTexture": {"index": 2}}}}])"),
        Source);
    ASSERT_EQ(textured.size(), 1u);
    // The specular extension is present without a specularColorFactor, so the default of white
    // applies; a dielectric without the extension gets 0 0 0 in the cases above.
    EXPECT_EQ(numbersOf(textured[0]), "231 89 89 255 / 231 89 89 255 / 255 255 255 255 / 0 / 0 0 0 255");
    ASSERT_EQ(textured[0].notes.size(), 1);
    EXPECT_EQ(textured[0].notes[0].toStdString(), "Textures are not read, only the factors: normalTexture, "
                                                  "baseColorTexture, specularColorTexture of materials[0] ignored.");
    EXPECT_EQ(importedMaterialText(textured[0]), textured[0].notes[0]);

    // Our own file with a texture added: the texture is noted, and the
    // factors, unchanged, still take the stored numbers, as in MTL.
    QJsonObject material = exportedMaterial(brass());
    material["emissiveTexture"] = QJsonObject{{"index", 0}};
    const ImportedMaterial edited = importMaterials(withMaterial(brass(), material), Source).at(0);
    EXPECT_EQ(numbersOf(edited), materialNumbersText(materialNumbers(brass())));
    // Compares the whole list, so a second note claiming that the stored numbers were not used
    // would fail here.
    EXPECT_EQ(edited.notes, QStringList({"Textures are not read, only the factors: emissiveTexture of \"Brass\" "
                                         "ignored."}));
}

// Broken and hostile files: refused, naming the cause.
TEST(GltfImport, BrokenFilesAreRefusedNamingTheCause)
{
    // Accepted as it stands, so each broken GLB made from it below is refused for its one change
    // alone.
    const QByteArray good = gltfWith("[{}]");
    // 16 bytes hold the 12-byte header and the length of the first chunk but not its type, which
    // ends at byte 20.
    QByteArray shortHeader = glb(good).left(16);
    QByteArray longer = glb(good);
    // Byte 8 is the lowest of the total length, so the header now gives 255 while the file has 92
    // bytes.
    longer[8] = char(0xFF); // a total length beyond the file
    // A length with all 32 bits set, 4294967295, must be reported as it stands and not turn
    // negative or wrap round when added to an offset.
    QByteArray hugeChunk = glb(good);
    for (int i = 12; i < 16; ++i)
        hugeChunk[i] = char(0xFF);
    QByteArray binFirst = glb(good);
    // The length is passed because the type ends in a zero byte, at which a plain string would
    // stop.
    binFirst.replace(16, 4, QByteArray("BIN\0", 4));
    QByteArray version1 = glb(good);
    version1[4] = 1;
    // The BIN chunk still gives 16 bytes after 8 of them are cut off. The total in the header is
    // lowered to match, 116 to 108, so that the chunk's own length is the thing found wrong and
    // not the total.
    QByteArray cutBin = glb(good, QByteArray(16, '\0'));
    cutBin.chop(8);
    for (int i = 0; i < 4; ++i) // the header's length says what is there
        cutBin[8 + i] = char((cutBin.size() >> (8 * i)) & 0xFF);
    // The brackets are balanced and the rest is valid, so only the depth of 2000 can be the reason
    // for refusal.
    QByteArray deep = "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + QByteArray(2000, '[') +
                      QByteArray(2000, ']') + ", \"materials\": [{}]}";
    const struct {
        const char* name;
        QByteArray bytes;
        // Only the start of the message, so a case can leave out the parser's own wording or the
        // byte counts that follow. In the base64 cases, * is outside the alphabet, and AAEC
        // decodes to 3 bytes against a byteLength too large for a signed 32-bit integer.
        std::string error;
    } cases[] = {
        {"GLB header cut", shortHeader,
         "Material file m: the GLB is cut short: its header needs 20 bytes, the file has 16"},
        {"GLB longer than the file", longer, "Material file m: the GLB is cut short: its header gives "},
        {"GLB chunk beyond the end", hugeChunk, "Material file m: the GLB's chunk 0 is cut short: it gives 4294967295"},
        {"GLB BIN first", binFirst, "Material file m: the GLB's first chunk is not its JSON"},
        {"GLB version 1", version1, "Material file m: the GLB's version is 1: only glTF 2.0 is read"},
        {"GLB BIN cut", cutBin, "Material file m: the GLB's chunk 1 is cut short: it gives 16 bytes, 8 are left"},
        {"not JSON", "{\"asset\": {\"version\": \"2.0\"}, \"materials\": [",
         "Material file m, line 1: the JSON is not valid"},
        {"too deep", deep, "Material file m, line 1: the JSON is not valid: "},
        {"version 1.0", R"({"asset": {"version": "1.0"}, "materials": [{}]})",
         "Material file m: the glTF's asset version is \"1.0\": only glTF 2.0 is read"},
        {"no materials", R"({"asset": {"version": "2.0"}, "meshes": []})",
         "Material file m: no material in it: the glTF has no \"materials\""},
        {"materials not an array", gltfWith("{}"), "Material file m: \"materials\" should be an array"},
        {"material not an object", gltfWith("[1]"), "Material file m: materials[0] should be an object"},
        {"colour of two numbers", gltfWith(R"([{"pbrMetallicRoughness": {"baseColorFactor": [1, 1]}}])"),
         "Material file m: materials[0]: \"baseColorFactor\" should be 4 numbers"},
        {"roughness as text", gltfWith(R"([{"pbrMetallicRoughness": {"roughnessFactor": "0.5"}}])"),
         "Material file m: materials[0]: \"roughnessFactor\" should be a number"},
        {"alpha mode", gltfWith(R"([{"alphaMode": "CLEAR"}])"),
         "Material file m: materials[0].alphaMode should be OPAQUE, MASK or BLEND, not \"CLEAR\""},
        {"bad base64",
         R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 3, "uri": "data:application/octet-stream;base64,A*B="}], "materials": [{}]})",
         "Material file m: buffers[0]: its data URI is not valid base64"},
        {"base64 short of byteLength",
         R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4000000000, "uri": "data:application/octet-stream;base64,AAEC"}], "materials": [{}]})",
         "Material file m: buffers[0]: its data holds 3 bytes, not the byteLength 4000000000"},
        {"stored numbers broken", gltfWith(R"([{"extras": {"material": "1 2 3"}}])"), "Material file m, line 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = errorOf(c.bytes);
        // Cuts the message to the length expected and prints it in full on a failure. A message
        // shorter than expected stays whole and does not match.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

// A glTF asset carries its meshes and images: it is read up to 64 MiB, from
// a file as by the loader; every other text still stops at 64 KiB.
TEST(GltfImport, LargeAssetsAreReadUpTo64MiB)
{
    const QByteArray bin(1024 * 1024, '\x7f');
    const QByteArray big =
        glb(gltfWith(R"([{"pbrMetallicRoughness": {"metallicFactor": 0, "roughnessFactor": 0.5}}])"), bin);
    // 786432 bytes are three quarters of 1 MiB, so base64 turns them into exactly 1 MiB of text
    // with no padding, and the JSON around it takes the file past that.
    const QByteArray bigJson = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 786432, "uri": )"
                               R"("data:application/octet-stream;base64,)" +
                               bin.left(786432).toBase64() + R"("}], "materials": [{}]})";
    for (const QByteArray& bytes : {big, bigJson}) {
        ASSERT_GT(bytes.size(), 1024 * 1024);
        EXPECT_EQ(importMaterials(bytes, Source).size(), 1u);
    }
    // JSON that names an asset early but is no glTF: the 64 KiB of any text.
    const QByteArray notGltf = R"({"type": "MeshPhongMaterial", "name": "asset", "userData": {"a": ")" +
                               QByteArray(100 * 1024, 'x') + R"("}})";
    EXPECT_EQ(errorOf(notGltf), "Material file m: it is larger than 64 KiB");

    QTemporaryDir dir;
    // Returns the full path. A size of -1 leaves the file as long as its bytes; any other size
    // stretches it. The file is closed when the lambda returns, before it is read back.
    auto write = [&](const char* name, const QByteArray& bytes, qint64 size = -1) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        if (size >= 0)
            EXPECT_TRUE(file.resize(size)); // sparse: nothing is written
        return file.fileName();
    };
    // The third argument looks at the content and decides whether the larger limit may apply; with
    // nullptr the 64 KiB limit stays. The std::function is spelled out because the two branches
    // need a common type.
    auto error = [](const QString& path, bool large) {
        try {
            readMaterialFileBytes(path, {}, large ? std::function<bool(const QByteArray&)>(mayBeLargeGltf) : nullptr);
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("<no error>");
    };
    const QString asset = write("big.glb", big);
    EXPECT_EQ(readMaterialFileBytes(asset, {}, mayBeLargeGltf), big);
    // The same bytes that were just read with mayBeLargeGltf are refused without it.
    EXPECT_EQ(error(asset, false),
              "Material file " + asset.toStdString() + " cannot be read: it is larger than 64 KiB");
    const QString text = write("big.mtl", "newmtl a\n" + QByteArray(1024 * 1024, '\n'));
    // Passing mayBeLargeGltf is not enough: a text that does not look like glTF keeps the small
    // limit.
    EXPECT_EQ(error(text, true), "Material file " + text.toStdString() + " cannot be read: it is larger than 64 KiB");
    // Just 64 real bytes, enough to hold the GLB header, and then one byte more than the large
    // limit allows. The message must name 64 MiB, which shows that the content was taken for glTF
    // before the size was refused.
    const QString huge = write("huge.glb", big.left(64), MaxLargeMaterialFileSize + 1);
    EXPECT_EQ(error(huge, true), "Material file " + huge.toStdString() + " cannot be read: it is larger than 64 MiB");
}
