// Cost of reading other programs' materials (formats/): each reader on one
// material as those programs write it (goal: under 1 ms), and on a 64 KiB
// text of the shape that costs it most (goal: under 50 ms): a file of array
// declarations and calls, of newmtl blocks, of deeply nested JSON, of one
// three.js constructor with many parameters.

#include "formats/GltfExport.h"
#include "formats/MaterialImport.h"
#include "material/MaterialReader.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace {

// Repeats Piece (its %1 numbered) until one more would pass 64 KiB, then
// adds Tail.
QByteArray fill(const QByteArray& head, const QString& piece, const QByteArray& tail)
{
    // The head goes in once, even when there is no room for a single piece after it.
    QByteArray text = head;
    for (int i = 0;; ++i) {
        // The number is put in before measuring, because pieces grow with it: %1 takes one byte at
        // 9 and two at 10.
        const QByteArray next = piece.arg(i).toUtf8();
        // The tail is counted in every test, so adding it after the loop cannot push the text past
        // the limit.
        if (text.size() + next.size() + tail.size() > MaxMaterialFileSize)
            break;
        text += next;
    }
    return text + tail;
}

// Times importMaterials over the whole text, once per iteration. The label is built before the
// loop, so its cost stays out of the figure.
void read(benchmark::State& state, const QByteArray& text)
{
    const QString source = QStringLiteral("Material file bench");
    for (auto _ : state) {
        // The try sits inside the loop, so a refused text ends one iteration and not the
        // benchmark.
        try {
            benchmark::DoNotOptimize(importMaterials(text, source));
        } catch (const std::runtime_error&) {
            // Refused texts cost their time too.
        }
    }
    // Lets the library report bytes per second beside the time; the iteration count is widened to
    // 64 bits before the multiplication.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}

// Only registers the case; nothing is timed until RunSpecifiedBenchmarks in main.
void add(const char* name, QByteArray text)
{
    // The text is captured by value because the lambda runs after add has returned and its
    // parameter is gone. In microseconds the goals read as 1000 and 50000.
    benchmark::RegisterBenchmark(name, [text](benchmark::State& state) {
        read(state, text);
    })->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv)
{
    // One material each.
    add("one material: C source (goal < 1 ms)",
        "#include <GL/gl.h>\nvoid init(void)\n{\n   GLfloat mat_specular[] = { 1.0, 1.0, 1.0, 1.0 };\n"
        "   GLfloat mat_shininess[] = { 50.0 };\n   glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\n"
        "   glMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);\n}\n");
    add("one material: GLSL (goal < 1 ms)", "const vec4 materialAmbient = vec4(0.2, 0.4, 0.6, 1.0);\n"
                                            "const vec4 materialDiffuse = vec4(0.8, 0.8, 0.8, 1.0);\n"
                                            "const float materialShininess = 64.0;\n");
    add("one material: MTL (goal < 1 ms)", "# Blender MTL File\nnewmtl Brass\nNs 900.000000\nKa 1.0 1.0 1.0\n"
                                           "Kd 0.780392 0.568627 0.113725\nKs 0.992157 0.941176 0.807843\n"
                                           "Ke 0 0 0\nNi 1.45\nd 1.0\nillum 2\nmap_Kd brass.png\n");
    // Colours are plain decimal integers in this format: 16711680 is 0xff0000 and 1118481 is
    // 0x111111.
    add("one material: three.js JSON (goal < 1 ms)",
        R"({"metadata":{"version":4.6,"type":"Material","generator":"Material.toJSON"},"type":"MeshPhongMaterial",)"
        R"("color":16711680,"emissive":0,"specular":1118481,"shininess":30,"opacity":0.5,"transparent":true})");
    // Gives colours in two forms, a bare hex number and a THREE.Color constructor nested in the
    // parameter list.
    add("one material: three.js code (goal < 1 ms)",
        "const material = new THREE.MeshPhongMaterial({\n  color: 0x2194ce,\n  specular: new THREE.Color(0x111111),\n"
        "  shininess: 60, side: THREE.DoubleSide, opacity: 0.25, transparent: true,\n});\n");
    {
        TMaterial m;
        m.Shininess = 28;
        // The export runs here, while the case is being registered, so only reading it back is
        // timed.
        add("one material: own glTF, 14 KiB with its sphere (goal < 1 ms)",
            QByteArray::fromStdString(materialGltf(m, "Brass")));
        add("one material: own GLB (goal < 1 ms)", materialGlb(m, "Brass"));
    }
    // metallicFactor is left out, which glTF defines as 1.
    add("one material: another program's glTF (goal < 1 ms)",
        R"({"asset":{"version":"2.0","generator":"Khronos glTF Blender I/O"},"materials":[{"name":"Gold",)"
        R"("pbrMetallicRoughness":{"baseColorFactor":[1,0.766,0.336,1],"roughnessFactor":0.3}}]})");
    add("one material: own file (goal < 1 ms)",
        "#This file contains values off all material parameters\r\n[Ambient]\r\n1\r\n2\r\n3\r\n4\r\n[Diffuse]\r\n5\r\n"
        "6\r\n7\r\n8\r\n[Specular]\r\n9\r\n10\r\n11\r\n12\r\n[Shininess]\r\n128\r\n[Emission]\r\n13\r\n14\r\n15\r\n"
        "16\r\n");

    // 64 KiB of the worst shapes.
    add("64 KiB: C array declarations (goal < 50 ms)",
        fill({}, QStringLiteral("static const GLfloat mat_%1[4] = {0.1f, 0.2f, 0.3f, 1.0f};\n"),
             "glMaterialfv(GL_FRONT, GL_DIFFUSE, mat_0);\n"));
    // The number stands in a comment, so the lines differ while every call names the one array
    // declared in the head.
    add("64 KiB: C one array and its calls (goal < 50 ms)",
        fill("GLfloat a[] = {1, 1, 1, 1};\n", QStringLiteral("glMaterialfv(GL_FRONT, GL_DIFFUSE, a); /* %1 */\n"), {}));
    add("64 KiB: C one name declared and used in turn (goal < 50 ms)",
        fill({}, QStringLiteral("GLfloat a[] = {1, 1, 1, 1}; glMaterialfv(GL_FRONT, GL_SPECULAR, a);\n"), {}));
    // Each piece opens four brackets and closes none, so a search for a partner runs to the end of
    // the text.
    add("64 KiB: C brackets never closed (goal < 50 ms)", fill("glMaterialfv(", QStringLiteral("a[b[(%1{"), {}));
    add("64 KiB: MTL newmtl blocks (goal < 50 ms)",
        fill({}, QStringLiteral("newmtl material_%1\nKa 0.1 0.2 0.3\nKd 0.4 0.5 0.6\nKs 0.7 0.8 0.9\nNs 900\nd 0.5\n"),
             {}));
    {
        // As deep as the JSON reader goes, then a long array at the bottom.
        const int depth = 1000;
        QByteArray json = R"({"type":"MeshPhongMaterial","userData":)" + QByteArray(depth, '[');
        // Closes the 1000 arrays and then the object around them.
        const QByteArray close = QByteArray(depth, ']') + "}";
        // The 8 spare bytes cover the last "0.5," (4) and the final "0" (1), so the finished text
        // stays under the limit. That "0" also follows the last comma, without which the array
        // would not be valid JSON.
        while (json.size() + close.size() + 8 < MaxMaterialFileSize)
            json += "0.5,";
        add("64 KiB: nested JSON (goal < 50 ms)", json + "0" + close);
    }
    add("64 KiB: C macros and calls that use them (goal < 50 ms)",
        fill("GLfloat a[] = {1, 1, 1, 1};\n", QStringLiteral("#define M%1 1\nglMaterialfv(GL_FRONT, GL_DIFFUSE, a);\n"),
             {}));
    // Every piece declares m again, so the number of materials and of later assignments under one
    // name grows together.
    add("64 KiB: three.js materials, each assigned to later (goal < 50 ms)",
        fill({}, QStringLiteral("const m = new THREE.MeshPhongMaterial({ color: 0x%1 }); m.shininess = 5;\n"), {}));
    // The commas inside the nested brackets do not separate parameters, and the colour comes after
    // all the others.
    add("64 KiB: three.js code with many parameters (goal < 50 ms)",
        fill("new THREE.MeshPhongMaterial({", QStringLiteral("p%1: [{ a: (1, 2) }, 0x10], "), "color: 0xff0000 });"));

    // Takes the library's own flags, such as a filter, out of argv, so it has to come before the
    // run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
