/*
 * Checks what the material exporters write, first as fixed text for one material and then by
 * giving the output to programs that use such files. GLSL constants are matched with regular
 * expressions and compiled by glslangValidator, C headers are built with real compilers and run
 * with their calls recorded, and MTL is loaded through assimp with a small OBJ. Colours read back
 * are compared by their bits, so a text must lead to the identical float, not a close one. Input
 * files for these tools live in a temporary directory that goes away with its QTemporaryDir
 * object.
 */
#include "formats/MaterialExport.h"
#include "material/ClipboardMaterial.h"
#include "material/MaterialCode.h"
#include "tests/formats/FormatMaterials.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include <cstdlib>
#include <regex>
#include <sstream>

using FormatMaterials::bits;

namespace {

// Sets only the red, green and blue of ambient and diffuse. Alphas, specular, emission and
// shininess stay as TMaterial makes them, which the expected texts show as 255, 0 0 0, 0 0 0 and
// 0.
TMaterial startMaterial()
{
    TMaterial m;
    for (int c = 0; c < 3; ++c) {
        m.Ambient[c] = 52 / 255.0f;
        m.Diffuse[c] = 205 / 255.0f;
    }
    return m;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

} // namespace

// What each format writes for the material after a normal start.
TEST(MaterialExport, TextsOfTheStartMaterial)
{
    // 52 / 255 is written as 0.20392157 and 205 / 255 as 0.8039216. The integers in the first line
    // are the same values times 255.
    const TMaterial m = startMaterial();
    EXPECT_EQ(materialGlslConstants(m), "/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255 */\n"
                                        "const vec4 materialAmbient = vec4(0.20392157, 0.20392157, 0.20392157, 1.0);\n"
                                        "const vec4 materialDiffuse = vec4(0.8039216, 0.8039216, 0.8039216, 1.0);\n"
                                        "const vec4 materialSpecular = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                        "const vec4 materialEmission = vec4(0.0, 0.0, 0.0, 1.0);\n"
                                        "const float materialShininess = 0.0;\n");
    EXPECT_EQ(materialMtl(m, "material"), "# material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\n"
                                          "# MTL has no alpha for the ambient, specular and emission: they are kept "
                                          "only in the line above.\n"
                                          "newmtl material\n"
                                          "Ka 0.20392157 0.20392157 0.20392157\n"
                                          "Kd 0.8039216 0.8039216 0.8039216\n"
                                          "Ks 0.0 0.0 0.0\n"
                                          "Ke 0.0 0.0 0.0\n"
                                          "Ns 0\n"
                                          "d 1.0\n"
                                          "illum 2\n");
    // Each channel of the diffuse is 205, hexadecimal cd, hence 0xcdcdcd here. The JSON below has
    // the same colour as one decimal integer: 205 * 65536 + 205 * 256 + 205 = 13487565.
    EXPECT_EQ(materialThreeJsCode(m),
              "// material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\n"
              "// three.js's Phong material has no ambient colour and no alpha but the opacity (the diffuse alpha): "
              "the ambient and the other alphas are kept only in the line above.\n"
              "new THREE.MeshPhongMaterial({ color: 0xcdcdcd, specular: 0x000000, emissive: 0x000000, "
              "shininess: 0, opacity: 1.0, transparent: false })\n");
    EXPECT_EQ(materialThreeJsJson(m, "0b6e2bd2-5c8c-4d4a-9f1e-2f0d3c4b5a69"),
              "{\n"
              "  \"metadata\": {\n"
              "    \"version\": 4.6,\n"
              "    \"type\": \"Material\",\n"
              "    \"generator\": \"material-settings\",\n"
              "    \"comment\": \"three.js's Phong material has no ambient colour and no alpha but the opacity (the "
              "diffuse alpha): the ambient and the other alphas are kept only in userData\"\n"
              "  },\n"
              "  \"uuid\": \"0b6e2bd2-5c8c-4d4a-9f1e-2f0d3c4b5a69\",\n"
              "  \"type\": \"MeshPhongMaterial\",\n"
              "  \"color\": 13487565,\n"
              "  \"specular\": 0,\n"
              "  \"emissive\": 0,\n"
              "  \"shininess\": 0,\n"
              "  \"opacity\": 1.0,\n"
              "  \"transparent\": false,\n"
              "  \"userData\": {\"material\": \"52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\"}\n"
              "}\n");
    EXPECT_EQ(materialCHeader(m),
              "/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255 */\n"
              "#ifndef MATERIAL_SETTINGS_MATERIAL_8B371A99_H\n"
              "#define MATERIAL_SETTINGS_MATERIAL_8B371A99_H\n"
              "\n"
              "#include <GL/gl.h>\n"
              "\n"
              "static const GLfloat materialAmbient[4] = {0.20392157f, 0.20392157f, 0.20392157f, 1.0f};\n"
              "static const GLfloat materialDiffuse[4] = {0.8039216f, 0.8039216f, 0.8039216f, 1.0f};\n"
              "static const GLfloat materialSpecular[4] = {0.0f, 0.0f, 0.0f, 1.0f};\n"
              "static const GLfloat materialEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};\n"
              "\n"
              "/* Sets the material of the front faces, in the order the view applies it. */\n"
              "static inline void applyMaterial(void)\n"
              "{\n"
              "    glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);\n"
              "    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);\n"
              "    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);\n"
              "    glMateriali(GL_FRONT, GL_SHININESS, 0);\n"
              "    glMaterialfv(GL_FRONT, GL_EMISSION, materialEmission);\n"
              "}\n"
              "\n"
              "#endif\n");
}

// Every commented format starts with the OpenGL code's first line under its
// own comment marks, so a paste finds the same numbers in each.
TEST(MaterialExport, FirstLinesCarryTheOpenGLCodesNumbers)
{
    for (const auto& [name, m] : FormatMaterials::all()) {
        SCOPED_TRACE(name);
        const std::string code = firstLine(materialCode(m));
        // With position 0, rfind tests only the start of the line. It is asserted because the
        // substr below counts on the line being long enough.
        ASSERT_EQ(code.rfind("/* material: ", 0), 0u);
        // Drops the three characters of the opening mark with its space and the three of the
        // closing one, six in all.
        const std::string numbers = code.substr(3, code.size() - 6); // "material: ..."
        EXPECT_EQ(firstLine(materialGlslConstants(m)), code);
        EXPECT_EQ(firstLine(materialCHeader(m)), code);
        EXPECT_EQ(firstLine(materialMtl(m, name)), "# " + numbers);
        EXPECT_EQ(firstLine(materialThreeJsCode(m)), "// " + numbers);
        // The C-style ones paste back as the OpenGL code does.
        EXPECT_EQ(parseClipboardMaterial(QString::fromStdString(materialGlslConstants(m))), materialNumbers(m));
        EXPECT_EQ(parseClipboardMaterial(QString::fromStdString(materialCHeader(m))), materialNumbers(m));
    }
}

TEST(MaterialExport, MtlNamesAreOneToken)
{
    // Each byte replaced gives one underscore: carriage return and line feed give two, and so do
    // the two UTF-8 bytes of the u with umlaut. An empty name becomes material.
    const struct {
        const char* given;
        const char* written;
    } cases[] = {
        {"Brass", "Brass"},       {"Black plastic", "Black_plastic"},
        {"", "material"},         {"tab\there\r\nnew", "tab_here__new"},
        {"gr\xc3\xbcn", "gr__n"},
    };
    for (const auto& c : cases) {
        const std::string mtl = materialMtl(TMaterial(), c.given);
        // The newline in front and the Ka line behind make the match cover the whole name, so
        // left-over text after the token would fail.
        EXPECT_NE(mtl.find(std::string("\nnewmtl ") + c.written + "\nKa "), std::string::npos) << mtl;
    }
}

// The GLSL numbers read back as the view's floats: no reader of ours checks
// them, the validator only that they compile.
TEST(MaterialExport, GlslFloatsReadBackExactly)
{
    // Group 1 is the constant's name and groups 2 to 5 are its four numbers; group 0 is the whole
    // match, which is why component c is read from group c + 2 below.
    const std::regex vec4(R"(const vec4 material(\w+) = vec4\(([^,]+), ([^,]+), ([^,]+), ([^)]+)\);)");
    const std::regex shininess(R"(const float materialShininess = ([^;]+);)");
    for (const auto& [name, m] : FormatMaterials::all()) {
        SCOPED_TRACE(name);
        const std::string text = materialGlslConstants(m);
        const std::pair<const char*, const float*> colours[] = {
            {"Ambient", m.Ambient}, {"Diffuse", m.Diffuse}, {"Specular", m.Specular}, {"Emission", m.Emission}};
        int found = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), vec4); it != std::sregex_iterator(); ++it) {
            ASSERT_LT(found, 4);
            EXPECT_EQ((*it)[1], colours[found].first);
            for (int c = 0; c < 4; ++c) {
                const std::string literal = (*it)[c + 2];
                // In GLSL a number with neither a point nor an exponent is an int, so each literal
                // must have one of them.
                EXPECT_NE(literal.find_first_of(".e"), std::string::npos) << literal;
                EXPECT_EQ(bits(std::strtof(literal.c_str(), nullptr)), bits(colours[found].second[c])) << literal;
            }
            ++found;
        }
        // Without this count, a text that the expression does not match would pass, as the loop
        // would not run at all.
        EXPECT_EQ(found, 4);
        std::smatch s;
        ASSERT_TRUE(std::regex_search(text, s, shininess));
        EXPECT_EQ(std::strtof(s[1].str().c_str(), nullptr), float(m.Shininess));
    }
}

namespace {

// glslangValidator's verdict on a fragment shader: empty when it compiles.
std::string validatorErrors(const std::string& shader)
{
    QTemporaryDir dir;
    // glslangValidator takes the shader stage from the file's extension, so the name must end in
    // .frag.
    const QString path = dir.filePath(QStringLiteral("material.frag"));
    CompiledMaterialCode::Write(path, shader);
    QProcess validator;
    validator.start(QStringLiteral(MS_GLSLANG_VALIDATOR), {path});
    // Also false when the program could not be started, so a missing validator is reported as text
    // and not as an empty verdict.
    if (!validator.waitForFinished(60000))
        return "the validator did not finish";
    const std::string output = validator.readAllStandardOutput().toStdString();
    // The validator can warn and still exit with 0, so the output is searched as well; warnings
    // count as errors here.
    if (validator.exitStatus() != QProcess::NormalExit || validator.exitCode() != 0 ||
        output.find("WARNING") != std::string::npos)
        return "exit " + std::to_string(validator.exitCode()) + ": " + output +
               validator.readAllStandardError().toStdString();
    return {};
}

} // namespace

TEST(MaterialExport, GlslConstantsCompileIn110And330Core)
{
    // Uses each of the five constants, so one that is missing or of an unfit type fails to
    // compile. The first 14 characters, up to the newline after the brace, also open the main of
    // the last check, so a change to them must change that number too.
    const std::string use110 = "void main()\n{\n    gl_FragColor = materialAmbient + materialDiffuse + "
                               "materialSpecular + materialEmission * materialShininess;\n}\n";
    // 330 core has no gl_FragColor, so this shader declares an output of its own.
    const std::string use330 = "out vec4 fragColor;\nvoid main()\n{\n    fragColor = materialAmbient + "
                               "materialDiffuse + materialSpecular + materialEmission * materialShininess;\n}\n";
    for (const auto& [name, m] : FormatMaterials::odd()) {
        SCOPED_TRACE(name);
        const std::string constants = materialGlslConstants(m);
        EXPECT_EQ(validatorErrors("#version 110\n" + constants + use110), "");
        EXPECT_EQ(validatorErrors("#version 330 core\n" + constants + use330), "");
    }
    // The check itself: a literal GLSL 1.10 does not know fails it.
    EXPECT_NE(validatorErrors("#version 110\nconst float x = 1.0f;\n" + use110.substr(0, 14) + "}\n"), "");
}

// The header built by the real C and C++ compilers, strictly, included twice,
// and run with the calls recorded: every float bit for bit as the view's.
TEST(MaterialExport, CHeaderCompilesAsCAndCxxWithTheExactFloats)
{
    for (const auto& [name, m] : FormatMaterials::odd()) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        CompiledMaterialCode::Write(dir.filePath("material.h"), materialCHeader(m));
        // The second include must add nothing: without the guard the arrays and the function would
        // be defined twice.
        const std::string twice = "#include \"material.h\"\n#include \"material.h\"\n";
        CompiledMaterialCode::Write(dir.filePath("strict.c"), twice + "void use(void) { applyMaterial(); }\n");
        CompiledMaterialCode::Write(dir.filePath("strict.cpp"), twice + "void use() { applyMaterial(); }\n");
        // -Werror turns warnings into failures and -fsyntax-only leaves no output file. C99 is the
        // first C standard with inline, which the header needs.
        const QStringList strict = {"-Wall", "-Wextra", "-Werror", "-pedantic", "-fsyntax-only"};
        ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_C_COMPILER),
                                              strict + QStringList{"-std=c99", dir.filePath("strict.c")}));
        ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_CXX_COMPILER),
                                              strict + QStringList{"-std=c++98", dir.filePath("strict.cpp")}));

        const std::string program = std::string(CompiledMaterialCode::Recorder) +
                                    "#include \"material.h\"\nint main(void)\n{\n    applyMaterial();\n"
                                    "    return 0;\n}\n";
        CompiledMaterialCode::Write(dir.filePath("run.c"), program);
        CompiledMaterialCode::Write(dir.filePath("run.cpp"), program);
        QByteArray fromC, fromCxx;
        ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_C_COMPILER),
                                              {"-std=c99", "-o", dir.filePath("run-c"), dir.filePath("run.c")}));
        ASSERT_TRUE(CompiledMaterialCode::Run(dir.filePath("run-c"), {}, &fromC));
        ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_CXX_COMPILER),
                                              {"-o", dir.filePath("run-cxx"), dir.filePath("run.cpp")}));
        ASSERT_TRUE(CompiledMaterialCode::Run(dir.filePath("run-cxx"), {}, &fromCxx));
        // The C run is compared with the expected calls and the C++ run with the C run, so both
        // are tied to the same text.
        EXPECT_EQ(fromC.toStdString(), CompiledMaterialCode::Expected(m));
        EXPECT_EQ(fromCxx, fromC);
    }
}

// Headers of several materials in one program: each with its own guard and
// names (from the material's name), all kept, each setting its own material;
// the same header twice is still kept once.
TEST(MaterialExport, CHeadersOfSeveralMaterialsLiveInOneFile)
{
    // brass and gold below refer into this vector, so it has to live as long as they do.
    const std::vector<FormatMaterials::Named> presets = FormatMaterials::presets();
    const FormatMaterials::Named& brass = presets.at(1);
    const FormatMaterials::Named& gold = presets.at(2);
    const TMaterial unnamed = FormatMaterials::odd().at(1).material;
    EXPECT_NE(materialCHeader(brass.material, brass.name).find("static inline void apply"), std::string::npos);
    // A name's words are joined with capitals: Black plastic gives blackPlasticAmbient and
    // applyBlackPlastic. A C name cannot start with a digit, so the name starting with 3 gets
    // material in front, and its non-ASCII letter is dropped.
    EXPECT_NE(materialCHeader(TMaterial(), "Black plastic").find("blackPlasticAmbient[4]"), std::string::npos);
    EXPECT_NE(materialCHeader(TMaterial(), "Black plastic").find("applyBlackPlastic(void)"), std::string::npos);
    EXPECT_NE(materialCHeader(TMaterial(), "3 \xc3\xa4").find("material3Ambient[4]"), std::string::npos);

    QTemporaryDir dir;
    CompiledMaterialCode::Write(dir.filePath("brass.h"), materialCHeader(brass.material, brass.name));
    CompiledMaterialCode::Write(dir.filePath("gold.h"), materialCHeader(gold.material, gold.name));
    CompiledMaterialCode::Write(dir.filePath("unnamed.h"), materialCHeader(unnamed));
    auto function = [](const std::string& header) {
        // 19 is the length of the searched text, so at points to the function's name, which runs
        // to the next bracket. The header must contain that text.
        const std::size_t at = header.find("static inline void ") + 19;
        return header.substr(at, header.find('(', at) - at);
    };
    const std::string calls = "    " + function(materialCHeader(brass.material, brass.name)) + "();\n    " +
                              function(materialCHeader(gold.material, gold.name)) + "();\n    applyMaterial();\n";
    // brass.h comes again after the others, so its guard must still be defined then and must not
    // be shared with theirs.
    const std::string includes =
        "#include \"brass.h\"\n#include \"gold.h\"\n#include \"unnamed.h\"\n#include \"brass.h\"\n";
    CompiledMaterialCode::Write(dir.filePath("strict.c"), includes + "void use(void)\n{\n" + calls + "}\n");
    const QStringList strict = {"-Wall", "-Wextra", "-Werror", "-pedantic", "-fsyntax-only"};
    ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_C_COMPILER),
                                          strict + QStringList{"-std=c99", dir.filePath("strict.c")}));
    const std::string program =
        std::string(CompiledMaterialCode::Recorder) + includes + "int main(void)\n{\n" + calls + "    return 0;\n}\n";
    CompiledMaterialCode::Write(dir.filePath("run.c"), program);
    QByteArray recorded;
    ASSERT_TRUE(CompiledMaterialCode::Run(QStringLiteral(MS_C_COMPILER),
                                          {"-std=c99", "-o", dir.filePath("run-c"), dir.filePath("run.c")}));
    ASSERT_TRUE(CompiledMaterialCode::Run(dir.filePath("run-c"), {}, &recorded));
    EXPECT_EQ(recorded.toStdString(), CompiledMaterialCode::Expected(brass.material) +
                                          CompiledMaterialCode::Expected(gold.material) +
                                          CompiledMaterialCode::Expected(unnamed));

    // Two different materials of one name: the compiler says so, no header
    // is dropped without a word.
    CompiledMaterialCode::Write(dir.filePath("other.h"), materialCHeader(TMaterial()));
    // Both headers are unnamed and define materialAmbient, but their guards differ with the
    // material, so the second is compiled and clashes. With one shared guard it would be skipped
    // and the first material used without notice.
    CompiledMaterialCode::Write(dir.filePath("clash.c"), "#include \"unnamed.h\"\n#include \"other.h\"\n");
    QProcess compiler;
    compiler.start(QStringLiteral(MS_C_COMPILER), {"-std=c99", "-fsyntax-only", dir.filePath("clash.c")});
    ASSERT_TRUE(compiler.waitForFinished(60000));
    EXPECT_NE(compiler.exitCode(), 0);
    // The message must name the clashing array, so a failure of another kind, such as a header not
    // found, does not pass.
    EXPECT_TRUE(compiler.readAllStandardError().contains("materialAmbient"));
}

namespace {

// The colours have no alpha here; the diffuse alpha comes back as the opacity. A shininess or
// opacity of -1 means that the value was not read.
struct AssimpMaterial {
    std::string name;
    aiColor3D ambient, diffuse, specular, emissive;
    float shininess = -1, opacity = -1;
};

// The material that the Open Asset Import Library finds for a one-triangle
// OBJ that uses the exported library.
bool loadWithAssimp(const std::string& mtl, const std::string& name, AssimpMaterial& out)
{
    QTemporaryDir dir;
    CompiledMaterialCode::Write(dir.filePath("material.mtl"), mtl);
    // mtllib names the file relative to the OBJ, so both go into one directory, and usemtl must
    // give the very token that newmtl has.
    CompiledMaterialCode::Write(dir.filePath("triangle.obj"),
                                "mtllib material.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl " + name + "\nf 1 2 3\n");
    Assimp::Importer importer;
    // The 0 asks for no post-processing. The scene belongs to the importer and goes with it, so
    // the values are copied into out before returning.
    const aiScene* scene = importer.ReadFile(dir.filePath("triangle.obj").toStdString(), 0);
    if (!scene || scene->mNumMeshes != 1) {
        ADD_FAILURE() << "assimp: " << importer.GetErrorString();
        return false;
    }
    const aiMaterial* m = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
    aiString found;
    // The chain stops at the first missing key and leaves the later fields as they were, so out
    // counts only when true is returned.
    const bool ok = m->Get(AI_MATKEY_NAME, found) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_COLOR_AMBIENT, out.ambient) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_COLOR_DIFFUSE, out.diffuse) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_COLOR_SPECULAR, out.specular) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_COLOR_EMISSIVE, out.emissive) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_SHININESS, out.shininess) == AI_SUCCESS &&
                    m->Get(AI_MATKEY_OPACITY, out.opacity) == AI_SUCCESS;
    out.name = found.C_Str();
    EXPECT_TRUE(ok) << "a material key is missing";
    return ok;
}

// The reference to an array of four keeps a shorter array or a bare pointer from compiling. The
// alpha is not compared, as aiColor3D has none.
void expectColour(const char* what, const aiColor3D& read, const float (&colour)[4])
{
    EXPECT_EQ(bits(read.r), bits(colour[0])) << what << " red " << read.r << " for " << colour[0];
    EXPECT_EQ(bits(read.g), bits(colour[1])) << what << " green " << read.g << " for " << colour[1];
    EXPECT_EQ(bits(read.b), bits(colour[2])) << what << " blue " << read.b << " for " << colour[2];
}

} // namespace

TEST(MaterialExport, MtlReadByAssimpGivesTheViewsFloats)
{
    for (const auto& [name, m] : FormatMaterials::all()) {
        SCOPED_TRACE(name);
        const std::string mtl = materialMtl(m, name);
        std::string token = name;
        // Must give the same token as materialMtl does. Only spaces are replaced here, so a name
        // with other characters that the exporter rewrites would need more.
        std::replace(token.begin(), token.end(), ' ', '_');
        AssimpMaterial read;
        if (!loadWithAssimp(mtl, token, read))
            continue;
        EXPECT_EQ(read.name, token);
        expectColour("ambient", read.ambient, m.Ambient);
        expectColour("diffuse", read.diffuse, m.Diffuse);
        expectColour("specular", read.specular, m.Specular);
        expectColour("emissive", read.emissive, m.Emission);
        EXPECT_EQ(read.shininess, float(m.Shininess));
        EXPECT_EQ(bits(read.opacity), bits(m.Diffuse[3])) << read.opacity;
    }
}
