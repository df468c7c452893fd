// Telling a dropped model from a dropped material by the file's first bytes,
// and the dialog's filters.
#include "model/ModelFile.h"

#include "formats/MaterialExport.h"
#include "material/Material.h"
#include "material/MaterialCode.h"
#include "material/MaterialFile.h"
#include "tests/support/ModelFiles.h"

#include <gtest/gtest.h>

using namespace model_files;

namespace {

// Carries an exporter's text over to the byte array that the table rows hold.
QByteArray fromStd(const std::string& text)
{
    return QByteArray::fromStdString(text);
}

// The 3DS file's start: the main chunk, then its version chunk.
QByteArray threeDsStart()
{
    QByteArray bytes;
    append(bytes, std::uint16_t(0x4d4d));
    // The main chunk claims 1000 bytes though this start has only 16: a head is cut from a longer
    // file, so a chunk may run past its end.
    append(bytes, std::uint32_t(1000));
    append(bytes, std::uint16_t(0x0002));
    // A chunk's length includes its own header: 2 bytes of id, 4 of length and 4 of version make
    // 10.
    append(bytes, std::uint32_t(10));
    append(bytes, std::uint32_t(3));
    return bytes;
}

// Each row gives looksLikeModel a name and some leading bytes, and must be taken for a model. The
// row named download has no extension to go by, so its content has to be enough.
TEST(ModelKindTest, ModelsAreToldByTheirContent)
{
    const struct {
        const char* name;
        QByteArray head;
    } models[] = {
        {"cube.obj", cubeObj(true)},
        {"smooth.obj", cubeObj(false)},
        // A name that says nothing: the vertices do.
        {"download", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n"},
        {"cube.obj", "# exported\r\nmtllib cube.mtl\r\no Cube\r\nv 1.0 -1.0 -1.0\r\nv 1 1 1\r\n"},
        {"tetra.stl", tetraStlBinary()},
        // A binary STL whose free header starts like a text one.
        {"solid.stl",
         [] {
             // Overwriting five header bytes leaves the size alone, so the count of 4 facets still
             // agrees with the 80 + 4 + 4 * 50 = 284 bytes.
             QByteArray b = tetraStlBinary();
             b.replace(0, 5, "solid");
             return b;
         }()},
        {"tetra text.stl", tetraStlText()},
        {"cube.ply", cubePlyText()},
        {"tetra.ply", tetraPlyBinary()},
        {"cube.off", cubeOff()},
        {"colours.off", "COFF\n3 1 0\n"},
        {"tetra.gltf", tetraGltf()},
        {"pretty.gltf", "{\n  \"asset\": {\n    \"version\": \"2.0\"\n  }\n}\n"},
        {"tetra.glb", tetraGlb()},
        {"model.fbx", QByteArray("Kaydara FBX Binary  \0\x1a\0", 23)},
        {"ascii.fbx", "; FBX 7.4.0 project file\n; ----\nFBXHeaderExtension:  {\n"},
        {"scene.dae",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" "
         "version=\"1.4.1\">\n"},
        {"ship.3ds", threeDsStart()},
        {"tetra.3ds", tetra3ds()},
        {"tetra.fbx", tetraFbx()},
        {"pair.dae", tetraCollada({{0, 0, 0}})},
        // Only the first bytes are looked at: a head cut in mid-line.
        {"cut.obj", cubeObj(false).left(40)},
    };
    for (const auto& m : models) {
        SCOPED_TRACE(m.name);
        EXPECT_TRUE(looksLikeModel(m.head, m.name));
    }
}

// Besides the program's own texts, the rows hold near misses: a sentence that opens with solid, a
// v followed by words, vertex numbers in the middle of an HTML line, and four bytes, fewer than a
// binary STL's header.
TEST(ModelKindTest, TheMaterialTextsTheProgramReadsAreNoModels)
{
    TMaterial material;
    QByteArray ownFile;
    for (const QString& line : materialFileLines(material))
        ownFile += line.toLatin1() + "\r\n";
    // Stops here if the text is not the expected 23 lines. An empty text is no model either, so
    // the rows built on ownFile could otherwise pass without testing the real format.
    ASSERT_EQ(ownFile.count('\n'), 23);

    const struct {
        const char* name;
        QByteArray head;
    } texts[] = {
        {"Material.txt", ownFile},
        // Named like a model, it is still the program's own file.
        {"Material.obj", ownFile},
        {"Material.stl", ownFile},
        {"material.mtl", fromStd(materialMtl(material, "Brass"))},
        {"material.obj", fromStd(materialMtl(material, "Brass"))},
        {"material.json", fromStd(materialThreeJsJson(material, "0a1b2c3d-0000-4000-8000-000000000000"))},
        {"material.js", fromStd(materialThreeJsCode(material))},
        {"material.h", fromStd(materialCHeader(material))},
        {"material.glsl", fromStd(materialGlslConstants(material))},
        {"code.c", fromStd(materialCode(material))},
        {"empty.obj", ""},
        {"notes.txt", "solid reasons to try a material\n"},
        {"page.html", "<!DOCTYPE html>\n<html><body>v 1 2 3</body></html>\n"},
        {"vector.txt", "v one two three\n"},
        {"short.stl", "tiny"},
    };
    // A failed row is reported with its name and the first 200 bytes of its head, and the
    // remaining rows still run.
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        EXPECT_FALSE(looksLikeModel(t.head, t.name)) << t.head.left(200).toStdString();
    }
}

TEST(ModelKindTest, TheFiltersNameEveryFormatOnce)
{
    const QStringList filters = modelFileFilters();
    // The checks below call first(), which needs a list that is not empty.
    ASSERT_FALSE(filters.isEmpty());
    // The first filter must hold all nine patterns together, and among the others each pattern
    // must turn up in exactly one. Both searches look for the pattern as plain text, so the
    // asterisk is no wildcard.
    for (const char* pattern : {"*.obj", "*.ply", "*.stl", "*.gltf", "*.glb", "*.fbx", "*.dae", "*.3ds", "*.off"}) {
        SCOPED_TRACE(pattern);
        EXPECT_TRUE(filters.first().contains(pattern));
        EXPECT_EQ(filters.mid(1).filter(pattern).size(), 1);
    }
    EXPECT_TRUE(filters.filter("All files").isEmpty());
}

} // namespace
