// Writes the seed corpus of MaterialImportFuzz: one small text of each
// format and shape the readers take, from the tests' inputs, and the glTF
// writer's own .gltf and .glb, so fuzzing starts on every path through them.
//
//     MakeImportSeeds FOLDER

#include "formats/GltfExport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Each row is a file name and that file's text. Both are plain C strings, so a seed ends at its
// first zero byte; binary files are built in code instead. Names must differ, since main opens
// each for writing and a repeat would replace the earlier file. Keep other.gltf as the last row:
// main finds it by its place from the end to wrap it as other.glb. The \r\n endings are part of
// the input and reach the disk as written.
const char* const Seeds[][2] = {
    {"own-file.txt",
     "#This file contains values off all material "
     "parameters\r\n[Ambient]\r\n1\r\n2\r\n3\r\n4\r\n[Diffuse]\r\n5\r\n6\r\n"
     "7\r\n8\r\n[Specular]\r\n9\r\n10\r\n11\r\n12\r\n[Shininess]\r\n128\r\n[Emission]\r\n13\r\n14\r\n15\r\n16\r\n"},
    {"own-code.c", "/* material: 1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 128 / 13 14 15 16 */\n"
                   "static const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};\n"},
    {"tutorial.c", "#include <GL/gl.h>\nvoid init(void)\n{\n   GLfloat mat_specular[] = { 1.0, 1.0, 1.0, 1.0 };\n"
                   "   GLfloat mat_shininess[] = { 50.0 };\n   glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\n"
                   "   glMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);\n}\n"},
    {"calls.cpp", "/* comment */ static const GLfloat brass[4] = {0.78f, 0.57f, 0.11f, 1.0f}, b[] = {1, 0, 0, 1,};\n"
                  "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, brass); // c\n"
                  "glMaterialfv(GL_BACK, GL_DIFFUSE, b);\nglMaterialf(GL_FRONT, GL_SHININESS, (GLfloat)-27.8974f);\n"
                  "const GLint w[] = {2147483647, 0x7fffffff, 0, 017};\nglMaterialiv(GL_FRONT, GL_SPECULAR, &w[0]);\n"
                  "glMateriali(GL_FRONT, GL_SHININESS, 100);\n"
                  "glMaterialfv(GL_FRONT, GL_EMISSION, (GLfloat[]){0.1f, 0.2f, 0.3f, 1.0f});\n"
                  "float g[4] = {0.5};\nglMaterialfv(GL_FRONT, GL_EMISSION, g);\n"},
    {"shader.glsl", "const vec4 materialAmbient = vec4(0.2, 0.4, 0.6, 1.0);\nconst vec4 materialEmission = vec4(0.0);\n"
                    "const float materialShininess = 64.0;\nvoid main() { gl_FragColor = materialAmbient; }\n"},
    {"exported.glsl", "// material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\n"
                      "const vec4 materialDiffuse = vec4(0.8, 0.8, 0.8, 1.0);\n"},
    {"blender.mtl", "# Blender MTL File\nnewmtl Brass\nNs 900.000000\nKa 1.000000 1.000000 1.000000\n"
                    "Kd 0.780392 0.568627 0.113725\nKs 0.992157 0.941176 0.807843\nKe 0 0 0\nNi 1.45\nd 1.0\n"
                    "illum 2\nmap_Kd brass.png\n\nnewmtl Glass\r\nNs 96\r\nKa 0.5\r\nd -halo 0.5\r\nTr 0.75\r\n"},
    {"phong.json",
     "{\"metadata\":{\"version\":4.6,\"type\":\"Material\"},\"type\":\"MeshPhongMaterial\",\"name\":\"s\","
     "\"color\":16711680,\"emissive\":0,\"specular\":1118481,\"shininess\":30,\"opacity\":0.5,"
     "\"transparent\":true,\"emissiveIntensity\":2}"},
    {"lambert.json", "{\"type\":\"MeshLambertMaterial\",\"color\":255,\"emissive\":8421504}"},
    {"scene.js", "import * as THREE from 'three';\nconst material = new THREE.MeshPhongMaterial({\n  color: 0x2194ce,\n"
                 "  specular: new THREE.Color(0x111111),\n  emissive: '#f00',\n  side: THREE.DoubleSide, map: "
                 "load('a.png', () => { r(); }),\n  shininess: 60, 'opacity': 0.25, transparent: true,\n});\n"
                 "m = new MeshLambertMaterial({ color: 16776960, emissive: new Color(0.5, 0, 1), name: `x` });\n"},
    {"macros.c", "#define RED {1, 0, 0, 1}\n#define SET(p, v) \\\n  glMaterialfv(GL_FRONT, p, v)\n"
                 "static GLfloat red[] = RED;\nGLfloat mat[4];\nmat[0] = 1;\n"
                 "glMaterialf(GL_FRONT, \\\nGL_SHININESS, 5);\nglMaterialfv(GL_FRONT, GL_DIFFUSE, mat);\n"},
    {"stored.mtl", "# material: 52 52 52 200 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\nnewmtl\n"
                   "Ka 0.20392157 0.20392157 0.20392157\nKd 1 0 0\nd 1.0\nTr 1\nmap_Ks -o 1 spec.png\nPr 0.5\n"},
    {"scene.json", "{\"metadata\":{\"type\":\"Object\"},\"materials\":[{\"uuid\":\"a\",\"type\":"
                   "\"MeshBasicMaterial\",\"color\":255,\"map\":\"t\"},{\"uuid\":\"b\",\"type\":"
                   "\"MeshStandardMaterial\"},{\"type\":\"MeshPhongMaterial\",\"userData\":{\"material\":"
                   "\"1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 13 / 14 15 16 17\"}}]}"},
    {"several.js", "const a = new THREE.MeshBasicMaterial({ color: 0xff0000 });\na.color.set(0x00ff00);\n"
                   "const b = new MeshStandardMaterial();\nconst a2 = new MeshPhongMaterial({ name: 'a' });\n"
                   "a2.shininess = 3;\n"},
    {"other.gltf",
     "{\"asset\":{\"version\":\"2.0\"},\"buffers\":[{\"byteLength\":3,\"uri\":\"data:application/"
     "octet-stream;base64,AAEC\"}],\"materials\":[{\"name\":\"Gold\",\"pbrMetallicRoughness\":{"
     "\"baseColorFactor\":[1,0.766,0.336,0.5],\"roughnessFactor\":0.3,\"baseColorTexture\":{\"index\":0}},"
     "\"alphaMode\":\"MASK\",\"alphaCutoff\":0.4,\"emissiveFactor\":[1,0.5,0],\"extensions\":{"
     "\"KHR_materials_emissive_strength\":{\"emissiveStrength\":3},\"KHR_materials_specular\":{"
     "\"specularFactor\":0.5,\"specularColorFactor\":[1,1,0]}}},{\"alphaMode\":\"BLEND\"}]}"},
};

// Wraps glTF JSON in a binary container: a 12-byte header, a JSON chunk, then a BIN chunk of four
// bytes. Each chunk is its data length, a four-byte type and the data. The text goes in as it is,
// with no padding added.
QByteArray glb(const QByteArray& json)
{
    // The length is given because the version, a little-endian 2, contains zero bytes that would
    // otherwise end the string early.
    QByteArray out("glTF\x02\0\0\0", 8);
    // Appends the low 32 bits, lowest byte first whatever the host's byte order: 300 is 0x12C and
    // comes out as 2C 01 00 00.
    const auto u32 = [&out](qsizetype v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    };
    // The total counts the file header, both 8-byte chunk headers and both payloads: 100 bytes of
    // JSON give 12 + 8 + 100 + 8 + 4 = 132. It must change along with the BIN data below.
    u32(12 + 8 + json.size() + 8 + 4);
    u32(json.size());
    out.append("JSON", 4);
    out += json;
    // Counts the data only, while the append below also writes the four-byte type, hence its 8.
    u32(4);
    out.append("BIN\0\1\2\3\4", 8);
    return out;
}

} // namespace

// Gathers every seed in memory first, then writes them in one loop. Exits with 2 for a wrong
// argument count, 1 when the folder or a file cannot be made, and 0 once all are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents; one that already exists counts as
    // success.
    if (!folder.mkpath(QStringLiteral(".")))
        return 1;
    std::vector<std::pair<QString, QByteArray>> seeds;
    for (const auto& seed : Seeds)
        seeds.emplace_back(QString::fromLatin1(seed[0]), QByteArray(seed[1]));
    // The writer's own files: numbers in the extras, factors that agree.
    MaterialNumbers n;
    // The same numbers as own-file.txt holds, 1 to 16 and 128.
    n.colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    n.shininess = 128;
    seeds.emplace_back(QStringLiteral("own.gltf"), QByteArray::fromStdString(materialGltf(materialOfNumbers(n), "A")));
    seeds.emplace_back(QStringLiteral("own.glb"), materialGlb(materialOfNumbers(n), "A"));
    // Two files were added after the table, so the third from the end is the table's last row,
    // other.gltf: with 15 rows the size is 17 here and the index 14. Adding another seed between
    // the table loop and this line would shift it. The wrapped copy is complete before the vector
    // grows, so the reference into it is not left dangling.
    seeds.emplace_back(QStringLiteral("other.glb"), glb(seeds[seeds.size() - 3].second));
    for (const auto& [name, bytes] : seeds) {
        QFile file(folder.filePath(name));
        // Opened without the Text flag, so line endings and binary bytes are not translated on any
        // platform. An existing file of that name is emptied first; other files in the folder
        // stay. The first failure ends the run and leaves the seeds already written.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
