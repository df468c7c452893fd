#pragma once

// What the readers of formats/ share: the material they fill, the errors they
// raise, number parsing, and a tokenizer for C-like code (C, C++, GLSL,
// JavaScript). Internal to formats/.

#include "formats/ImportedMaterial.h"
#include "material/Material.h"

#include <QString>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace Import {

// Parameters in the order the material file writes them.
enum Colour { Ambient = 0, Diffuse = 1, Specular = 2, Emission = 3 };

// A material as the text sets it, in OpenGL's units, starting from OpenGL's
// initial values. A later set of a value replaces an earlier one, and with it
// any clamp the earlier one reported.
class MaterialBuilder {
public:
    MaterialBuilder();
    // Component 0..3: red, green, blue, alpha. What names the parameter for
    // the clamp message; the component's name is added ("Kd red").
    void setComponent(Colour colour, int component, double value, const QString& what);
    // The red, green and blue of a colour; alpha stays.
    void setRgb(Colour colour, const std::array<double, 3>& rgb, const QString& what);
    // A value that is only the alpha of one colour ("d", "opacity"): the
    // message names it alone.
    void setAlpha(Colour colour, double value, const QString& what);
    // An alpha given as its transparency, 1 - alpha (MTL's Tr): the clamp
    // is of the transparency, as the text gave it.
    void setTransparency(Colour colour, double value, const QString& what);
    void setShininess(double value, const QString& what);
    // A colour component as glMaterialiv takes it: the integer Given, cut to
    // GL's int range, mapped as GL maps it (the int range onto -1..1). The
    // clamp message shows the integer as the text gave it and as taken.
    void setIntegerComponent(Colour colour, int component, double given, const QString& what);
    // The same material but for its numbers: a later set wins, as above.
    void setNumbers(const MaterialNumbers& numbers);

    ImportedMaterial finish(const QString& name) const;

private:
    void set(int slot, double value, double max, QString what, bool inverted = false);

    // 16 colour components in the file's order of colours (ambient,
    // diffuse, specular, emission), then the shininess.
    std::array<int, 17> values{};
    std::array<int, 17> written{}; // see ImportedMaterial::asWritten
    std::array<std::optional<ClampedValue>, 17> clamps;
};

// The exact numbers an export stores beside the values its format shows
// (MTL's first comment line, three.js's userData, glTF's extras) are used only
// where they agree with the file's own values, so that an edit made since in
// another program is not undone. Read is the file as its own values give it;
// StoredAsWritten is the asWritten of what the same reader gives for the text
// the export writes for Stored. Slot by slot, where Read's asWritten agrees
// with it, Stored's
// number is taken (it holds what the format cannot: the alphas, three.js's
// ambient); elsewhere the file's value stays, and a note in Read says which
// parameters, naming Where the numbers were stored ("its first comment line").
void takeStoredNumbers(ImportedMaterial& read, const MaterialNumbers& stored, const MaterialNumbers& storedAsWritten,
                       const QString& where);

// The material the sliders make of the numbers: what an export of them is
// written from.
TMaterial materialOf(const MaterialNumbers& numbers);

// A name or other text of the file: UTF-8, or Latin-1 where it is not valid
// UTF-8 (older exporters write their system's 8-bit names).
QString textOf(std::string_view bytes);

// "a", "a and b", "a, b and c"; past Most items, the first Most and "N more",
// so that a note on a long file stays short.
QString listed(const QStringList& items, qsizetype most = 5);

[[noreturn]] void fail(const QString& source, int line, const QString& what);
[[noreturn]] void fail(const QString& source, const QString& what);

// A piece of text as a message quotes it: cut after 40 characters.
QString quoted(std::string_view text);

// A decimal or exponent number as C, MTL and JSON write it ("1", "-0.5",
// ".5", "1e-3"); nothing for anything else, also for an infinity or NaN.
std::optional<double> parseDecimal(std::string_view text);

// The numbers of a "material: 52 52 52 255 / 205 205 205 255 / 0 0 0 255 / 0 /
// 0 0 0 255" comment after its "material:"; an error naming Line otherwise.
MaterialNumbers parseNumbersComment(std::string_view body, const QString& source, int line);

// Finds a "// material: ..." line (or one after Mark, "#" in MTL) among the
// comment lines that start the text, and reads its numbers.
std::optional<MaterialNumbers> leadingNumbersComment(std::string_view text, const QString& source,
                                                     std::string_view mark = "//");

struct Token {
    enum Kind { Identifier, Number, String, Punct } kind;
    std::string_view text; // a string without its quotes
    int line;
};

// C-like tokens: comments are skipped, strings ('', "", ``) become one token
// each, every other character is punctuation. An unclosed block comment is an
// error naming the line it starts on.
std::vector<Token> tokenize(std::string_view text, const QString& source);

// The text with every backslash-newline removed, as the C preprocessor joins
// continued lines before anything else; the newlines removed are put back at
// the end of the joined line, so every line keeps its number (that of the
// line it starts on).
std::string joinContinuedLines(std::string_view text);

// A number token's value: decimal, hex (0x1F) or octal integers and decimal
// floats, with C's suffixes (f, F, l, L, u, U). Nothing when it is none.
std::optional<double> numberValue(std::string_view token);

// The readers. Each returns the materials or throws as importMaterials does;
// readThreeCode returns none for code that makes no three.js material.
std::vector<ImportedMaterial> readMtl(std::string_view text, const QString& source);
std::vector<ImportedMaterial> readThreeJson(const QByteArray& text, const QString& source);
std::vector<ImportedMaterial> readThreeCode(std::string_view text, const QString& source);
std::vector<ImportedMaterial> readCSource(std::string_view text, const QString& source);
// A .gltf's JSON or a .glb's bytes: every material, in order.
std::vector<ImportedMaterial> readGltf(const QByteArray& bytes, const QString& source);

// Cheap tests of the shape, in the order importMaterials tries them.
// A GLB's magic, or a JSON object with an "asset" object.
bool looksLikeGltf(const QByteArray& text);
// How many entries a glTF asset's "materials" has; -1 for what is no glTF or
// too broken to tell.
qsizetype gltfMaterialCount(const QByteArray& bytes);
bool looksLikeThreeJson(std::string_view text);
bool looksLikeThreeCode(std::string_view text);
bool looksLikeCSource(std::string_view text);
bool looksLikeMtl(std::string_view text);

} // namespace Import
