/*
 * Builds C source text for a material: a comment holding its integers, four array definitions,
 * then the calls that use them. The arrays carry the material's own floats, whereas the comment
 * carries the rounded numbers, and only the comment is read back on a paste.
 */
#include "material/MaterialCode.h"

#include "material/SliderScale.h"

#include <charconv>

namespace {

const char* const CommentEnd = "*/";

std::string arrayLine(const char* name, const float (&colour)[4])
{
    std::string line = "static const GLfloat ";
    line += name;
    line += "[4] = {";
    for (int i = 0; i < 4; ++i)
        line += floatLiteral(colour[i]) + (i < 3 ? ", " : "");
    return line + "};\n";
}

} // namespace

std::string floatLiteral(float value)
{
    char buffer[64];
    // Shortest round trip: reads back as exactly this float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // The mantissa is examined apart from the exponent, because ".0" has to go in front of the
    // "e": 1 becomes "1.0f" and 1e-05 becomes "1.0e-05f". Without the point, "1f" would not be
    // valid C.
    const auto exponent = text.find('e');
    const std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') == std::string::npos)
        text.insert(exponent == std::string::npos ? text.size() : exponent, ".0");
    return text + "f";
}

std::string materialCodeComment(const MaterialNumbers& numbers)
{
    return std::string(MaterialCodeCommentStart) + " " + materialNumbersText(numbers) + " " + CommentEnd;
}

std::string materialArrayLine(const char* name, const float (&colour)[4])
{
    return arrayLine(name, colour);
}

std::string materialCode(const TMaterial& material)
{
    std::string code = materialCodeComment(materialNumbers(material)) + "\n";
    // These names must match the ones passed to glMaterialfv below.
    code += arrayLine("ambient", material.Ambient);
    code += arrayLine("diffuse", material.Diffuse);
    code += arrayLine("specular", material.Specular);
    code += arrayLine("emission", material.Emission);
    code += "glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);\n";
    code += "glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);\n";
    code += "glMaterialfv(GL_FRONT, GL_SPECULAR, specular);\n";
    // Shininess is an integer, hence glMateriali and no array.
    code += "glMateriali(GL_FRONT, GL_SHININESS, " + std::to_string(material.Shininess) + ");\n";
    code += "glMaterialfv(GL_FRONT, GL_EMISSION, emission);\n";
    return code;
}
