/*
 * Covers both directions of copying a material as code: a material becomes OpenGL C text whose
 * first line is a comment with its integers, and clipboard text becomes integers again. The floats
 * are checked by compiling the text, the integers by parsing it. Refused texts are checked against
 * their full error message and against the test that enables the menu's entry.
 */
#include "material/MaterialCode.h"
#include "material/ClipboardMaterial.h"
#include "tests/support/CompiledMaterialCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Sets ambient and diffuse red, green and blue to 52 and 205 of 255. Alpha, specular, emission and
// shininess keep the defaults of TMaterial, which the expected text below shows as 255, 0 0 0, 0 0
// 0 and 0.
TMaterial startMaterial()
{
    TMaterial m;
    for (int c = 0; c < 3; ++c) {
        m.Ambient[c] = 52 / 255.0f;
        m.Diffuse[c] = 205 / 255.0f;
    }
    return m;
}

// Returns the message of a refusal, or a marker that equals no real message, so a text accepted by
// mistake fails the comparison. Other exception types pass through and fail the test.
std::string errorOf(const QString& text)
{
    try {
        parseClipboardMaterial(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<accepted>";
}

} // namespace

TEST(MaterialCode, TextOfTheStartMaterial)
{
    // The comment holds the rounded integers and the arrays the floats: 52 / 255 prints as
    // 0.20392157f. Shininess comes before emission in the comment and in the calls, and is passed
    // as an integer.
    EXPECT_EQ(materialCode(startMaterial()),
              "/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255 */\n"
              "static const GLfloat ambient[4] = {0.20392157f, 0.20392157f, 0.20392157f, 1.0f};\n"
              "static const GLfloat diffuse[4] = {0.8039216f, 0.8039216f, 0.8039216f, 1.0f};\n"
              "static const GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};\n"
              "static const GLfloat emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};\n"
              "glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);\n"
              "glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);\n"
              "glMaterialfv(GL_FRONT, GL_SPECULAR, specular);\n"
              "glMateriali(GL_FRONT, GL_SHININESS, 0);\n"
              "glMaterialfv(GL_FRONT, GL_EMISSION, emission);\n");
}

TEST(MaterialCode, FloatsAreShortestWithPointAndSuffix)
{
    // Each text has just enough digits to give the same float again. A whole mantissa still gets
    // ".0", also before an exponent, and the zero keeps its sign. The float next above 0.5 needs
    // all of 0.50000006, since 0.5000001 would name another one.
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.0f, "0.0f"},      {1.0f, "1.0f"},
        {-0.0f, "-0.0f"},    {1 / 255.0f, "0.003921569f"},
        {0.1f, "0.1f"},      {0.2f, "0.2f"},
        {1e-5f, "1.0e-05f"}, {1.5e-7f, "1.5e-07f"},
        {128.0f, "128.0f"},  {std::nextafter(0.5f, 1.0f), "0.50000006f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(floatLiteral(c.value), c.text);
}

// The compilers read every number back as exactly the float the material
// holds, and the calls come in the view's order. Materials off the slider
// grid too, where a fixed number of digits would round.
TEST(MaterialCode, CompilesAsCAndCxxWithTheExactFloats)
{
    TMaterial odd;
    // Laid out three to a row but handed out four to a colour by i / 4 and i % 4: the seventh
    // value, 0.999f at i = 6, goes to Diffuse[2].
    const float values[16] = {0.1f,         1e-5f,    std::nextafter(1.0f, 0.0f),
                              0.0f,         1 / 3.0f, 2 / 3.0f,
                              0.999f,       0.5f,     1 / 255.0f,
                              254 / 255.0f, 0.7f,     1.0f,
                              0.3f,         0.0f,     1e-7f,
                              0.25f};
    float* colours[4] = {odd.Ambient, odd.Diffuse, odd.Specular, odd.Emission};
    for (int i = 0; i < 16; ++i)
        colours[i / 4][i % 4] = values[i];
    // Differs from the default 0, so a call with a fixed shininess would show.
    odd.Shininess = 77;
    for (const TMaterial& m : {startMaterial(), odd}) {
        const std::string calls = CompiledMaterialCode::Calls(materialCode(m));
        EXPECT_EQ(calls, CompiledMaterialCode::Expected(m));
    }
}

TEST(ClipboardMaterial, TakesFileTextOrCopiedCode)
{
    TMaterial m = startMaterial();
    // Shininess and emission red leave their defaults, so a reader that skipped the last two
    // groups would not get the expected numbers.
    m.Shininess = 100;
    m.Emission[0] = 9 / 255.0f;
    MaterialNumbers expected = materialNumbers(m);

    const QString code = QString::fromStdString(materialCode(m));
    EXPECT_TRUE(looksLikeMaterial(code));
    EXPECT_EQ(parseClipboardMaterial(code), expected);
    // The comment alone carries the material, also with some space around.
    EXPECT_EQ(parseClipboardMaterial(QStringLiteral("  ") + code.section(QLatin1Char('\n'), 0, 0)), expected);

    // The same material in the shape of a file, with plain line feeds and no line end after the
    // last number.
    const QString file = QStringLiteral(
        "#This file contains values off all material parameters\n[Ambient]\n52\n52\n52\n255\n[Diffuse]\n205\n205\n"
        "205\n255\n[Specular]\n0\n0\n0\n255\n[Shininess]\n100\n[Emission]\n9\n0\n0\n255");
    EXPECT_TRUE(looksLikeMaterial(file));
    EXPECT_EQ(parseClipboardMaterial(file), expected);
    // Both spellings of the header are accepted. The replacement works on a copy because the text
    // is used again below.
    EXPECT_TRUE(looksLikeMaterial(QString(file).replace("values off", "values of")));

    // Refused as a whole, and the menu's entry stays disabled for them.
    const struct {
        QString text;
        const char* error;
    } bad[] = {
        {QStringLiteral("hello"),
         "The clipboard holds no material: neither the text of a material file nor code copied by \"Copy material "
         "as OpenGL code\""},
        {QString(),
         "The clipboard holds no material: neither the text of a material file nor code copied by \"Copy material "
         "as OpenGL code\""},
        {QString(file).replace("\n100\n", "\n200\n"),
         "The material text on the clipboard, line 18: a number from 0 to 128 is expected, not \"200\""},
        {QStringLiteral("/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 */"),
         "The material text on the clipboard, line 1: group 5 of the comment should hold 4 numbers, not 3"},
        {QStringLiteral("/* material: 52 52 52 256 / 205 205 205 255 / 0 0 0 255 / 0 / 0 0 0 255 */"),
         "The material text on the clipboard, line 1: a number from 0 to 255 is expected, not \"256\""},
        {QStringLiteral("/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 129 / 0 0 0 255 */"),
         "The material text on the clipboard, line 1: a number from 0 to 128 is expected, not \"129\""},
        {QStringLiteral("/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / x / 0 0 0 255 */"),
         "The material text on the clipboard, line 1: a number from 0 to 128 is expected, not \"x\""},
        {QStringLiteral("/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 0 0 255"),
         "The material text on the clipboard, line 1: the comment does not end with \"*/\""},
        {QStringLiteral("/* material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 0 0 255 */"),
         "The material text on the clipboard, line 1: five groups separated by \"/\" are expected in the comment"},
    };
    // The texts run from no material at all to a single wrong number. One of them lacks both the
    // closing mark and a group, and its message names the closing mark, so that check comes first.
    for (const auto& c : bad) {
        SCOPED_TRACE(c.text.toStdString());
        // A right beginning is not enough: the text with shininess 200 has a good header and still
        // gives false.
        EXPECT_FALSE(looksLikeMaterial(c.text));
        EXPECT_EQ(errorOf(c.text), c.error);
    }
}
