/*
 * Turns one material into text for other programs: GLSL constants, a Wavefront MTL file, three.js
 * code or JSON, and a C header. The exporters share small helpers: decimal() writes the floats,
 * while hexColour() packs three components into one integer for the two three.js forms. Each
 * exporter also writes the slider numbers themselves, in a leading comment or, for JSON, in
 * userData, because the target formats lose some values. That text must keep its place and layout,
 * since the importers look for it there and prefer it to the converted values.
 */
#include "formats/MaterialExport.h"

#include "material/MaterialCode.h"
#include "material/MaterialNumbers.h"
#include "material/SliderScale.h"

#include <cstdio>

namespace {

// The copied code's float without its "f": "0.20392157", "1.0", "1.0e-05".
// Always with a point or an exponent, so GLSL takes it as a float.
std::string decimal(float value)
{
    // Relies on floatLiteral() ending in exactly one suffix letter; without that suffix,
    // pop_back() would remove a digit.
    std::string text = floatLiteral(value);
    text.pop_back();
    return text;
}

// The numbers of the copied code's first line, after another comment mark.
std::string commentLine(const char* start, const TMaterial& m)
{
    return std::string(start) + " material: " + materialNumbersText(materialNumbers(m)) + "\n";
}

// Writes all four components, alpha included, since the GLSL constants mirror the GL arrays.
std::string glslVec4(const char* name, const float (&colour)[4])
{
    std::string line = "const vec4 ";
    line += name;
    line += " = vec4(";
    // A separator follows the first three components only, so no comma is left before the closing
    // bracket.
    for (int i = 0; i < 4; ++i)
        line += decimal(colour[i]) + (i < 3 ? ", " : "");
    return line + ");\n";
}

// The alpha is left out because these MTL statements take three numbers; materialMtl() writes the
// diffuse alpha separately as "d".
std::string rgb(const char* key, const float (&colour)[4])
{
    return std::string(key) + " " + decimal(colour[0]) + " " + decimal(colour[1]) + " " + decimal(colour[2]) + "\n";
}

// 0xRRGGBB of the sliders' bytes, as three.js takes a colour.
unsigned hexColour(const float (&colour)[4])
{
    // Red is shifted in first and ends up highest: bytes 205, 128, 0 give 0xcd, then 0xcd80, then
    // 0xcd8000. The mask keeps each component within its own eight bits.
    unsigned hex = 0;
    for (int i = 0; i < 3; ++i)
        hex = hex << 8 | unsigned(SliderScale::exportColourValue(colour[i]) & 0xff);
    return hex;
}

std::string hexLiteral(unsigned hex)
{
    // Six digits keep leading zeros, so pure blue is 0x0000ff. Even a full 32-bit value needs only
    // 11 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%06x", hex);
    return text;
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 input stays UTF-8. The unsigned cast
// matters: where char is signed, those bytes would be negative and be taken for control
// characters.
std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

} // namespace

std::string materialGlslConstants(const TMaterial& m)
{
    std::string text = materialCodeComment(materialNumbers(m)) + "\n";
    text += glslVec4("materialAmbient", m.Ambient);
    text += glslVec4("materialDiffuse", m.Diffuse);
    text += glslVec4("materialSpecular", m.Specular);
    text += glslVec4("materialEmission", m.Emission);
    // The integer goes through decimal() to get a point, as in 128.0, because GLSL 1.10 does not
    // convert an int to a float.
    text += "const float materialShininess = " + decimal(static_cast<float>(m.Shininess)) + ";\n";
    return text;
}

std::string materialMtl(const TMaterial& m, std::string_view name)
{
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores, whether char is
    // signed or not.
    std::string token;
    for (const char c : name)
        token += c > ' ' && c < 0x7f ? c : '_';
    if (token.empty())
        token = "material";
    std::string text = commentLine("#", m);
    text += "newmtl " + token + "\n";
    text += rgb("Ka", m.Ambient);
    text += rgb("Kd", m.Diffuse);
    text += rgb("Ks", m.Specular);
    text += rgb("Ke", m.Emission);
    text += "Ns " + std::to_string(m.Shininess) + "\n";
    text += "d " + decimal(m.Diffuse[3]) + "\n";
    text += "illum 2\n";
    return text;
}

std::string materialThreeJsCode(const TMaterial& m)
{
    // "transparent" is true only below full opacity. The reader uses the opacity only when that
    // flag is set, so an opacity of 1 loses nothing by writing false.
    const float opacity = m.Diffuse[3];
    return commentLine("//", m) + "new THREE.MeshPhongMaterial({ color: " + hexLiteral(hexColour(m.Diffuse)) +
           ", specular: " + hexLiteral(hexColour(m.Specular)) + ", emissive: " + hexLiteral(hexColour(m.Emission)) +
           ", shininess: " + std::to_string(m.Shininess) + ", opacity: " + decimal(opacity) +
           ", transparent: " + (opacity < 1.0f ? "true" : "false") + " })\n";
}

std::string materialThreeJsJson(const TMaterial& m, std::string_view uuid)
{
    const float opacity = m.Diffuse[3];
    std::string text = "{\n";
    text += "  \"metadata\": {\n";
    text += "    \"version\": 4.6,\n";
    text += "    \"type\": \"Material\",\n";
    text += "    \"generator\": \"material-settings\"\n";
    text += "  },\n";
    text += "  \"uuid\": " + jsonString(uuid) + ",\n";
    text += "  \"type\": \"MeshPhongMaterial\",\n";
    // JSON has no hexadecimal numbers, so 0xcdcdcd is written as 13487565.
    text += "  \"color\": " + std::to_string(hexColour(m.Diffuse)) + ",\n";
    text += "  \"specular\": " + std::to_string(hexColour(m.Specular)) + ",\n";
    text += "  \"emissive\": " + std::to_string(hexColour(m.Emission)) + ",\n";
    text += "  \"shininess\": " + std::to_string(m.Shininess) + ",\n";
    text += "  \"opacity\": " + decimal(opacity) + ",\n";
    text += std::string("  \"transparent\": ") + (opacity < 1.0f ? "true" : "false") + ",\n";
    // JSON has no comments: the sliders travel in userData, which three.js
    // keeps with the material, so reading the file back gives every slider.
    text += "  \"userData\": {\"material\": " + jsonString(materialNumbersText(materialNumbers(m))) + "}\n";
    text += "}\n";
    return text;
}

std::string materialCHeader(const TMaterial& m)
{
    // The numbers come before the include guard because the importer looks for them in a leading
    // comment.
    std::string text = materialCodeComment(materialNumbers(m)) + "\n";
    text += "#ifndef MATERIAL_SETTINGS_MATERIAL_H\n";
    text += "#define MATERIAL_SETTINGS_MATERIAL_H\n\n";
    text += "#include <GL/gl.h>\n\n";
    text += materialArrayLine("materialAmbient", m.Ambient);
    text += materialArrayLine("materialDiffuse", m.Diffuse);
    text += materialArrayLine("materialSpecular", m.Specular);
    text += materialArrayLine("materialEmission", m.Emission);
    text += "\n/* Sets the material of the front faces, in the order the view applies it. */\n";
    text += "static inline void applyMaterial(void)\n{\n";
    text += "    glMaterialfv(GL_FRONT, GL_AMBIENT, materialAmbient);\n";
    text += "    glMaterialfv(GL_FRONT, GL_DIFFUSE, materialDiffuse);\n";
    text += "    glMaterialfv(GL_FRONT, GL_SPECULAR, materialSpecular);\n";
    text += "    glMateriali(GL_FRONT, GL_SHININESS, " + std::to_string(m.Shininess) + ");\n";
    text += "    glMaterialfv(GL_FRONT, GL_EMISSION, materialEmission);\n";
    text += "}\n\n";
    text += "#endif\n";
    return text;
}
