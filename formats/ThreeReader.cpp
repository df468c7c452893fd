// three.js materials: the JSON of Material.toJSON() (one material, or the
// "materials" of a scene or mesh's toJSON()) and the constructor calls of
// code, for MeshPhongMaterial, MeshLambertMaterial and MeshBasicMaterial; the
// other kinds have no counterpart in fixed-function lighting and are left out,
// with a note. What a text does not set is the constructed material's default,
// as three.js's constructor and MaterialLoader leave it. three.js lights the
// ambient term of Phong and Lambert with the material's colour, so the ambient
// takes the colour as the diffuse does. The opacity is the diffuse alpha (the
// alpha GL lighting gives a vertex), and only when the material is
// transparent: three.js draws an opaque material opaque whatever its opacity.
// Lambert materials have no specular highlight: their specular and shininess
// are OpenGL's 0. A Basic material is unlit: its colour is the emission, and
// the ambient, diffuse and specular are black.

#include "formats/ImportSupport.h"
#include "formats/MaterialExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <map>

namespace Import {

namespace {

enum class Kind { Phong, Lambert, Basic, Other };

Kind kindOf(std::string_view type)
{
    if (type == "MeshPhongMaterial")
        return Kind::Phong;
    if (type == "MeshLambertMaterial")
        return Kind::Lambert;
    if (type == "MeshBasicMaterial")
        return Kind::Basic;
    return Kind::Other;
}

const char* const ReadKinds = "MeshPhongMaterial, MeshLambertMaterial or MeshBasicMaterial";
const char* const ReadKindsAll = "MeshPhongMaterial, MeshLambertMaterial and MeshBasicMaterial";

// How each kind read reaches the sliders, as the choice dialog says it.
QString conversionOf(Kind kind)
{
    switch (kind) {
    case Kind::Phong:
        return QStringLiteral("MeshPhongMaterial: the ambient takes the colour, as three.js lights it.");
    case Kind::Lambert:
        return QStringLiteral("MeshLambertMaterial: the ambient takes the colour; it has no highlight, so the "
                              "specular and shininess are 0.");
    case Kind::Basic:
        return QStringLiteral("MeshBasicMaterial: it is unlit, so its colour is the emission and the ambient, "
                              "diffuse and specular are black.");
    case Kind::Other:
        break;
    }
    return {};
}

// What a three.js material sets, as read from either form; what it does not
// set is its constructor's default (for MeshPhongMaterial: color 0xffffff,
// specular 0x111111, shininess 30, emissive 0, opacity 1).
struct ThreeMaterial {
    Kind kind = Kind::Phong;
    QString type;
    QString name;
    int line = 0;
    std::array<double, 3> color{1, 1, 1};
    std::array<double, 3> specular{17 / 255.0, 17 / 255.0, 17 / 255.0};
    std::array<double, 3> emissive{0, 0, 0};
    double shininess = 30;
    double opacity = 1;
    double emissiveIntensity = 1;
    bool transparent = false;
    QStringList maps; // texture maps set, with their line where known
};

// Splits the integer into components from 0 to 1: 0xff8000 gives 1, 128/255 and 0. Callers check
// the range first, since converting a negative or too large double to unsigned is undefined.
std::array<double, 3> fromHex(double value)
{
    const auto bits = static_cast<unsigned>(value);
    return {((bits >> 16) & 0xFF) / 255.0, ((bits >> 8) & 0xFF) / 255.0, (bits & 0xFF) / 255.0};
}

// Refuses fractions as well as values outside 24 bits. NaN fails too, because its comparisons are
// false.
bool isHexColour(double value)
{
    return value >= 0 && value <= 0xFFFFFF && std::floor(value) == value;
}

ImportedMaterial build(const ThreeMaterial& m)
{
    MaterialBuilder builder;
    std::array<double, 3> emission = m.emissive;
    for (double& c : emission)
        c *= m.emissiveIntensity;
    if (m.kind == Kind::Basic) {
        builder.setRgb(Ambient, {0, 0, 0}, QStringLiteral("color"));
        builder.setRgb(Diffuse, {0, 0, 0}, QStringLiteral("color"));
        builder.setRgb(Emission, m.color, QStringLiteral("color"));
    } else {
        builder.setRgb(Ambient, m.color, QStringLiteral("color"));
        builder.setRgb(Diffuse, m.color, QStringLiteral("color"));
        builder.setRgb(Emission, emission, QStringLiteral("emissive"));
    }
    if (m.transparent)
        builder.setAlpha(Diffuse, m.opacity, QStringLiteral("opacity"));
    if (m.kind == Kind::Phong) {
        builder.setRgb(Specular, m.specular, QStringLiteral("specular"));
        builder.setShininess(m.shininess, QStringLiteral("shininess"));
    }
    ImportedMaterial imported = builder.finish(m.name);
    imported.line = m.line;
    imported.kind = m.type;
    imported.converted = conversionOf(m.kind);
    if (!m.maps.isEmpty())
        imported.notes << QStringLiteral("Texture maps are not read: %1.").arg(listed(m.maps));
    return imported;
}

ThreeMaterial withDefaults(Kind kind, const QString& type)
{
    ThreeMaterial m;
    m.kind = kind;
    m.type = type;
    return m;
}

bool isMapKey(std::string_view key)
{
    return key.size() >= 3 && (key.substr(key.size() - 3) == "Map" || key.substr(key.size() - 3) == "map");
}

// The note every material read gets about those left out.
void noteLeftOut(std::vector<ImportedMaterial>& materials, const QStringList& leftOut)
{
    if (leftOut.isEmpty())
        return;
    const QString note =
        QStringLiteral("Left out, having no counterpart in OpenGL's fixed-function lighting: %1.").arg(listed(leftOut));
    for (ImportedMaterial& m : materials)
        m.notes << note;
}

QString describedMaterial(const QString& type, const QString& name, int line)
{
    QString text = type.left(40);
    if (!name.isEmpty())
        text += QStringLiteral(" \"") + name.left(40) + QLatin1Char('"');
    if (line > 0)
        text += QStringLiteral(" (line %1)").arg(line);
    return text;
}

// "#rgb" or "#rrggbb".
std::optional<std::array<double, 3>> fromCss(std::string_view text)
{
    // The sizes include the "#". Other CSS notations, such as colour names or rgb(), give no
    // value, and the caller reports them.
    if (text.empty() || text[0] != '#' || (text.size() != 4 && text.size() != 7))
        return std::nullopt;
    bool ok = false;
    unsigned value = QString::fromLatin1(text.data() + 1, qsizetype(text.size() - 1)).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // Multiplying by 0x11 in each byte's place does the doubling: 0xF * 0x110000 is 0xFF0000, and
    // 8 * 0x1100 is 0x8800.
    if (text.size() == 4) // each digit doubled: #f80 is #ff8800
        value = ((value >> 8) & 0xF) * 0x110000 + ((value >> 4) & 0xF) * 0x1100 + (value & 0xF) * 0x11;
    return fromHex(value);
}

// The code's object literal: key: value pairs with values as written.
class CodeReader {
public:
    // Keeps references to both arguments, so they must outlive the reader. The token list must not
    // be empty, because errors at the end take their line from the last token.
    CodeReader(const std::vector<Token>& tokens, const QString& source) : t(tokens), source(source) {}

    // The constructor's arguments at the "(" at At, over M's defaults.
    ThreeMaterial read(std::size_t at, ThreeMaterial m)
    {
        i = at;
        expect("(");
        if (isPunct(")"))
            return m; // no parameters: all defaults
        expect("{");
        while (!isPunct("}")) {
            if (i >= t.size())
                fail(source, t.back().line, QStringLiteral("the material's parameters are not closed by \"}\""));
            const Token& key = t[i++];
            if (key.kind != Token::Identifier && key.kind != Token::String)
                fail(source, key.line, QStringLiteral("a parameter name is expected, not ") + quoted(key.text));
            expect(":");
            const std::string_view k = key.text;
            if (k == "color")
                m.color = colour(k);
            else if (k == "specular")
                m.specular = colour(k);
            else if (k == "emissive")
                m.emissive = colour(k);
            else if (k == "shininess")
                m.shininess = number(k);
            else if (k == "opacity")
                m.opacity = number(k);
            else if (k == "emissiveIntensity")
                m.emissiveIntensity = number(k);
            else if (k == "transparent")
                m.transparent = boolean(k);
            else if (k == "name" && i < t.size() && t[i].kind == Token::String) {
                m.name = textOf(t[i].text);
                ++i;
            } else {
                if (isMapKey(k) && !isIdentifier("null"))
                    m.maps << name(k) + QStringLiteral(" (line %1)").arg(key.line);
                skipValue();
            }
            if (isPunct(","))
                ++i;
            else if (!isPunct("}"))
                fail(source, line(),
                     QStringLiteral("\",\" or \"}\" is expected after %1")
                         .arg(QString::fromUtf8(k.data(), qsizetype(k.size()))));
        }
        return m;
    }

    // The token read last: the arguments' closing "}" or ")".
    std::size_t position() const { return i; }

private:
    // Past the end there is no current token, so the last one gives the line.
    int line() const { return i < t.size() ? t[i].line : t.back().line; }

    bool isPunct(std::string_view p) const { return i < t.size() && t[i].kind == Token::Punct && t[i].text == p; }
    bool isIdentifier(std::string_view p) const
    {
        return i < t.size() && t[i].kind == Token::Identifier && t[i].text == p;
    }

    // Moves on only after a match; on failure the cursor still points at the token that the
    // message quotes.
    void expect(std::string_view p)
    {
        if (!isPunct(p))
            fail(source, line(),
                 QStringLiteral("\"%1\" is expected, not ").arg(QLatin1String(p.data(), qsizetype(p.size()))) +
                     (i < t.size() ? quoted(t[i].text) : QStringLiteral("the end")));
        ++i;
    }

    QString name(std::string_view key) const { return QString::fromUtf8(key.data(), qsizetype(key.size())); }

    // Quotes the token under the cursor, so callers must leave the cursor on the offending token.
    // Being noreturn, it lets number(), boolean() and colour() end without a return value.
    [[noreturn]] void badValue(std::string_view key, const QString& expected)
    {
        fail(source, line(),
             name(key) + QStringLiteral(" should be ") + expected + QStringLiteral(", not ") +
                 (i < t.size() ? quoted(t[i].text) : QStringLiteral("the end")));
    }

    // A signed number literal.
    std::optional<double> literal()
    {
        // The tokenizer gives a sign as its own token. If no number follows it, the cursor goes
        // back to the sign, so a failed try consumes nothing and the caller can report the value
        // from its start.
        const std::size_t start = i;
        bool negative = false;
        if (isPunct("-") || isPunct("+")) {
            negative = t[i].text == "-";
            ++i;
        }
        if (i < t.size() && t[i].kind == Token::Number)
            if (const auto value = numberValue(t[i].text)) {
                ++i;
                return negative ? -*value : *value;
            }
        i = start;
        return std::nullopt;
    }

    double number(std::string_view key)
    {
        if (const auto value = literal())
            return *value;
        badValue(key, QStringLiteral("a number"));
    }

    bool boolean(std::string_view key)
    {
        if (isIdentifier("true") || isIdentifier("false"))
            return t[i++].text == "true";
        badValue(key, QStringLiteral("true or false"));
    }

    // 0xRRGGBB, "#rrggbb", or new THREE.Color(0xRRGGBB | "#rrggbb" | r, g, b).
    std::array<double, 3> colour(std::string_view key)
    {
        const QString expected = QStringLiteral("a colour such as 0xffffff");
        if (i < t.size() && t[i].kind == Token::String) {
            if (const auto css = fromCss(t[i].text)) {
                ++i;
                return *css;
            }
            badValue(key, expected);
        }
        if (isIdentifier("new")) {
            ++i;
            // The prefix is optional: code that imports the class by name writes "new Color(...)".
            if (isIdentifier("THREE")) {
                ++i;
                expect(".");
            }
            if (!isIdentifier("Color"))
                badValue(key, expected);
            ++i;
            expect("(");
            std::array<double, 3> rgb{};
            if (i < t.size() && t[i].kind == Token::String) {
                const auto css = fromCss(t[i].text);
                if (!css)
                    badValue(key, expected);
                rgb = *css;
                ++i;
            } else {
                std::vector<double> args;
                // Stops at the first thing that is not a number or has no comma after it. "new
                // THREE.Color()" therefore leaves the list empty and is refused below.
                while (const auto value = literal()) {
                    args.push_back(*value);
                    if (!isPunct(","))
                        break;
                    ++i;
                }
                // A single number must be a whole 24-bit colour, while three are components used
                // as written: (1, 0.5, 0) is not divided by 255. Any other count is an error.
                if (args.size() == 1 && isHexColour(args[0]))
                    rgb = fromHex(args[0]);
                else if (args.size() == 3)
                    rgb = {args[0], args[1], args[2]};
                else
                    badValue(key, expected);
            }
            expect(")");
            return rgb;
        }
        const auto value = literal();
        // A negative number or a fraction is a valid literal but no colour.
        if (!value || !isHexColour(*value)) {
            // literal() has already moved past the number, so the cursor steps back to let the
            // message quote it. Without a value it has not moved.
            if (value)
                --i;
            badValue(key, expected);
        }
        return fromHex(*value);
    }

    // Any value this reader does not need: up to the next "," or "}" outside
    // brackets.
    void skipValue()
    {
        // Depth counts open brackets of all three kinds together. In "map: load(a, {b: 1}), color:
        // 0" the commas and the brace inside the call are passed over, and the scan stops at the
        // comma before "color".
        int depth = 0;
        while (i < t.size()) {
            if (t[i].kind == Token::Punct) {
                const char c = t[i].text[0];
                // The delimiter is left for read(), which needs it to tell whether another
                // parameter follows. If the tokens run out instead, read() reports the missing
                // delimiter.
                if (depth == 0 && (c == ',' || c == '}'))
                    return;
                if (c == '(' || c == '[' || c == '{')
                    ++depth;
                else if (c == ')' || c == ']' || c == '}')
                    --depth;
            }
            ++i;
        }
    }

    const std::vector<Token>& t;
    const QString& source;
    std::size_t i = 0;
};

// "Mesh" and "Material" take 12 characters, so a longer name is required to have something between
// them, as in MeshBasicMaterial. It also matches types that are not read, so that these can be
// named in an error.
bool isMeshMaterial(std::string_view name)
{
    return name.size() > 12 && name.substr(0, 4) == "Mesh" && name.substr(name.size() - 8) == "Material";
}

} // namespace

// Looks only at the first character that is not a blank, so C code in braces passes as well;
// importMaterials() adds a real parse before relying on it.
bool looksLikeThreeJson(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

namespace {

// The values of one material object of the JSON, over its kind's defaults.
ThreeMaterial jsonMaterial(const QJsonObject& object, Kind kind, const QString& type, const QString& source)
{
    ThreeMaterial m = withDefaults(kind, type);
    m.name = object.value(QLatin1String("name")).toString();
    auto number = [&](const char* key) -> std::optional<double> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isDouble())
            fail(source, QStringLiteral("\"%1\" should be a number").arg(QLatin1String(key)));
        return value.toDouble();
    };
    auto colour = [&](const char* key, std::array<double, 3>& into) {
        const auto value = number(key);
        if (!value)
            return;
        if (!isHexColour(*value))
            fail(source, QStringLiteral("\"%1\" should be a colour from 0 to 16777215 (0xffffff), not %2")
                             .arg(QLatin1String(key), QString::number(*value, 'g', 12)));
        into = fromHex(*value);
    };
    colour("color", m.color);
    colour("specular", m.specular);
    colour("emissive", m.emissive);
    m.shininess = number("shininess").value_or(m.shininess);
    m.opacity = number("opacity").value_or(m.opacity);
    m.emissiveIntensity = number("emissiveIntensity").value_or(m.emissiveIntensity);
    const QJsonValue transparent = object.value(QLatin1String("transparent"));
    if (!transparent.isUndefined() && !transparent.isBool())
        fail(source, QStringLiteral("\"transparent\" should be true or false"));
    m.transparent = transparent.toBool();
    // A map is the uuid of its texture.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QByteArray key = it.key().toUtf8();
        if (isMapKey(std::string_view(key.constData(), std::size_t(key.size()))) && it.value().isString())
            m.maps << it.key();
    }
    return m;
}

// The line a material object starts on, found by its uuid (toJSON gives each
// its own); 0 when it has none.
int lineOf(const QByteArray& text, const QJsonObject& object)
{
    const QString uuid = object.value(QLatin1String("uuid")).toString();
    if (uuid.isEmpty())
        return 0;
    const qsizetype at = text.indexOf(QByteArray("\"") + uuid.toUtf8() + '"');
    if (at < 0)
        return 0;
    // The start of the object: the last "{" before its uuid.
    const qsizetype brace = text.lastIndexOf('{', at);
    return 1 + int(text.left(brace < 0 ? at : brace).count('\n'));
}

} // namespace

std::vector<ImportedMaterial> readThreeJson(const QByteArray& text, const QString& source)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        const int line = 1 + int(text.left(error.offset).count('\n'));
        fail(source, line, QStringLiteral("the JSON is not valid: ") + error.errorString());
    }
    const QJsonObject root = document.object();
    // One material (Material.toJSON()), or the materials of a scene or mesh.
    std::vector<QJsonObject> objects;
    const QJsonValue list = root.value(QLatin1String("materials"));
    const bool scene = root.value(QLatin1String("type")).isUndefined() && list.isArray();
    if (scene) {
        for (const QJsonValue& value : list.toArray())
            if (value.isObject())
                objects.push_back(value.toObject());
    } else {
        objects.push_back(root);
    }
    std::vector<ImportedMaterial> materials;
    QStringList leftOut;
    for (const QJsonObject& object : objects) {
        const QString type = object.value(QLatin1String("type")).toString();
        const QByteArray typeBytes = type.toUtf8();
        const Kind kind = kindOf(std::string_view(typeBytes.constData(), std::size_t(typeBytes.size())));
        const int line = objects.size() > 1 ? lineOf(text, object) : 0;
        if (kind == Kind::Other) {
            leftOut << describedMaterial(type.isEmpty() ? QStringLiteral("a material without a type") : type,
                                         object.value(QLatin1String("name")).toString(), line);
            continue;
        }
        ThreeMaterial m = jsonMaterial(object, kind, type, source);
        m.line = line;
        ImportedMaterial imported = build(m);
        // Our own export keeps every slider in userData, which three.js
        // carries along untouched: the ambient and the alphas come back too,
        // where the file's own values still agree with them.
        const QJsonValue numbers = object.value(QLatin1String("userData")).toObject().value(QLatin1String("material"));
        if (numbers.isString()) {
            const QByteArray body = numbers.toString().toUtf8();
            const MaterialNumbers stored =
                parseNumbersComment(std::string_view(body.constData(), body.size()), source, 1);
            const QJsonObject written =
                QJsonDocument::fromJson(QByteArray::fromStdString(materialThreeJsJson(materialOf(stored), "")))
                    .object();
            const MaterialNumbers storedAsRead = build(jsonMaterial(written, Kind::Phong, type, source)).asWritten;
            takeStoredNumbers(imported, stored, storedAsRead, QStringLiteral("its userData"));
        }
        materials.push_back(std::move(imported));
    }
    if (materials.empty()) {
        QString found;
        if (scene)
            found = objects.empty() ? QStringLiteral("a scene without materials")
                                    : QStringLiteral("the scene's ") + listed(leftOut);
        else if (const QString type = root.value(QLatin1String("type")).toString(); type.isEmpty())
            found = QStringLiteral("JSON without a \"type\"");
        else
            found = QLatin1Char('"') + type.left(40) + QLatin1Char('"');
        fail(source, QStringLiteral("a three.js %1 is expected, not ").arg(QLatin1String(ReadKinds)) + found);
    }
    noteLeftOut(materials, leftOut);
    return materials;
}

bool looksLikeThreeCode(std::string_view text)
{
    return text.find("THREE.Mesh") != std::string_view::npos ||
           text.find("MeshPhongMaterial") != std::string_view::npos ||
           text.find("MeshLambertMaterial") != std::string_view::npos ||
           text.find("MeshBasicMaterial") != std::string_view::npos;
}

namespace {

// The name a constructed material is known by when it has none of its own:
// the variable or property it is given to ("const gold = new ...").
QString variableBefore(const std::vector<Token>& t, std::size_t start)
{
    if (start >= 2 && t[start - 2].kind == Token::Identifier && (t[start - 1].text == "=" || t[start - 1].text == ":"))
        return textOf(t[start - 2].text);
    return {};
}

// An assignment to a property of a variable ("gold.shininess = 80",
// "gold.color.set(0xff0000)"): three.js runs it, this reader does not.
struct Assignment {
    std::size_t at;
    QString text; // "gold.shininess (line 2)"
};

// Every such assignment of the text, by variable: found in one pass, so that
// many materials do not each scan the text again.
std::map<std::string_view, std::vector<Assignment>> assignments(const std::vector<Token>& t)
{
    std::map<std::string_view, std::vector<Assignment>> found;
    for (std::size_t k = 0; k + 3 < t.size(); ++k) {
        if (t[k].kind != Token::Identifier || t[k + 1].text != "." || t[k + 2].kind != Token::Identifier ||
            (k > 0 && t[k - 1].text == "."))
            continue;
        const std::string_view property = t[k + 2].text;
        const bool assigned = t[k + 3].text == "=" && !(k + 4 < t.size() && t[k + 4].text == "=");
        const bool setter = t[k + 3].text == "." && k + 5 < t.size() && t[k + 4].kind == Token::Identifier &&
                            (t[k + 4].text.substr(0, 3) == "set" || t[k + 4].text == "copy" ||
                             (t[k + 5].text == "=" && t[k + 4].text.size() == 1));
        if ((assigned || setter) && property != "needsUpdate")
            found[t[k].text].push_back(
                {k, QStringLiteral("%1.%2 (line %3)").arg(textOf(t[k].text), textOf(property)).arg(t[k].line)});
    }
    return found;
}

} // namespace

std::vector<ImportedMaterial> readThreeCode(std::string_view text, const QString& source)
{
    const std::vector<Token> tokens = tokenize(text, source);
    std::vector<ImportedMaterial> materials;
    QStringList leftOut;
    std::pair<QString, int> firstLeftOut;
    const auto later = assignments(tokens);
    struct Owner {
        std::size_t material;
        std::string_view variable;
        std::size_t at; // where its construction ends
    };
    std::vector<Owner> owners;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& name = tokens[i];
        if (name.kind != Token::Identifier || !isMeshMaterial(name.text))
            continue;
        const bool afterNew = i > 0 && tokens[i - 1].text == "new";
        const bool afterThree = i > 1 && tokens[i - 1].text == "." && tokens[i - 2].text == "THREE";
        if (!afterNew && !afterThree)
            continue;
        if (tokens[i + 1].text != "(")
            continue; // a mention such as instanceof, not a construction
        // Where the expression starts: "new", or THREE when it has none.
        const std::size_t start = afterNew ? i - 1 : (i > 2 && tokens[i - 3].text == "new" ? i - 3 : i - 2);
        const QString variable = variableBefore(tokens, start);
        const Kind kind = kindOf(name.text);
        if (kind == Kind::Other) {
            if (leftOut.isEmpty())
                firstLeftOut = {textOf(name.text), name.line};
            leftOut << describedMaterial(textOf(name.text), variable, name.line);
            continue;
        }
        CodeReader reader(tokens, source);
        ThreeMaterial m = reader.read(i + 1, withDefaults(kind, textOf(name.text)));
        m.line = name.line;
        if (m.name.isEmpty())
            m.name = variable;
        ImportedMaterial imported = build(m);
        if (!variable.isEmpty())
            owners.push_back({materials.size(), tokens[start - 2].text, reader.position()});
        materials.push_back(std::move(imported));
        i = reader.position();
    }
    // A variable's assignments belong to the material it holds then: up to
    // the next one given to it.
    for (std::size_t o = 0; o < owners.size(); ++o) {
        const auto sites = later.find(owners[o].variable);
        if (sites == later.end())
            continue;
        std::size_t until = tokens.size();
        for (std::size_t n = o + 1; n < owners.size() && until == tokens.size(); ++n)
            if (owners[n].variable == owners[o].variable)
                until = owners[n].at;
        const std::vector<Assignment>& all = sites->second;
        auto first = std::upper_bound(all.begin(), all.end(), owners[o].at,
                                      [](std::size_t at, const Assignment& a) { return at < a.at; });
        const auto last =
            std::lower_bound(first, all.end(), until, [](const Assignment& a, std::size_t at) { return a.at < at; });
        QStringList after;
        for (auto a = first; a != last; ++a)
            after << a->text;
        if (!after.isEmpty())
            materials[owners[o].material].notes
                << QStringLiteral("Later assignments are not read: %1.").arg(listed(after));
    }
    if (materials.empty() && !leftOut.isEmpty())
        fail(source, firstLeftOut.second,
             QStringLiteral("only %1 are read, not ").arg(QLatin1String(ReadKindsAll)) +
                 (leftOut.size() == 1 ? QLatin1Char('"') + firstLeftOut.first.left(40) + QLatin1Char('"')
                                      : listed(leftOut)));
    noteLeftOut(materials, leftOut);
    return materials; // none: the caller knows what else the text may be
}

} // namespace Import
