// three.js materials: the JSON of Material.toJSON() and the constructor call
// of code, for MeshPhongMaterial and MeshLambertMaterial. three.js lights the
// ambient term of both with the material's colour, so the ambient takes the
// colour as the diffuse does. The opacity is the diffuse alpha (the alpha GL
// lighting gives a vertex), and only when the material is transparent: three.js
// draws an opaque material opaque whatever its opacity. Lambert materials have
// no specular highlight; their specular and shininess stay at OpenGL's values.

#include "formats/ImportSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace Import {

namespace {

// What a three.js material sets, as read from either form.
struct ThreeMaterial {
    // False for Lambert. The specular and shininess may still be read then, but build() leaves
    // them out.
    bool phong = true;
    QString name;
    // Empty means the text did not set the parameter, which differs from black or zero: build()
    // then leaves the builder's initial value alone.
    std::optional<std::array<double, 3>> color, specular, emissive;
    std::optional<double> shininess, opacity;
    double emissiveIntensity = 1;
    bool transparent = false;
};

const QString PhongType = QStringLiteral("MeshPhongMaterial");
const QString LambertType = QStringLiteral("MeshLambertMaterial");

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

// The JSON and the code reader both end here, so the rules for mapping three.js onto GL are kept
// in one place. Values are passed on as read; the builder deals with the sliders' range.
ImportedMaterial build(const ThreeMaterial& m)
{
    MaterialBuilder builder;
    if (m.color) {
        builder.setRgb(Ambient, *m.color, QStringLiteral("color"));
        builder.setRgb(Diffuse, *m.color, QStringLiteral("color"));
    }
    // Both conditions are needed: an opacity without "transparent" is dropped, and the diffuse
    // alpha keeps its initial value.
    if (m.transparent && m.opacity)
        builder.setAlpha(Diffuse, *m.opacity, QStringLiteral("opacity"));
    if (m.phong && m.specular)
        builder.setRgb(Specular, *m.specular, QStringLiteral("specular"));
    if (m.phong && m.shininess)
        builder.setShininess(*m.shininess, QStringLiteral("shininess"));
    if (m.emissive) {
        // Scaled in a copy, as m is const. The product may exceed 1: emissive 0x800000 with
        // intensity 3 gives a red of about 1.51, which goes to the builder like any other value
        // out of range.
        std::array<double, 3> e = *m.emissive;
        for (double& c : e)
            c *= m.emissiveIntensity;
        builder.setRgb(Emission, e, QStringLiteral("emissive"));
    }
    return builder.finish(m.name);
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

    // Expects "at" to be the index of the opening bracket. All helpers move the one cursor i: on
    // success they leave it just behind what they took, so their order of calls is the grammar. A
    // parameter given twice keeps its later value.
    ThreeMaterial read(std::size_t at, bool phong)
    {
        ThreeMaterial m;
        m.phong = phong;
        i = at;
        expect("(");
        if (isPunct(")"))
            return m; // no parameters: all defaults
        expect("{");
        while (!isPunct("}")) {
            // Has to come before the key is taken, because isPunct() is false at the end of the
            // tokens and the loop would otherwise read past them.
            if (i >= t.size())
                fail(source, t.back().line, QStringLiteral("the material's parameters are not closed by \"}\""));
            // Keys may be quoted, as in {"color": 0xff0000}. A spread such as ...base starts with
            // neither kind and is an error.
            const Token& key = t[i++];
            if (key.kind != Token::Identifier && key.kind != Token::String)
                fail(source, key.line, QStringLiteral("a parameter name is expected, not ") + quoted(key.text));
            // The shorthand { color } fails here, as its value is not in the literal.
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
                // Only a string literal gives the name. Anything else, such as a variable, goes to
                // skipValue() and leaves the name empty.
                m.name = QString::fromUtf8(t[i].text.data(), qsizetype(t[i].text.size()));
                ++i;
            } else
                skipValue();
            // A comma before the closing brace is accepted, as in JavaScript. An expression such
            // as "shininess: 30 * 2" stops here at the "*", so it is not silently read as 30.
            if (isPunct(","))
                ++i;
            else if (!isPunct("}"))
                fail(source, line(),
                     QStringLiteral("\",\" or \"}\" is expected after %1")
                         .arg(QString::fromUtf8(k.data(), qsizetype(k.size()))));
        }
        return m;
    }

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

std::vector<ImportedMaterial> readThreeJson(const QByteArray& text, const QString& source)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        // The newlines before the error's offset, plus one, give the line.
        const int line = 1 + int(text.left(error.offset).count('\n'));
        fail(source, line, QStringLiteral("the JSON is not valid: ") + error.errorString());
    }
    // A document that is an array gives an empty object here, and so ends in the error about the
    // missing "type".
    const QJsonObject object = document.object();
    const QString type = object.value(QLatin1String("type")).toString();
    if (type != PhongType && type != LambertType)
        fail(source, QStringLiteral("a three.js MeshPhongMaterial or MeshLambertMaterial is expected, not ") +
                         (type.isEmpty() ? QStringLiteral("JSON without a \"type\"")
                                         : QLatin1Char('"') + type.left(40) + QLatin1Char('"')));
    ThreeMaterial m;
    m.phong = type == PhongType;
    m.name = object.value(QLatin1String("name")).toString();
    // A missing key is no error and gives no value, but a key present with another type is one;
    // this includes null, which is not the same as undefined in Qt's JSON.
    auto number = [&](const char* key) -> std::optional<double> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isDouble())
            fail(source, QStringLiteral("\"%1\" should be a number").arg(QLatin1String(key)));
        return value.toDouble();
    };
    // Built on number(), so a missing colour stays unset and a string such as "#ff0000" is
    // refused; this form stores colours as integers only.
    auto colour = [&](const char* key) -> std::optional<std::array<double, 3>> {
        const auto value = number(key);
        if (!value)
            return std::nullopt;
        if (!isHexColour(*value))
            fail(source, QStringLiteral("\"%1\" should be a colour from 0 to 16777215 (0xffffff), not %2")
                             .arg(QLatin1String(key), QString::number(*value, 'g', 12)));
        return fromHex(*value);
    };
    m.color = colour("color");
    m.specular = colour("specular");
    m.emissive = colour("emissive");
    m.shininess = number("shininess");
    m.opacity = number("opacity");
    m.emissiveIntensity = number("emissiveIntensity").value_or(1.0);
    const QJsonValue transparent = object.value(QLatin1String("transparent"));
    // toBool() gives false for any other type, so a "transparent" written as 1 would quietly lose
    // the opacity without this check.
    if (!transparent.isUndefined() && !transparent.isBool())
        fail(source, QStringLiteral("\"transparent\" should be true or false"));
    m.transparent = transparent.toBool();
    std::vector<ImportedMaterial> materials{build(m)};
    // Our own export keeps every slider in userData, which three.js carries
    // along untouched: the ambient and the alphas come back too.
    const QJsonValue numbers = object.value(QLatin1String("userData")).toObject().value(QLatin1String("material"));
    // Done after build(), so the saved numbers replace all the converted ones while the name
    // stays. The clamped list goes too, since it describes values no longer used. The fields above
    // were still checked, so a bad one fails even when userData is present.
    if (numbers.isString()) {
        const QByteArray body = numbers.toString().toUtf8();
        materials.front().numbers = parseNumbersComment(std::string_view(body.constData(), body.size()), source, 1);
        materials.front().clamped.clear();
    }
    return materials;
}

// A plain search, so a mention in a comment or string is enough. It is only a hint:
// readThreeCode() may still find no construction and return an empty list.
bool looksLikeThreeCode(std::string_view text)
{
    return text.find("THREE.Mesh") != std::string_view::npos ||
           text.find("MeshPhongMaterial") != std::string_view::npos ||
           text.find("MeshLambertMaterial") != std::string_view::npos;
}

// Reads only the first material constructed and ignores later ones.
std::vector<ImportedMaterial> readThreeCode(std::string_view text, const QString& source)
{
    const std::vector<Token> tokens = tokenize(text, source);
    // The first material the code makes.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        const Token& name = tokens[i];
        if (name.kind != Token::Identifier || !isMeshMaterial(name.text))
            continue;
        // Accepts "new MeshPhongMaterial" and "THREE.MeshPhongMaterial"; a bare name, as in an
        // import list, is passed over.
        const bool afterNew = i > 0 && tokens[i - 1].text == "new";
        const bool afterThree = i > 1 && tokens[i - 1].text == "." && tokens[i - 2].text == "THREE";
        if (!afterNew && !afterThree)
            continue;
        // An unsupported type ends the reading with an error, so a later Phong material is not
        // taken in its place.
        if (name.text != "MeshPhongMaterial" && name.text != "MeshLambertMaterial")
            fail(source, name.line,
                 QStringLiteral("only MeshPhongMaterial and MeshLambertMaterial are read, not ") + quoted(name.text));
        if (tokens[i + 1].text != "(")
            continue; // a mention such as instanceof, not a construction
        // Starts the reader on the bracket, not on the name. The token list lives until the
        // return, as the reader's references need.
        ThreeMaterial m = CodeReader(tokens, source).read(i + 1, name.text == "MeshPhongMaterial");
        return {build(m)};
    }
    return {}; // the caller knows what else the text may be
}

} // namespace Import
