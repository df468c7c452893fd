/*
 * Runs the material importer over short texts in the formats it reads (C and GLSL source, MTL,
 * three.js JSON and code, and the program's own file and copied code) and compares what comes out.
 * Most tests are tables: expectCases reduces a single imported material to strings for its
 * numbers, clamped values and notes, while errorOf turns a thrown error into its message, so a
 * wrong result shows as a readable text difference. Texts of several materials are checked by
 * index after their count. Two tests go further, exporting a material, editing the text and
 * importing it again, and checking the texts for choosing among several materials. The tests share
 * nothing that changes, so they can run in any order.
 */
#include "formats/MaterialImport.h"
#include "formats/MaterialExport.h"
#include "tests/formats/FormatMaterials.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>
#include <string>

namespace {

// Passed to importMaterials as the name of the text. The error messages expected below begin with
// it, followed by ", line N" where the error belongs to one line, so changing it means changing
// those strings too.
const QString Source = QStringLiteral("Material file m");

// Numbers as the file's order reads them: "ambient / diffuse / specular /
// shininess / emission".
std::string numbers(const ImportedMaterial& m)
{
    // All five groups go into one string, so a single failed comparison shows the whole material
    // and not just the first number that differs.
    return materialNumbersText(m.numbers);
}

// Each entry ends in "; ", the last one too, so expected strings need that trailing separator.
// QString::number keeps six significant digits of a double by default, which is why 99999999999 is
// expected as "1e+11" and 2147483647 as "2.14748e+09".
std::string clampText(const std::vector<ClampedValue>& clamped)
{
    std::string text;
    for (const ClampedValue& c : clamped)
        text += c.what.toStdString() + " " + QString::number(c.from).toStdString() + "->" +
                QString::number(c.to).toStdString() + "; ";
    return text;
}

// Gives the message of the error the import throws. When nothing is thrown it returns a text that
// matches no expected message, so a missing error fails the comparison. An exception of another
// kind is not caught here and fails the test through GoogleTest.
std::string errorOf(const QByteArray& text)
{
    try {
        importMaterials(text, Source);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<no error>";
}

// One text that must import as exactly one material. The last two fields are compared even when a
// case leaves them out, so a short case also asserts that nothing was clamped and no note was
// made. A case with notes but no clamps writes {} in the clamped place to reach the notes.
struct Case {
    const char* name;
    QByteArray text;
    std::string expected; // materialNumbersText
    std::string clamped = {};
    QStringList notes = {};
};

// Runs each case under its name. A case that throws is recorded as a failure and the next one
// still runs, but a wrong count of materials ends the table.
void expectCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the case's name to any failure reported until the end of this pass; without it a
        // failure would give only the line in this helper.
        SCOPED_TRACE(c.name);
        // Declared before the try block so that the result outlives it: only the import is
        // guarded, and the comparisons run outside.
        std::vector<ImportedMaterial> materials;
        try {
            materials = importMaterials(c.text, Source);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // Without this, the empty vector would go on to the count check, which would stop the
            // remaining cases and hide the real message behind a wrong size.
            continue;
        }
        // Must be ASSERT and not EXPECT, as materials[0] below would read past the end of an empty
        // vector. It returns from this function only, so the calling test goes on after the table.
        ASSERT_EQ(materials.size(), 1u);
        EXPECT_EQ(numbers(materials[0]), c.expected);
        EXPECT_EQ(clampText(materials[0].clamped), c.clamped);
        EXPECT_EQ(materials[0].notes, c.notes);
    }
}

// A text that must be refused, with the whole message expected, not just a part of it.
struct ErrorCase {
    const char* name;
    QByteArray text;
    std::string error;
};

// The counterpart of expectCases for texts that must fail. Each case is independent, so one wrong
// message does not stop the others.
void expectErrors(const std::vector<ErrorCase>& cases)
{
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.text), c.error);
    }
}

} // namespace

// Parameters that no call sets keep OpenGL's defaults: ambient 0.2 (51), diffuse 0.8 (204), black
// specular and emission with alpha 255, and shininess 0. Most expected strings here are those
// numbers with one or two groups replaced, which shows that a call touches only its own parameter.
TEST(MaterialImport, CSourceAsTutorialsWriteIt)
{
    // Floats are scaled by 255 and rounded to the nearest: 0.78 gives 198.9, so 199, and 0.5 gives
    // 127.5, so 128. Elements missing from an initialiser are zero, as in C, hence {0.5} ends as
    // 128 0 0 0 with alpha 0, and vec4(0.0) likewise gives an emission alpha of 0 where an unset
    // emission has 255. For integers, 1073741824 is half of 2147483647 and so also gives 128. A
    // stored "// material:" comment is compared group by group: a shininess of 13 yields to the 64
    // in the code while the agreeing groups stay.
    expectCases({
        {"arrays, GL_FRONT, the rest OpenGL's defaults",
         "#include <GL/gl.h>\n"
         "void init(void)\n{\n"
         "   GLfloat mat_specular[] = { 1.0, 1.0, 1.0, 1.0 };\n"
         "   GLfloat mat_shininess[] = { 50.0 };\n"
         "   glMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\n"
         "   glMaterialfv(GL_FRONT, GL_SHININESS, mat_shininess);\n}\n",
         "51 51 51 255 / 204 204 204 255 / 255 255 255 255 / 50 / 0 0 0 255"},
        {"static const, f suffixes, sizes, GL_AMBIENT_AND_DIFFUSE, literal shininess rounded",
         "static const GLfloat brass[4] = {0.78f, 0.57f, 0.11f, 1.0f};\n"
         "glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, brass);\n"
         "glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 27.8974f);\n",
         "199 145 28 255 / 199 145 28 255 / 0 0 0 255 / 28 / 0 0 0 255"},
        {"comments and GL_BACK skipped, the last call wins and a note says so",
         "/* glMaterialfv(GL_FRONT, GL_DIFFUSE, nothing); */\n"
         "GLfloat red[] = {1, 0, 0, 1}, blue[] = {0, 0, 1, 1,};\n"
         "glMaterialfv(GL_FRONT, GL_DIFFUSE, red); // glMaterialfv(GL_FRONT, GL_DIFFUSE, blue);\n"
         "glMaterialfv(GL_BACK, GL_DIFFUSE, blue);\n"
         "glMaterialfv(GL_FRONT, GL_EMISSION, red);\n"
         "glMaterialfv(GL_FRONT, GL_EMISSION, blue);\n"
         "printf(\"glMaterialfv(GL_FRONT, GL_AMBIENT, red)\");\n",
         "51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 255 255",
         {},
         {"A later call wins: GL_EMISSION on lines 5 and 6."}},
        {"a backslash-newline inside a call joins the lines, as the preprocessor does",
         "glMaterialf(GL_FRONT, \\\nGL_SHININESS, 50.0f);\n"
         "GLfloat d[] = {1, \\\r\n 0, 0, 1};\nglMaterialfv(GL_FRONT, GL_DIFF\\\nUSE, d);\n",
         "51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 50 / 0 0 0 255"},
        {"an element set after the declaration is run time's: noted",
         "GLfloat d[] = {1, 0, 0, 1};\nd[1] = 0.5f;\nglMaterialfv(GL_FRONT, GL_DIFFUSE, d);\n",
         "51 51 51 255 / 255 0 0 255 / 0 0 0 255 / 0 / 0 0 0 255",
         {},
         {"Later assignments are not read, the declared values were used: d[1] (line 2)."}},
        {"elements not given are zero; a value between steps goes to the nearest",
         "float glow[4] = {0.5};\nglMaterialfv(GL_FRONT, GL_EMISSION, glow);\n"
         "glMaterialfv(GL_FRONT, GL_AMBIENT, (GLfloat[]){0.1f, 0.2f, 0.3f, 1.0f});\n",
         "26 51 77 255 / 204 204 204 255 / 0 0 0 255 / 0 / 128 0 0 0"},
        {"integers map as GL maps them: the int range onto 0..1, shininess as is",
         "const GLint white[] = {2147483647, 1073741824, 0, 2147483647};\n"
         "glMaterialiv(GL_FRONT, GL_SPECULAR, &white[0]);\n"
         "glMateriali(GL_FRONT, GL_SHININESS, 100);\n",
         "51 51 51 255 / 204 204 204 255 / 255 128 0 255 / 100 / 0 0 0 255"},
        {"a named number for glMaterialf", "GLfloat shine = 12.0f;\nglMaterialf(GL_FRONT, GL_SHININESS, shine);\n",
         "51 51 51 255 / 204 204 204 255 / 0 0 0 255 / 12 / 0 0 0 255"},
        {"a named number for glMaterialfv", "GLint shine = 20;\nglMaterialiv(GL_FRONT, GL_SHININESS, &shine);\n",
         "51 51 51 255 / 204 204 204 255 / 0 0 0 255 / 20 / 0 0 0 255"},
        {"a block in braces that mentions three.js",
         "{\n    // as MeshPhongMaterial does\n    GLfloat s[] = {1, 1, 1, 1};\n"
         "    glMaterialfv(GL_FRONT, GL_SPECULAR, s);\n}\n",
         "51 51 51 255 / 204 204 204 255 / 255 255 255 255 / 0 / 0 0 0 255"},
        {"GLSL constants",
         "const vec4 materialAmbient = vec4(0.2, 0.4, 0.6, 1.0);\n"
         "const vec4 materialEmission = vec4(0.0);\n"
         "const float materialShininess = 64.0;\n"
         "void main() { gl_FragColor = materialAmbient; }\n",
         "51 102 153 255 / 204 204 204 255 / 0 0 0 255 / 64 / 0 0 0 0"},
        {"a // material: comment at the top, where the text agrees with it",
         "// Made by another program\n// material: 51 102 153 255 / 204 204 204 255 / 0 0 0 255 / 0 / 0 0 0 255\n"
         "const vec4 materialAmbient = vec4(0.2, 0.4, 0.6, 1.0);\n",
         "51 102 153 255 / 204 204 204 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"a // material: comment the text was changed from: the text's values",
         "// material: 51 102 153 255 / 204 204 204 255 / 0 0 0 255 / 13 / 0 0 0 255\n"
         "const vec4 materialAmbient = vec4(0.2, 0.4, 0.6, 1.0);\nconst float materialShininess = 64.0;\n",
         "51 102 153 255 / 204 204 204 255 / 0 0 0 255 / 64 / 0 0 0 255",
         {},
         {"The exact numbers stored in the file (its first comment line) were not used for the shininess: the "
          "file's own values there differ from them, so it was changed after it was written, and its own values "
          "were loaded."}},
    });
}

// A value out of range does not fail the import; it is set to the nearest end and listed with the
// value it had. The list describes the final material, so a clamp disappears when a later call
// replaces the value with one in range.
TEST(MaterialImport, OutOfRangeValuesAreClampedAndNamed)
{
    // The first case turns 1.5, -0.25, 0.5, 1 into 255 0 128 255 and lists only the two channels
    // outside 0 to 1. The emissive 8421504 is 0x808080, and 128 / 255 times the intensity 4 is the
    // 2.00784 listed, so the product is clamped and not the colour alone. For glMaterialiv the
    // upper end is listed as an integer, 2147483647, while a negative value ends at 0.
    expectCases({
        {"C colours and shininess",
         "GLfloat over[] = {1.5, -0.25, 0.5, 1};\n"
         "glMaterialfv(GL_FRONT, GL_DIFFUSE, over);\nglMaterialf(GL_FRONT, GL_SHININESS, 200.0);\n",
         "51 51 51 255 / 255 0 128 255 / 0 0 0 255 / 128 / 0 0 0 255",
         "GL_DIFFUSE red 1.5->1; GL_DIFFUSE green -0.25->0; GL_SHININESS 200->128; "},
        {"a later call in range takes the clamp back",
         "GLfloat over[] = {2, 2, 2, 2}, ok[] = {1, 1, 1, 1};\n"
         "glMaterialfv(GL_FRONT, GL_SPECULAR, over);\nglMaterialfv(GL_FRONT, GL_SPECULAR, ok);\n",
         "51 51 51 255 / 204 204 204 255 / 255 255 255 255 / 0 / 0 0 0 255",
         {},
         {"A later call wins: GL_SPECULAR on lines 2 and 3."}},
        {"three.js shininess", R"({"type": "MeshPhongMaterial", "shininess": 1000})",
         "255 255 255 255 / 255 255 255 255 / 17 17 17 255 / 128 / 0 0 0 255", "shininess 1000->128; "},
        {"three.js emissive times its intensity",
         R"({"type": "MeshLambertMaterial", "emissive": 8421504, "emissiveIntensity": 4})",
         "255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 0 / 255 255 255 255",
         "emissive red 2.00784->1; emissive green 2.00784->1; emissive blue 2.00784->1; "},
        {"glMaterialiv beyond GL's int range: the slider's end, and the integer listed as given",
         "GLint big[] = {99999999999, -99999999999, 5, 2147483647};\n"
         "glMaterialiv(GL_FRONT, GL_SPECULAR, big);\nglMateriali(GL_FRONT, GL_SHININESS, 99999999999);\n",
         "51 51 51 255 / 204 204 204 255 / 255 0 0 255 / 128 / 0 0 0 255",
         "GL_SPECULAR red 1e+11->2.14748e+09; GL_SPECULAR green -1e+11->0; GL_SHININESS 1e+11->128; "},
    });
}

TEST(MaterialImport, CSourceErrorsNameTheFirstBadLine)
{
    // The cases tell apart why a name has no usable value: not declared, declared with more than
    // numbers, too short, of the wrong kind, set at run time or hidden in a macro. An array
    // without an initialiser that is filled element by element is an error, whereas the same
    // assignment after an initialiser is only a note in the test above. A call inside a #define
    // continued with a backslash is reported on the line where the #define starts. The text with
    // only GL_BACK calls has no line, since no single call is at fault.
    const ErrorCase cases[] = {
        {"array not declared", "/* set up\n   the light */\nglMaterialfv(GL_FRONT, GL_SPECULAR, mat_specular);\n",
         "Material file m, line 3: glMaterialfv uses mat_specular, which is not declared in the text"},
        {"array too short", "GLfloat s[] = {1, 1, 1};\n\nglMaterialfv(GL_FRONT, GL_SPECULAR, s);",
         "Material file m, line 3: glMaterialfv: GL_SPECULAR takes 4 values, the array has 3"},
        {"array of more than numbers", "GLfloat s[] = {k, 1, 1, 1};\nglMaterialfv(GL_FRONT, GL_SPECULAR, s);",
         "Material file m, line 2: glMaterialfv uses s, whose declaration on line 1 holds more than numbers"},
        {"a colour through glMaterialf", "glMaterialf(GL_FRONT, GL_DIFFUSE, 0.5);",
         "Material file m, line 1: glMaterialf sets only GL_SHININESS, not GL_DIFFUSE"},
        {"the face in a variable", "\nglMaterialf(face, GL_SHININESS, 5);",
         "Material file m, line 2: glMaterialf: the face should be GL_FRONT, GL_FRONT_AND_BACK or GL_BACK, not "
         "\"face\""},
        {"an expression for a value", "glMaterialf(GL_FRONT, GL_SHININESS, s * 128.0);",
         "Material file m, line 1: glMaterialf: a number is expected, not \"s*128.0\""},
        {"only the back faces", "GLfloat c[] = {1, 1, 1, 1};\nglMaterialfv(GL_BACK, GL_DIFFUSE, c);",
         "Material file m: no material in it: every glMaterial call is for GL_BACK alone"},
        {"a comment never closed", "GLfloat c[] = {1, 1, 1, 1};\n/* glMaterialfv(GL_FRONT, GL_DIFFUSE, c);",
         "Material file m, line 2: a comment that is never closed starts here"},
        {"a named number not declared", "glMaterialf(GL_FRONT, GL_SHININESS, shine);",
         "Material file m, line 1: glMaterialf uses shine, which is not declared as a number in the text"},
        {"a named number for an array", "GLfloat one = 1;\nglMaterialfv(GL_FRONT, GL_DIFFUSE, one);",
         "Material file m, line 2: glMaterialfv uses one, a number where an array is expected"},
        {"a bad material comment", "// material: 1 2 3 / 4\nglMaterialf(GL_FRONT, GL_SHININESS, 5);",
         "Material file m, line 1: the material comment should hold five groups separated by \"/\""},
        // What was found instead of the values, not "not declared".
        {"an array declared without values and set element by element (teapots.c)",
         "void renderTeapot(GLfloat ambr, GLfloat ambg, GLfloat ambb)\n{\n   GLfloat mat[4];\n"
         "   mat[0] = ambr; mat[1] = ambg; mat[2] = ambb; mat[3] = 1.0;\n"
         "   glMaterialfv(GL_FRONT, GL_AMBIENT, mat);\n}\n",
         "Material file m, line 5: glMaterialfv: mat is set at run time, not in the text"},
        {"an array a function is given", "void set(const GLfloat *c)\n{\n  glMaterialfv(GL_FRONT, GL_DIFFUSE, c);\n}",
         "Material file m, line 3: glMaterialfv: c is set at run time, not in the text"},
        {"a number set at run time", "GLfloat shine;\nshine = level * 2;\nglMaterialf(GL_FRONT, GL_SHININESS, shine);",
         "Material file m, line 3: glMaterialf: shine is set at run time, not in the text"},
        {"a #define'd array", "#define RED (GLfloat[]){1, 0, 0, 1}\nglMaterialfv(GL_FRONT, GL_DIFFUSE, RED);",
         "Material file m, line 2: glMaterialfv: RED comes from a macro (line 1), which is not expanded"},
        {"an array initialised from a macro",
         "#define RED {1, 0, 0, 1}\nstatic GLfloat red[] = RED;\n"
         "glMaterialfv(GL_FRONT, GL_DIFFUSE, red);",
         "Material file m, line 3: glMaterialfv: red comes from a macro (RED, line 1), which is not expanded"},
        {"the parameter from a macro",
         "#define WHICH GL_AMBIENT\nGLfloat c[] = {1, 1, 1, 1};\n"
         "glMaterialfv(GL_FRONT, WHICH, c);",
         "Material file m, line 3: glMaterialfv: WHICH comes from a macro (line 1), which is not expanded"},
        {"a call a macro builds, continued over lines",
         "#define SET_MATERIAL(p, v) \\\n    glMaterialfv(GL_FRONT, p, v)\nSET_MATERIAL(GL_AMBIENT, amb);",
         "Material file m, line 1: glMaterialfv: p comes from a macro (SET_MATERIAL, line 1), which is not expanded"},
    };
    // An array of ErrorCase walked in place, with the same two steps as expectErrors: name the
    // case, then compare the whole message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.text), c.error);
    }
}

// MTL files hold several materials, so the first part checks two from one text by index, then
// tables take single statements. The second material has \r\n line ends while the first has \n,
// and the line numbers in the notes must count right across both.
TEST(MaterialImport, MtlAsExportersWriteIt)
{
    // Blender: several materials, Ns up to 1000, maps, Ni and illum.
    const QByteArray blender = "# Blender MTL File: 'scene.blend'\n# Material Count: 2\n\n"
                               "newmtl Brass\nNs 900.000000\nKa 1.000000 1.000000 1.000000\n"
                               "Kd 0.780392 0.568627 0.113725\nKs 0.992157 0.941176 0.807843\n"
                               "Ke 0.000000 0.000000 0.000000\nNi 1.450000\nd 1.000000\nillum 2\n"
                               "map_Kd brass base.png\nmap_Bump -bm 1.0 normal.png\n\n"
                               "newmtl Frosted glass\r\nNs 96.078431\r\nKa 0 0 0\r\nKd 0.64 0.64 0.64\r\n"
                               "Ks 0.5 0.5 0.5\r\nTr 0.75\r\nillum 4\r\nPr 0.5\r\n";
    const auto materials = importMaterials(blender, Source);
    // Stops the test if a material is missing, since the checks below index both.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].name, QStringLiteral("Brass"));
    // The six-decimal values come back to whole steps: 0.780392 * 255 is 199 and 0.113725 * 255 is
    // 29. Ns 900 lies above the 128 that shininess can hold and becomes 128.
    EXPECT_EQ(numbers(materials[0]), "255 255 255 255 / 199 145 29 255 / 253 240 206 255 / 128 / 0 0 0 255");
    // The list keeps the value from the file, 900, beside the one used, so the user can be told
    // what was lost.
    EXPECT_EQ(materials[0].clamped, std::vector<ClampedValue>({{QStringLiteral("Ns"), 900, 128}}));
    // Both maps are gathered into one note with their statements and lines. The exact match also
    // shows that Ni, d and illum in this material cause no note.
    EXPECT_EQ(
        materials[0].notes,
        QStringList(
            {"Texture maps are not read: map_Kd brass base.png (line 13) and map_Bump -bm 1.0 normal.png (line 14)."}));
    // The line of the "newmtl" statement, counted from 1 with comment and blank lines included:
    // two comments and a blank line come before it.
    EXPECT_EQ(materials[0].line, 4);
    EXPECT_EQ(materials[1].name, QStringLiteral("Frosted glass"));
    // Tr is 1 - d: 0.25 of 255 is 63.75.
    EXPECT_EQ(numbers(materials[1]), "0 0 0 255 / 163 163 163 64 / 128 128 128 255 / 96 / 0 0 0 255");
    // Ns 96.078431 is rounded to 96, and rounding within the range does not count as clamping.
    EXPECT_TRUE(materials[1].clamped.empty());
    EXPECT_EQ(materials[1].notes, QStringList({"Physically based values are not read: Pr (line 23)."}));

    // Statements are matched whatever their case, and a single number stands for all three
    // channels, so KA 0.5 gives 128 128 128. d and Tr set one and the same value, the diffuse
    // alpha, so Tr 1 after d 1 counts as a later statement for it. A later Kd changes only the
    // colour, which is why the last case ends with the diffuse 0 0 0 0.
    expectCases({
        {"one value for all three, a halo, upper case, what is not set stays",
         "\tnewmtl plain\n\tKA 0.5\n\td -halo 0.5 # half\n",
         "128 128 128 255 / 204 204 204 128 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"a byte-order mark", "\xEF\xBB\xBFnewmtl a\nKs 1 1 1\n",
         "51 51 51 255 / 204 204 204 255 / 255 255 255 255 / 0 / 0 0 0 255"},
        {"colours out of range", "newmtl hot\nKe 2 -1 0.5\n",
         "51 51 51 255 / 204 204 204 255 / 0 0 0 255 / 0 / 255 0 128 255", "Ke red 2->1; Ke green -1->0; "},
        {"Tr 1 makes the body invisible, and a later statement wins",
         "newmtl glass\nKd 1 1 1\nd 1\nTr 1\nKd 0 0 0\n",
         "51 51 51 255 / 0 0 0 0 / 0 0 0 255 / 0 / 0 0 0 255",
         {},
         {"A later statement wins: d or Tr on line 4 replaces the one on line 3 and Kd on line 5 replaces the one on "
          "line 2.",
          "Tr 1 on line 4 makes the body invisible: Tr is the transparency, so the diffuse alpha is 0 (some programs "
          "write Tr 1 for opaque; d 1 says opaque for every program)."}},
    });
    // A nameless newmtl (some Blender versions) is read as "unnamed"; a
    // Latin-1 name shows as Latin-1.
    EXPECT_EQ(importMaterials("newmtl\nKd 1 1 1\n", Source).at(0).name, QStringLiteral("unnamed"));
    // The single byte FC is not valid UTF-8, so the name can only be read as Latin-1. A hex escape
    // in C++ takes in every hex digit that follows; it ends here because "n" is not one, and a
    // letter from a to f in its place would become part of the escape.
    EXPECT_EQ(importMaterials("newmtl gr\xfcn\nKd 1 1 1\n", Source).at(0).name, QStringLiteral("gr\u00fcn"));
    // The same name as UTF-8 must give the same QString: the bytes C3 BC are one character, not
    // the two that Latin-1 would make of them.
    EXPECT_EQ(importMaterials("newmtl gr\xc3\xbcn\nKd 1 1 1\n", Source).at(0).name, QStringLiteral("gr\u00fcn"));

    // Texts that must be refused. Statements that set no colour, such as illum and Ni, may stand
    // without a "newmtl" and lead to the general message, while a colour before the first "newmtl"
    // is an error on its own line.
    const struct {
        const char* name;
        QByteArray text;
        std::string error;
    } bad[] = {
        {"no newmtl", "# nothing here\nillum 2\nNi 1.5\n",
         "Material file m: no material in it: an MTL file starts each material with \"newmtl\""},
        {"a colour before newmtl", "Kd 1 1 1\nnewmtl a\n",
         "Material file m, line 1: \"Kd\" comes before the first \"newmtl\""},
        {"a letter in a number", "newmtl a\nKd 1 1 1\nKs 1 x 1\n",
         "Material file m, line 3: a number is expected after Ks, not \"x\""},
        {"two numbers", "newmtl a\nKd 1 1\n", "Material file m, line 2: Kd takes one or three numbers, not 2"},
        {"spectral", "newmtl a\nKs spectral file.rfl\n",
         "Material file m, line 2: Ks spectral is not read: give the colour as red, green and blue"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.text), c.error);
    }
}

// JSON and code describe the same materials, so both must map alike: the colour goes to the
// diffuse and also to the ambient. JSON gives colours as decimal numbers, so 16711680 is 0xff0000
// and 1118481 is 0x111111, or 17 17 17.
TEST(MaterialImport, ThreeJsJsonAndCode)
{
    // Opacity becomes the diffuse alpha only when transparent is true: 0.25 gives 63.75, so 64,
    // while an opacity of 0.5 without transparent leaves 255. Lambert ignores a specular and
    // shininess even when the text gives them. In the program's own export the code's colour is
    // 205 and the stored ambient 52; the ambient is taken from the comment because the diffuse
    // still agrees. In the assignment case the comparison with == and needsUpdate must not appear
    // in the note.
    expectCases({
        {"Material.toJSON() of a MeshPhongMaterial: the ambient takes the colour",
         R"({"metadata":{"version":4.6,"type":"Material","generator":"Material.toJSON"},
             "uuid":"3b4c7a0e-1f0a-4c8e-9d21-6a0c5f0b2e11","type":"MeshPhongMaterial","name":"shiny",
             "color":16711680,"emissive":0,"specular":1118481,"shininess":30,"reflectivity":1,
             "refractionRatio":0.98,"opacity":0.5,"transparent":true,"depthFunc":3,"depthTest":true,
             "depthWrite":true,"colorWrite":true,"stencilWrite":false,"flatShading":false})",
         "255 0 0 255 / 255 0 0 128 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"an opaque material is drawn opaque whatever its opacity",
         R"({"type":"MeshPhongMaterial","color":65280,"opacity":0.5})",
         "0 255 0 255 / 0 255 0 255 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"Lambert has no highlight", R"({"type":"MeshLambertMaterial","color":255,"specular":16777215,"shininess":9})",
         "0 0 255 255 / 0 0 255 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"code, hex and Color and CSS colours, other parameters skipped",
         "import * as THREE from 'three';\n"
         "const material = new THREE.MeshPhongMaterial({\n"
         "  color: 0x2194ce,\n  specular: new THREE.Color(0x111111),\n  emissive: '#f00',\n"
         "  // opacity: 0.2,\n  side: THREE.DoubleSide, map: loader.load('a.png', () => { render(); }),\n"
         "  shininess: 60, 'opacity': 0.25, transparent: true,\n});\n",
         "33 148 206 255 / 33 148 206 64 / 17 17 17 255 / 60 / 255 0 0 255",
         {},
         {"Texture maps are not read: map (line 7)."}},
        {"code, decimal colour and Color(r, g, b)",
         "mesh.material = new MeshLambertMaterial({ color: 16776960, emissive: new Color(0.5, 0, 1) });",
         "255 255 0 255 / 255 255 0 255 / 0 0 0 255 / 0 / 128 0 255 255"},
        {"the program's own three.js export: its comment wins where the code agrees",
         "// material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255\n"
         "const material = new THREE.MeshPhongMaterial({ color: 0xcdcdcd, specular: 0x000000, emissive: 0x000000, "
         "shininess: 0, opacity: 1.0, transparent: false });\n",
         "52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"assignments after the construction are three.js's, not read",
         "const gold = new THREE.MeshPhongMaterial({ color: 0xffcc00 });\ngold.shininess = 80;\n"
         "gold.color.set(0xff0000);\ngold.needsUpdate = true;\nif (gold.shininess == 80) {}\n",
         "255 204 0 255 / 255 204 0 255 / 17 17 17 255 / 30 / 0 0 0 255",
         {},
         {"Later assignments are not read: gold.shininess (line 2) and gold.color (line 3)."}},
        {"JSON texture maps",
         R"({"type":"MeshLambertMaterial","map":"5f1c","normalMap":"77aa"})",
         "255 255 255 255 / 255 255 255 255 / 0 0 0 255 / 0 / 0 0 0 255",
         {},
         {"Texture maps are not read: map and normalMap."}},
    });
    // The table helper does not look at names, so the name from JSON is checked separately.
    EXPECT_EQ(importMaterials(R"({"type":"MeshPhongMaterial","name":"shiny"})", Source).at(0).name, "shiny");

    // In JSON a colour must be a number, though code may give it as a CSS string such as '#f00'.
    // 16777216 is the first number past 0xffffff and is refused, not clamped. Syntax errors in
    // JSON and errors in code carry a line; JSON that is valid but holds the wrong type or value
    // does not. A material's name that occurs only in a comment does not count as code that makes
    // one.
    expectErrors({
        {"broken JSON", "{\"type\": \"MeshPhongMaterial\",\n\"color\": 12,,\n}",
         "Material file m, line 2: the JSON is not valid: unterminated object"},
        {"another material type", R"({"type":"MeshStandardMaterial","color":1})",
         "Material file m: a three.js MeshPhongMaterial, MeshLambertMaterial or MeshBasicMaterial is expected, not "
         "\"MeshStandardMaterial\""},
        {"a scene of other types only",
         R"({"metadata":{"type":"Object"},"materials":[{"uuid":"a1","type":"MeshStandardMaterial","name":"m"}]})",
         "Material file m: a three.js MeshPhongMaterial, MeshLambertMaterial or MeshBasicMaterial is expected, not "
         "the scene's MeshStandardMaterial \"m\""},
        {"JSON of no material", R"({"metadata":{"type":"Object"}})",
         "Material file m: a three.js MeshPhongMaterial, MeshLambertMaterial or MeshBasicMaterial is expected, not "
         "JSON without a \"type\""},
        {"a colour as a string", R"({"type":"MeshPhongMaterial","color":"red"})",
         "Material file m: \"color\" should be a number"},
        {"a colour beyond 0xffffff", R"({"type":"MeshPhongMaterial","color":16777216})",
         "Material file m: \"color\" should be a colour from 0 to 16777215 (0xffffff), not 16777216"},
        {"code of another material type", "\nconst m = new THREE.MeshStandardMaterial({ color: 0xff0000 });",
         "Material file m, line 2: only MeshPhongMaterial, MeshLambertMaterial and MeshBasicMaterial are read, not "
         "\"MeshStandardMaterial\""},
        {"code that makes no material", "// MeshPhongMaterial is not used here\nconst m = makeMaterial();",
         "Material file m: no material in it: the code makes no three.js MeshPhongMaterial, MeshLambertMaterial or "
         "MeshBasicMaterial"},
        {"code with a colour in a variable", "new THREE.MeshPhongMaterial({\n  color: tint,\n});",
         "Material file m, line 2: color should be a colour such as 0xffffff, not \"tint\""},
    });
}

// What three.js's constructors set where the text says nothing, as three.js
// itself gives it (read back by ThreeJsExportTest through toJSON()).
TEST(MaterialImport, ThreeJsTakesTheConstructedMaterialsDefaults)
{
    // 0x44aa88 and the JSON number 4500104 are the same colour, 68 170 136, so the code and JSON
    // cases must agree. For the unlit MeshBasicMaterial the colour moves to the emission and the
    // ambient and diffuse turn black, but the opacity still goes to the diffuse alpha: 0.5 gives 0
    // 0 0 128.
    expectCases({
        {"Phong: color 0xffffff, specular 0x111111, shininess 30, emissive 0, opacity 1",
         "new THREE.MeshPhongMaterial()", "255 255 255 255 / 255 255 255 255 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"Phong with a colour only", "new MeshPhongMaterial({ color: 0x44aa88 })",
         "68 170 136 255 / 68 170 136 255 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"Phong JSON with a colour only", R"({"type":"MeshPhongMaterial","color":4500104})",
         "68 170 136 255 / 68 170 136 255 / 17 17 17 255 / 30 / 0 0 0 255"},
        {"Lambert: no highlight", "new THREE.MeshLambertMaterial({ color: 0x44aa88 })",
         "68 170 136 255 / 68 170 136 255 / 0 0 0 255 / 0 / 0 0 0 255"},
        {"Basic: unlit, the colour as the emission", "new THREE.MeshBasicMaterial({ color: 0x44aa88 })",
         "0 0 0 255 / 0 0 0 255 / 0 0 0 255 / 0 / 68 170 136 255"},
        {"Basic, translucent", "new THREE.MeshBasicMaterial({ transparent: true, opacity: 0.5 })",
         "0 0 0 255 / 0 0 0 128 / 0 0 0 255 / 0 / 255 255 255 255"},
    });
}

// Follows several materials from import to the texts offered for choosing one: materialChoiceItems
// gives one label per material, and materialChoiceText explains how the kinds were mapped and ends
// with what was left out. It does so for three.js code, for a scene's JSON and for MTL.
TEST(MaterialImport, ThreeJsTextsOfSeveralMaterialsOfferEach)
{
    // Code: every material constructed, named by its name or its variable;
    // the kinds not read are left out, and every material says so.
    const QByteArray code = "const gold = new THREE.MeshPhongMaterial({ color: 0xffcc00 });\n"
                            "const floor = new THREE.MeshStandardMaterial({ roughness: 1 });\n"
                            "const sky = new THREE.MeshBasicMaterial({ color: 0x88ccff, name: 'sky' });\n"
                            "const gold2 = new THREE.MeshLambertMaterial({ color: 0xffcc00, name: 'gold' });\n";
    const auto materials = importMaterials(code, Source);
    // Four materials are constructed, but the MeshStandardMaterial is not returned, so the indexes
    // below skip it: 1 is "sky" and 2 is the Lambert "gold".
    ASSERT_EQ(materials.size(), 3u);
    // Kept in a variable because the same sentence is expected twice: in the material's notes and
    // as the last line of the choice text.
    const QString leftOut = QStringLiteral("Left out, having no counterpart in OpenGL's fixed-function lighting: "
                                           "MeshStandardMaterial \"floor\" (line 2).");
    EXPECT_EQ(materials[0].notes, QStringList({leftOut}));
    // 0x88ccff is 136 204 255, expected in the emission since this kind is unlit.
    EXPECT_EQ(numbers(materials[1]), "0 0 0 255 / 0 0 0 255 / 0 0 0 255 / 0 / 136 204 255 255");
    // This material is held in the variable gold2 but has the name 'gold', and the name goes
    // before the variable. That is what makes two labels with the same name in the check that
    // follows.
    EXPECT_EQ(numbers(materials[2]), "255 204 0 255 / 255 204 0 255 / 0 0 0 255 / 0 / 0 0 0 255");
    // Two of one name told apart by their line.
    EXPECT_EQ(materialChoiceItems(materials),
              QStringList({"gold (MeshPhongMaterial, line 1)", "sky (MeshBasicMaterial)",
                           "gold (MeshLambertMaterial, line 4)"}));
    // One line for each kind, in the order of the materials, and then the note on what was left
    // out, once, although the materials carry it in their own notes.
    EXPECT_EQ(materialChoiceText(materials),
              QStringLiteral("MeshPhongMaterial: the ambient takes the colour, as three.js lights it.\n"
                             "MeshBasicMaterial: it is unlit, so its colour is the emission and the ambient, diffuse "
                             "and specular are black.\n"
                             "MeshLambertMaterial: the ambient takes the colour; it has no highlight, so the specular "
                             "and shininess are 0.\n") +
                  leftOut);

    // A scene's JSON (ObjectLoader's format) is read by its materials.
    const QByteArray scene = R"({
  "metadata": {"version": 4.6, "type": "Object", "generator": "Object3D.toJSON"},
  "geometries": [{"uuid": "g1", "type": "BoxGeometry"}],
  "materials": [
    {"uuid": "m1", "type": "MeshPhongMaterial", "name": "red", "color": 16711680},
    {"uuid": "m2", "type": "MeshPhysicalMaterial", "name": "glass"},
    {"uuid": "m3", "type": "MeshPhongMaterial", "name": "red", "color": 255, "map": "t1"}
  ],
  "object": {"uuid": "o1", "type": "Scene", "children": []}
})";
    const auto fromScene = importMaterials(scene, Source);
    ASSERT_EQ(fromScene.size(), 2u);
    EXPECT_EQ(numbers(fromScene[1]), "0 0 255 255 / 0 0 255 255 / 17 17 17 255 / 30 / 0 0 0 255");
    // Both are called "red" and are of the same kind, so only the line tells them apart.
    EXPECT_EQ(materialChoiceItems(fromScene),
              QStringList({"red (MeshPhongMaterial, line 5)", "red (MeshPhongMaterial, line 7)"}));
    // The material's own note comes first and the one on what was left out last. QStringList
    // compares in order, so swapping them would fail.
    EXPECT_EQ(fromScene[1].notes, QStringList({"Texture maps are not read: map.",
                                               "Left out, having no counterpart in OpenGL's fixed-function lighting: "
                                               "MeshPhysicalMaterial \"glass\" (line 6)."}));

    // MTL's choice: names as they are, the line only where two share one.
    const auto mtl = importMaterials("newmtl a\nKd 1 0 0\nnewmtl b\nnewmtl a\n", Source);
    // "b" has no statements of its own and is still offered. Being the only one of its name it
    // gets no line, while both materials called "a" do, the first one included.
    EXPECT_EQ(materialChoiceItems(mtl), QStringList({"a (line 1)", "b", "a (line 4)"}));
    // MTL needs no explanation of how its kinds were mapped, so the text is empty. In Qt a null
    // QString compares equal to an empty one, so either result passes.
    EXPECT_EQ(materialChoiceText(mtl), QString());
}

// An export edited since in another program: the stored numbers are used only
// where the file's own values still agree with them (three.js's own toJSON()
// after an edit is in ThreeJsExportTest).
TEST(MaterialImport, StoredNumbersYieldToEditsOfTheFile)
{
    // Brass with translucent ambient and specular alphas, which MTL cannot hold.
    MaterialNumbers brass{{84, 57, 7, 200, 199, 145, 29, 255, 253, 240, 206, 100, 0, 0, 0, 255}, 28};
    // %1 is the place where the numbers were stored and %2 the groups that were not taken from it;
    // each check below fills in both.
    const QString notUsed = QStringLiteral(
        "The exact numbers stored in the file (%1) were not used for the %2: the file's own values there differ "
        "from them, so it was changed after it was written, and its own values were loaded.");

    const std::string mtl = materialMtl(FormatMaterials::fromNumbers(brass), "Brass");
    // Exports and imports again without a change, as the base for the edits that follow.
    const auto unchanged = importMaterials(QByteArray::fromStdString(mtl), Source).at(0);
    // Compares every number. The alphas 200 of the ambient and 100 of the specular can only have
    // come from the stored comment, so this fails if the comment is not written or not used. In
    // brass the shininess 28 follows the sixteen colour numbers, while the text form prints it
    // before the emission.
    EXPECT_EQ(unchanged.numbers, brass);
    EXPECT_TRUE(unchanged.notes.empty());

    // Kd made red by hand: the red diffuse, the rest (and the alphas) exact.
    QByteArray edited = QByteArray::fromStdString(mtl);
    // The search includes the newline in front, so that it finds a statement at the start of a
    // line and not "Kd" inside another word or in the comment. The position found is that of this
    // newline.
    const qsizetype kd = edited.indexOf("\nKd ");
    // Searching from kd + 1 steps over the newline just found and stops at the one ending the
    // statement. The length leaves that second newline in place, and the replacement brings back
    // the first, so the number of lines stays the same.
    edited.replace(kd, edited.indexOf('\n', kd + 1) - kd, "\nKd 1 0 0");
    const auto red = importMaterials(edited, Source).at(0);
    // Only the diffuse follows the edit. The ambient keeps its stored alpha of 200 and the
    // specular its 100, which a fallback to the file's values for the whole material would lose.
    EXPECT_EQ(numbers(red), "84 57 7 200 / 255 0 0 255 / 253 240 206 100 / 28 / 0 0 0 255");
    // The note names only the group that differed, so the user can see that the others are still
    // exact.
    EXPECT_EQ(red.notes, QStringList({notUsed.arg("its first comment line", "diffuse")}));

    // three.js JSON: the colour makes the ambient too, so both follow the edit.
    QJsonObject json = QJsonDocument::fromJson(
                           QByteArray::fromStdString(materialThreeJsJson(FormatMaterials::fromNumbers(brass), "u")))
                           .object();
    // Changes the colour and the shininess but leaves the numbers stored in userData as they were,
    // which makes the two disagree.
    json["color"] = 0xff0000;
    json["shininess"] = 100;
    // Written anew by QJsonDocument, so the reader cannot depend on the layout of the exported
    // text. QJsonObject also keeps its keys sorted.
    const auto three = importMaterials(QJsonDocument(json).toJson(), Source).at(0);
    // The edit replaces the ambient's red, green and blue but not its alpha: the JSON has no value
    // for that, so nothing contradicts the stored 200.
    EXPECT_EQ(numbers(three), "255 0 0 200 / 255 0 0 255 / 253 240 206 100 / 100 / 0 0 0 255");
    EXPECT_EQ(three.notes, QStringList({notUsed.arg("its userData", "ambient, diffuse and shininess")}));
}

// The importer also takes the program's own material file and its copied OpenGL code. These go by
// stricter rules than foreign texts: values must be in range and the header must be exact.
TEST(MaterialImport, TheProgramsOwnTextsGoToTheirReaders)
{
    const QByteArray file =
        "#This file contains values off all material parameters\r\n[Ambient]\r\n1\r\n2\r\n3\r\n4\r\n"
        "[Diffuse]\r\n5\r\n6\r\n7\r\n8\r\n[Specular]\r\n9\r\n10\r\n11\r\n12\r\n[Shininess]\r\n128\r\n"
        "[Emission]\r\n13\r\n14\r\n15\r\n16\r\n";
    const std::string expected = "1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 128 / 13 14 15 16";
    EXPECT_EQ(numbers(importMaterials(file, Source).at(0)), expected);
    // Copied code: its comment, not the arrays below it (which say otherwise).
    const QByteArray code = "/* material: 1 2 3 4 / 5 6 7 8 / 9 10 11 12 / 128 / 13 14 15 16 */\n"
                            "static const GLfloat ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};\n"
                            "glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);\n";
    // The array below the comment would give an ambient of 255 255 255 255, so the expected 1 2 3
    // 4 proves that the comment was read. A "// material:" comment in a foreign text, by contrast,
    // yields to values that differ.
    EXPECT_EQ(numbers(importMaterials(code, Source).at(0)), expected);
    // Their rules hold: a number out of range is an error, not a clamp.
    EXPECT_EQ(errorOf(QByteArray(file).replace("\r\n128\r\n", "\r\n200\r\n")),
              "Material file m, line 18: a number from 0 to 128 is expected, not \"200\"");
    // A file with a broken header is still told by its own reader.
    EXPECT_EQ(errorOf(QByteArray(file).replace("#This", "This")),
              "Material file m, line 1: \"#This file contains values off all material parameters\" is expected, not "
              "\"This file contains values off all materi...\"");
}

// Checks importMaterials and looksImportable on the same texts: what fits no format must be
// refused by the one with a message listing the formats, and turned down by the other.
TEST(MaterialImport, TextInNoFormatIsRefused)
{
    const std::string none =
        "Material file m: no material in it: it is neither a material file, nor copied OpenGL "
        "code, nor an MTL file, three.js JSON or code, glTF, nor C or GLSL source that sets a material";
    // The near misses matter most: C source without a material call, and a lone "#" comment, which
    // could begin an MTL file but has no statement.
    for (const char* text : {"", "hello world\n", "int main() { return 0; }\n", "# only a comment\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(errorOf(text), none);
        EXPECT_FALSE(looksImportable(text));
    }
    // looksImportable judges the kind of text and does not promise a successful import: "{}"
    // passes as JSON although it names no type.
    for (const char* text :
         {"newmtl a\n", "{}", "glMaterialf(GL_FRONT, GL_SHININESS, 1);", "new THREE.MeshPhongMaterial()"})
        EXPECT_TRUE(looksImportable(text)) << text;
    // "newmtl a" with its newline is 9 bytes and 64 * 1024 newlines follow, so the text is 9 bytes
    // over the limit. It is otherwise a valid MTL text, so only the size can be the reason for
    // refusing it.
    const QByteArray big = "newmtl a\n" + QByteArray(64 * 1024, '\n');
    EXPECT_EQ(errorOf(big), "Material file m: it is larger than 64 KiB");
    EXPECT_FALSE(looksImportable(big));

    // errorOf cannot be used here, as it calls importMaterials with Source, while the clipboard
    // function takes a QString and puts its own words in front of the message.
    try {
        importClipboardMaterials(QStringLiteral("not a material"));
        // Reached only if nothing was thrown. ADD_FAILURE records the failure without throwing, so
        // the check after this block still runs.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // Only the beginning is fixed here; the reason after the colon is printed if the check
        // fails.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The clipboard holds no material: ")) << e.what();
    }
    // The same call accepts a valid text. at(0) throws on an empty vector where [0] would be
    // undefined, so an import without materials fails the test cleanly.
    EXPECT_EQ(importClipboardMaterials(QStringLiteral("newmtl a\nNs 7")).at(0).numbers.shininess, 7);
}

// The message shown to the user is built from the same ClampedValue entries that the imports
// return, one line each under a heading.
TEST(MaterialImport, ClampMessageListsEachValueOnce)
{
    // The two equal "Kd red" entries must give one line. The order of first appearance is kept,
    // and no newline follows the last entry.
    EXPECT_EQ(clampedValuesText({{"Ns", 900, 128}, {"Kd red", 1.25, 1}, {"Kd red", 1.25, 1}}),
              QStringLiteral("Values outside the sliders' range were set to the nearest end:\n"
                             "Ns: 900 \u2192 128\nKd red: 1.25 \u2192 1"));
}
