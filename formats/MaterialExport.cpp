/*
 * Writes one material's settings as text for other programs: GLSL constants, an MTL file, three.js
 * code or JSON, and a C header. Each writer puts the full slider numbers in the text, as a leading
 * comment or in the JSON's userData, then appends the format's own statements from the same
 * TMaterial. Colours in three.js output pass through SliderScale to bytes, while GLSL and MTL
 * values go through decimal(). Nothing is shared between calls. importMaterials runs the MTL and
 * three.js code writers again on stored numbers and reads the result, so their layout must change
 * together with the readers.
 */
#include "formats/MaterialExport.h"

#include "material/MaterialCode.h"
#include "material/MaterialNumbers.h"
#include "material/SliderScale.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// The copied code's float without its "f": "0.20392157", "1.0", "1.0e-05".
// Always with a point or an exponent, so GLSL takes it as a float.
std::string decimal(float value)
{
    // The last character is dropped unseen, so floatLiteral has to end its text with the suffix.
    std::string text = floatLiteral(value);
    text.pop_back();
    return text;
}

// The numbers of the copied code's first line, after another comment mark.
std::string commentLine(const char* start, const TMaterial& m)
{
    return std::string(start) + " material: " + materialNumbersText(materialNumbers(m)) + "\n";
}

std::string glslVec4(const char* name, const float (&colour)[4])
{
    std::string line = "const vec4 ";
    line += name;
    line += " = vec4(";
    for (int i = 0; i < 4; ++i)
        line += decimal(colour[i]) + (i < 3 ? ", " : "");
    return line + ");\n";
}

// The fourth component is left out: the callers' MTL statements take red, green and blue only.
std::string rgb(const char* key, const float (&colour)[4])
{
    return std::string(key) + " " + decimal(colour[0]) + " " + decimal(colour[1]) + " " + decimal(colour[2]) + "\n";
}

// 0xRRGGBB of the sliders' bytes, as three.js takes a colour.
unsigned hexColour(const float (&colour)[4])
{
    // Red is shifted in first and ends up highest: bytes cd, cd, cd grow as 0xcd, 0xcdcd,
    // 0xcdcdcd. The mask keeps a component from spilling into its neighbour, and the loop stops
    // before the alpha.
    unsigned hex = 0;
    for (int i = 0; i < 3; ++i)
        hex = hex << 8 | unsigned(SliderScale::exportColourValue(colour[i]) & 0xff);
    return hex;
}

std::string hexLiteral(unsigned hex)
{
    char text[16];
    // Padding to six digits keeps leading zero bytes: pure blue is 0x0000ff, not 0xff.
    std::snprintf(text, sizeof text, "0x%06x", hex);
    return text;
}

} // namespace

// The result includes the surrounding quotes, so callers add none. Bytes from 0x20 up are copied
// as they are, UTF-8 sequences included, so the output is valid UTF-8 only if the input is.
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

std::string materialGlslConstants(const TMaterial& m)
{
    std::string text = materialCodeComment(materialNumbers(m)) + "\n";
    text += glslVec4("materialAmbient", m.Ambient);
    text += glslVec4("materialDiffuse", m.Diffuse);
    text += glslVec4("materialSpecular", m.Specular);
    text += glslVec4("materialEmission", m.Emission);
    // Shininess goes through decimal() to gain a point, 128 giving 128.0, because GLSL 1.10 does
    // not convert an int to a float by itself.
    text += "const float materialShininess = " + decimal(static_cast<float>(m.Shininess)) + ";\n";
    return text;
}

std::string materialMtl(const TMaterial& m, std::string_view name)
{
    // Replacement is per byte, so a two-byte UTF-8 letter gives two underscores. The range test
    // rejects such bytes whether char is signed or not, and a line break in the name cannot split
    // the newmtl statement.
    std::string token;
    for (const char c : name)
        token += c > ' ' && c < 0x7f ? c : '_';
    if (token.empty())
        token = "material";
    std::string text = commentLine("#", m);
    text += "# MTL has no alpha for the ambient, specular and emission: they are kept only in the line above.\n";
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
    // three.js blends by opacity only when transparent is set, so both are derived from this one
    // value.
    const float opacity = m.Diffuse[3];
    return commentLine("//", m) +
           "// three.js's Phong material has no ambient colour and no alpha but the opacity (the diffuse alpha): the "
           "ambient and the other alphas are kept only in the line above.\n" +
           "new THREE.MeshPhongMaterial({ color: " + hexLiteral(hexColour(m.Diffuse)) +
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
    text += "    \"generator\": \"material-settings\",\n";
    // JSON has no comments: what the format cannot hold is said here.
    text += "    \"comment\": \"three.js's Phong material has no ambient colour and no alpha but the opacity (the "
            "diffuse alpha): the ambient and the other alphas are kept only in userData\"\n";
    text += "  },\n";
    text += "  \"uuid\": " + jsonString(uuid) + ",\n";
    text += "  \"type\": \"MeshPhongMaterial\",\n";
    // JSON has no hexadecimal numbers, so colours are written in decimal: 0xcdcdcd becomes
    // 13487565.
    text += "  \"color\": " + std::to_string(hexColour(m.Diffuse)) + ",\n";
    text += "  \"specular\": " + std::to_string(hexColour(m.Specular)) + ",\n";
    text += "  \"emissive\": " + std::to_string(hexColour(m.Emission)) + ",\n";
    text += "  \"shininess\": " + std::to_string(m.Shininess) + ",\n";
    text += "  \"opacity\": " + decimal(opacity) + ",\n";
    // The std::string is needed here: without it both operands would be char pointers, which
    // cannot be added.
    text += std::string("  \"transparent\": ") + (opacity < 1.0f ? "true" : "false") + ",\n";
    // JSON has no comments: the sliders travel in userData, which three.js
    // keeps with the material, so reading the file back gives every slider.
    text += "  \"userData\": {\"material\": " + jsonString(materialNumbersText(materialNumbers(m))) + "}\n";
    text += "}\n";
    return text;
}

namespace {

// The words of a material's name in ASCII letters and digits: "Black plastic"
// gives "Black", "plastic".
std::vector<std::string> nameWords(std::string_view name)
{
    // Starting with one empty word keeps back() valid. A separator opens a new word only when the
    // last one has letters, so runs of blanks or punctuation leave at most one empty word, at the
    // end, which is removed below. The result is never empty: "18k gold" gives "material", "18k",
    // "gold".
    std::vector<std::string> words(1);
    for (const char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letter)
            words.back() += c;
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty())
        words.pop_back();
    // An identifier starts with a letter.
    if (words.empty() || (words.front()[0] >= '0' && words.front()[0] <= '9'))
        words.insert(words.begin(), "material");
    return words;
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

std::string materialCHeader(const TMaterial& m, std::string_view name)
{
    // Names from the material's name, so that headers of several materials
    // live in one program: "Black plastic" gives blackPlasticAmbient and
    // applyBlackPlastic(). The guard adds the numbers' hash (FNV-1a), so two
    // different materials of one name are not taken for one header.
    const std::vector<std::string> words = nameWords(name);
    std::string prefix, function = "apply", guard = "MATERIAL_SETTINGS_";
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (std::size_t i = 0; i < words[w].size(); ++i) {
            const char c = words[w][i];
            // The first word is lowered whole, later ones only get a capital: "PVC red" gives
            // pvcRed, applyPVCRed and the guard part PVC_RED_.
            prefix += i == 0 && w > 0 ? upper(c) : (w == 0 ? lower(c) : c);
            function += i == 0 ? upper(c) : c;
            guard += upper(c);
        }
        guard += '_';
    }
    // The unsigned 32-bit product wraps, as FNV-1a requires, and the cast stops a signed char from
    // setting the upper bits. Equal name and numbers give the same guard, so including one header
    // twice stays harmless.
    std::uint32_t hash = 2166136261u;
    for (const char c : materialNumbersText(materialNumbers(m)))
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", unsigned(hash));
    guard += std::string(hex) + "_H";

    std::string text = materialCodeComment(materialNumbers(m)) + "\n";
    text += "#ifndef " + guard + "\n";
    text += "#define " + guard + "\n\n";
    text += "#include <GL/gl.h>\n\n";
    text += materialArrayLine((prefix + "Ambient").c_str(), m.Ambient);
    text += materialArrayLine((prefix + "Diffuse").c_str(), m.Diffuse);
    text += materialArrayLine((prefix + "Specular").c_str(), m.Specular);
    text += materialArrayLine((prefix + "Emission").c_str(), m.Emission);
    text += "\n/* Sets the material of the front faces, in the order the view applies it. */\n";
    // static inline lets several source files include the header without duplicate symbols when
    // linking; (void) makes it a full prototype in C.
    text += "static inline void " + function + "(void)\n{\n";
    text += "    glMaterialfv(GL_FRONT, GL_AMBIENT, " + prefix + "Ambient);\n";
    text += "    glMaterialfv(GL_FRONT, GL_DIFFUSE, " + prefix + "Diffuse);\n";
    text += "    glMaterialfv(GL_FRONT, GL_SPECULAR, " + prefix + "Specular);\n";
    // Shininess is a single integer written straight into the call, hence glMateriali and no fifth
    // array.
    text += "    glMateriali(GL_FRONT, GL_SHININESS, " + std::to_string(m.Shininess) + ");\n";
    text += "    glMaterialfv(GL_FRONT, GL_EMISSION, " + prefix + "Emission);\n";
    text += "}\n\n";
    text += "#endif\n";
    return text;
}
